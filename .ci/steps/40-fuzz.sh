#!/usr/bin/env bash
# Fuzzing: the libFuzzer targets of fuzz/ built with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, over the x87 extended type and over the
# software one, each run for a bounded time (all six side by side) from the
# committed seeds. Any finding fails the step: a crash, a
# sanitizer report, a broken invariant, an input that runs longer than the
# per-input timeout (a hang), a leak or the memory limit.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${TEMPCONV_FUZZ_SECONDS:-60}
start=$SECONDS

declare -A build=([x87]=build-fuzz [soft]=build-fuzz/soft)
cmake -S fuzz -B "${build[x87]}" -DCMAKE_CXX_COMPILER=clang++-14
cmake -S fuzz -B "${build[soft]}" -DCMAKE_CXX_COMPILER=clang++-14 -DTEMPCONV_SOFT_EXTENDED=ON
for variant in x87 soft; do
  cmake --build "${build[$variant]}" -j "$(nproc)"
done

# The longest input worth trying: a number of 4934 digits and a little more.
declare -A max_len=([read_real]=6000 [format_real]=5 [dialogue]=6000)
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer

runs=()
declare -A pids
for variant in x87 soft; do
  for target in read_real format_real dialogue; do
    dir="${build[$variant]}"
    work="$dir/corpus/$target"
    artifacts="$dir/artifacts/$target"
    rm -rf "$work" "$artifacts"
    mkdir -p "$work" "$artifacts"
    "$dir/fuzz_$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$work" "fuzz/corpus/$target" >"$dir/$target.log" 2>&1 &
    pids[$variant/$target]=$!
    runs+=("$variant/$target")
  done
done

failed=0
for run in "${runs[@]}"; do
  variant=${run%/*}
  target=${run#*/}
  dir="${build[$variant]}"
  if wait "${pids[$run]}"; then
    count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/$target.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/$target.log")
    echo "fuzz_$target ($variant): ${count:-?} inputs in ${seconds} s (${rate:-?}/s), no finding"
  else
    failed=1
    echo "FAIL: fuzz_$target ($variant) found something; the input is in $dir/artifacts/$target/" >&2
    grep -m1 -A12 -E 'invariant broken|ERROR:|runtime error|SUMMARY' "$dir/$target.log" >&2 || tail -40 "$dir/$target.log" >&2
    for artifact in "$dir/artifacts/$target"/*; do
      [ -e "$artifact" ] || continue
      echo "-- $artifact ($(stat -c %s "$artifact") bytes), first bytes:" >&2
      head -c 256 "$artifact" | od -An -c | head -8 >&2
    done
  fi
done

echo "fuzz: $((SECONDS - start)) s"
exit "$failed"
