#!/usr/bin/env bash
# The cost of one whole run, side by side with /bin/true and a minimal C
# program doing the same dialogue through scanf/printf:
#   - user-space instructions (valgrind --tool=callgrind, dynamic loader and
#     start-up included, kernel excluded), which repeat exactly run to run;
#   - peak resident memory (GNU time, the median of several runs).
# Each program reads "37\n1\n" from a file with its standard output on
# /dev/null, detached from the terminal so that no screen is cleared.
#
# Usage: bench/startup.sh [build-folder]   (default build-perf; the folder
# must hold a built tempconv). Not a test: it prints figures and ratios.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-perf}
tempconv=$build/tempconv
[ -x "$tempconv" ] || { echo "no $tempconv: build it first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (apt-get install time)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '37\n1\n' >"$scratch/input"

# The reference: what a C programmer would write for the same dialogue,
# built the way a C program is built by default (dynamically, -O2).
cat >"$scratch/minimal.c" <<'C'
#include <stdio.h>
int main(void) {
  float t = 0, a = 0;
  printf("Enter the temperature=");
  if (scanf("%f", &t) != 1) return 1;
  printf("Choose a value 1 or 2=");
  if (scanf("%f", &a) != 1) return 1;
  float f = 9 * t / 5 + 32, c = (t - 32) * 5 / 9;
  if (a == 1) printf("Faranheit=%f", f);
  if (a == 2) printf("Celsius=%f", c);
  (void)getchar();
  return 0;
}
C
${CC:-cc} -O2 -o "$scratch/minimal-c" "$scratch/minimal.c"

detach=()
command -v setsid >/dev/null && detach=(setsid -w)

# <program>: user-space instructions of one run.
instructions() {
  local out=$scratch/callgrind.out
  rm -f "$out"
  "${detach[@]}" valgrind --tool=callgrind --callgrind-out-file="$out" "$1" \
    <"$scratch/input" >/dev/null 2>"$scratch/valgrind.log" || true
  sed -n 's/^\(summary\|totals\): *//p' "$out" | head -n 1
}

# <program>: the median peak resident set size of seven runs, in KiB.
peak_kib() {
  local i
  for i in 1 2 3 4 5 6 7; do
    "${detach[@]}" /usr/bin/time -f %M -o "$scratch/rss" "$1" <"$scratch/input" >/dev/null 2>&1 || true
    cat "$scratch/rss"
  done | sort -n | sed -n 4p
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

true_ir=$(instructions /bin/true)
c_ir=$(instructions "$scratch/minimal-c")
t_ir=$(instructions "$tempconv")
true_kib=$(peak_kib /bin/true)
c_kib=$(peak_kib "$scratch/minimal-c")
t_kib=$(peak_kib "$tempconv")

linkage=dynamic
readelf -d "$tempconv" 2>/dev/null | grep -q NEEDED || linkage=static

printf '%-22s %14s %12s\n' program instructions "peak KiB"
printf '%-22s %14s %12s\n' /bin/true "$true_ir" "$true_kib"
printf '%-22s %14s %12s\n' "minimal C (scanf)" "$c_ir" "$c_kib"
printf '%-22s %14s %12s\n' "tempconv ($linkage)" "$t_ir" "$t_kib"
echo
echo "instructions  tempconv / true      = $(ratio "$t_ir" "$true_ir")"
echo "instructions  tempconv / minimal C = $(ratio "$t_ir" "$c_ir")"
echo "peak memory   tempconv / minimal C = $(ratio "$t_kib" "$c_kib")"
echo "peak memory   tempconv / true      = $(ratio "$t_kib" "$true_kib")"
