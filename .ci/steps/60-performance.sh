#!/usr/bin/env bash
# The fast number routines against their literal reference on a large
# sample of float bit patterns (every 97th pattern of both signs and six
# whole binades, at every precision, on every core; --check=1 takes all
# 2^32 patterns) and number reading against strtof on the texts of a
# sample of floats, then the figures: the number routines' times per call
# and their ratios to the C and C++ libraries' (interleaved passes, about
# 2 s), how far their results agree with the C library's, their
# instructions per call (callgrind), and the cost of one whole run of the
# glibc and the musl program next to the floor of starting a process,
# /bin/true and a minimal C program. Only the comparisons can fail the
# step; the figures are printed for the record, since a shared CI machine
# makes timings noisy.
set -euo pipefail
cd "$(dirname "$0")/../.."

# .ci/check's optimised build folder, which builds the benchmarks too (a
# no-op after it; on its own the step configures it and builds only these).
build=build
cmake -S . -B "$build" -DTEMPCONV_WERROR=ON -DTEMPCONV_BENCH=ON
cmake --build "$build" -j "$(nproc)" --target tempconv bench_numbers

echo "-- format_real against the reference"
"$build/bench/bench_numbers" --check=97
echo "-- read_real against strtof on the shortest and nine-digit texts of every 997th float"
"$build/bench/bench_numbers" --check-reading=997

echo "-- number benchmarks"
"$build/bench/bench_numbers" || true
bench/count_numbers.sh "$build" || true

echo "-- one whole run"
cmake -S . -B build-musl -DTEMPCONV_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/x86_64-linux-musl.cmake"
cmake --build build-musl -j "$(nproc)"
bench/startup.sh "$build" build-musl || true
