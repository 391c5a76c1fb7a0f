#!/usr/bin/env bash
# Cross build for 64-bit ARM Linux (Debian's g++-aarch64-linux-gnu) and the
# whole test suite under qemu-user; there the software extended type is the
# only one.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
start=$SECONDS

cmake -S . -B build-aarch64 -DTEMPCONV_WERROR=ON -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
cmake --build build-aarch64 -j "$jobs"
file build-aarch64/tempconv
ctest --test-dir build-aarch64 --output-on-failure -j "$jobs"

echo "cross aarch64: $((SECONDS - start)) s"
