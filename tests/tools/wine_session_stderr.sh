#!/usr/bin/env bash
# Shows what makes a redirected run under Wine (8.0, Debian's) look hung when
# it is the first of a Wine session: the processes Wine starts for a new
# session (wineserver, services.exe, explorer.exe, winedevice.exe,
# plugplay.exe, svchost.exe, rpcss.exe, winemenubuilder.exe) inherit the
# standard error of the wine process that started it and keep it open until
# the wineserver ends. Whoever reads that run's error output through a pipe
# to its end waits as long as other Wine processes keep the server up,
# though the program ended long before.
#
#   wine_session_stderr.sh [scratch folder]
#
# Builds tests/tools/wine_pause.c with MinGW-w64 and, in a Wine prefix of its
# own, twice: run A, the session's first, ends at once with its standard
# error to a pipe that is read to its end; run B starts when A has ended and
# keeps the server up for 8 s. The first time A starts the session itself;
# the second time `wineboot --init` started it beforehand with its output to
# a file. Prints when A ended and when its error output reached its end.
# Exits 0 when the first end of file came only after B and the second at
# once; 1 otherwise.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=${1:-$(mktemp -d)}
mkdir -p "$scratch"
x86_64-w64-mingw32-gcc -O2 -o "$scratch/pause.exe" "$here/wine_pause.c"
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineboot --init >"$scratch/prefix.log" 2>&1
wineserver -w

# Prints the milliseconds from run A's start to the end of its error output.
first_run() {
  local start ended
  start=$(date +%s%N)
  {
    wine "$scratch/pause.exe" 0
    ended=$(date +%s%N)
    echo "  run A ended after $(((ended - start) / 1000000)) ms" >&3
    wine "$scratch/pause.exe" 8 </dev/null >/dev/null 2>&1 &
  } 2>&1 >/dev/null | cat >/dev/null
  echo $((($(date +%s%N) - start) / 1000000))
}
exec 3>&1

echo "-- run A starts the session"
held=$(first_run)
echo "  its standard error reached its end after $held ms"
wineserver -w

echo "-- the session started first by wineboot --init, its output to a file"
wineboot --init >>"$scratch/prefix.log" 2>&1
free=$(first_run)
echo "  its standard error reached its end after $free ms"
wineserver -k || true
wineserver -w

[ "$held" -ge 5000 ] && [ "$free" -lt 5000 ]
