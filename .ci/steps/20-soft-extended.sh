#!/usr/bin/env bash
# The whole test suite with the software extended-precision type forced on
# x86, then long runs of the software type against the x87 unit.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
start=$SECONDS

# The benchmarks are left out here: they run from the optimised build.
cmake -S . -B build-soft -DTEMPCONV_WERROR=ON -DTEMPCONV_SOFT_EXTENDED=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
cmake --build build-soft -j "$jobs"
ctest --test-dir build-soft --output-on-failure -j "$jobs"

# 4 million operand sets per operation family, 64 million operations.
./build-soft/tests/extended_soak 4000000 1
# The dialogue's arithmetic on both types for every 257th value of T (16.7
# million; dialogue_sweep without a stride takes all 2^32).
./build-soft/tests/dialogue_sweep 257

echo "soft extended: $((SECONDS - start)) s"
