#!/usr/bin/env bash
# The Windows build (MinGW-w64, static) and the whole Windows test suite
# under Wine, then the ZIP package, unpacked and run: the same bytes and
# statuses as on Linux. Needs only what .ci/packages installs.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
start=$SECONDS
build=build-windows

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Wine's own prefix inside the build folder, made before the build: the
# test discovery already runs the test programs. A Wine session is started
# before any test runs and stays up until the tests are done, stopped on
# every way out: a wineserver kept up (-p), so that no test waits for Wine's
# services to wind down, and the session's own processes (services.exe,
# explorer.exe, winedevice.exe...) started by wineboot with their output to
# a log. Started by a test's first Wine process instead, they would take
# over its standard error and hold it open until the server ends, so that
# a run read through a pipe would not end; and a Wine process whose server
# goes away while it starts waits for ever (docs/portability.md, "Wine
# sessions").
export WINEPREFIX=$PWD/$build/wine-prefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
session_log=$PWD/$build/wine-session.log
start_wine_session() {
  wineserver -p >>"$session_log" 2>&1
  wineboot --init </dev/null >>"$session_log" 2>&1
}
trap 'wineserver -k || true' EXIT
start_wine_session

cmake -S . -B "$build" -DTEMPCONV_WERROR=ON -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
cmake --build "$build" -j "$jobs"
built=$SECONDS
x86_64-w64-mingw32-objdump -p "$build/tempconv.exe" | grep 'DLL Name' | tee "$build/imports"
[ "$(sort -u "$build/imports" | awk '{print $3}' | tr '\n' ' ')" = "KERNEL32.dll msvcrt.dll " ] ||
  fail "tempconv.exe imports more than KERNEL32 and msvcrt"

echo "-- the Windows suite under Wine"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "-- tempconv.exe in Wine's console on a pseudo-terminal (a native test program)"
cmake -S . -B build-wine-console -DTEMPCONV_WERROR=ON -DTEMPCONV_WINE_PROGRAM="$PWD/$build/tempconv.exe"
cmake --build build-wine-console -j "$jobs" --target test_console_wine
# A wineserver that has run programs without a console (the test discovery
# and the suite) no longer hands a new console the keys typed on its
# terminal: start a fresh one for the console tests.
wineserver -k
wineserver -w
start_wine_session
build-wine-console/tests/test_console_wine
tested=$SECONDS

echo "-- cpack: the ZIP package"
rm -f "$build"/tempconv-*-win64.zip
(cd "$build" && cpack -G ZIP)
zips=("$build"/tempconv-*-win64.zip)
[ "${#zips[@]}" -eq 1 ] && [ -f "${zips[0]}" ] || fail "expected one ZIP, found: ${zips[*]}"
scratch=$(mktemp -d)
trap 'wineserver -k || true; rm -rf "$scratch"' EXIT
(cd "$scratch" && cmake -E tar xf "$OLDPWD/${zips[0]}")
folder=$(basename "${zips[0]}" .zip)
[ "$(cd "$scratch/$folder" && ls)" = "$(printf 'README.md\ntempconv.exe')" ] ||
  fail "the ZIP holds: $(cd "$scratch/$folder" && ls)"
cmp "$scratch/$folder/README.md" README.md || fail "the ZIP's README.md is not README.md"

bash tests/tools/check_dialogues.sh wine "$scratch/$folder/tempconv.exe"
echo "${zips[0]} unpacks and runs the dialogue and the overflow report"

echo "windows: $((SECONDS - start)) s (build $((built - start)) s, tests $((tested - built)) s)"
