#!/usr/bin/env bash
# The static musl build (cmake/toolchains/x86_64-linux-musl.cmake): built,
# then the whole test suite of the glibc build run against its program (the
# tests themselves need the C++ library, which Debian builds only for
# glibc), and the byte comparison of the two programs on 4000 generated
# dialogues. And the configure check that guards the build must
# stop, naming the header, once src/ includes one that musl cannot take.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
start=$SECONDS
toolchain=$PWD/cmake/toolchains/x86_64-linux-musl.cmake

cmake -S . -B build-musl -DTEMPCONV_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$toolchain"
cmake --build build-musl -j "$jobs"
file build-musl/tempconv
file build-musl/tempconv | grep -Eq "statically linked|static-pie linked" ||
  { echo "FAIL: build-musl/tempconv is not statically linked" >&2; exit 1; }

# The glibc suite is .ci/check's build folder (configured and built here
# when the step runs on its own); TEMPCONV_TEST_PROGRAM makes every test that
# runs the program run the musl one.
cmake -S . -B build -DTEMPCONV_WERROR=ON
cmake --build build -j "$jobs"
TEMPCONV_TEST_PROGRAM=$PWD/build-musl/tempconv ctest --test-dir build --output-on-failure -j "$jobs"
bash tests/tools/same_dialogues.sh build/tempconv build-musl/tempconv 4000 1

echo "-- the configure check rejects a header that needs the C++ library"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$scratch"
sed -i '1i #include <string>' "$scratch/src/app/dialogue.hpp"
if cmake -S "$scratch" -B "$scratch/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" >"$scratch/log" 2>&1; then
  echo "FAIL: the musl build configured with <string> in src/" >&2
  exit 1
fi
grep -q "cannot use <string>" "$scratch/log" || { echo "FAIL: the check did not name <string>:" >&2; cat "$scratch/log" >&2; exit 1; }
echo "configuring stops: $(grep -m1 -o 'The static musl build cannot use <string>.*' "$scratch/log")"

echo "musl: $((SECONDS - start)) s"
