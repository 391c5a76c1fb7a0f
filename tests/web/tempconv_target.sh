#!/usr/bin/env bash
# Usage: tempconv_target.sh <wasm32 build folder> <native program>
# The wasm32 build's `tempconv` target by itself (no page, no package)
# gives a program that runs under node: node_host.js is put beside
# tempconv.js by that target. Run on a dialogue, a bad number and an
# overflow, its bytes and status are the native program's.
set -euo pipefail
build=$1 native=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

rm -f "$build/node_host.js"
cmake --build "$build" --target tempconv >"$scratch/build.log" 2>&1 ||
  { cat "$scratch/build.log" >&2; echo "FAIL: cmake --build $build --target tempconv" >&2; exit 1; }
for input in '37\n1\n' 'abc\n' '3.79e37\n1\n'; do
  for side in native node; do
    status=0
    if [ "$side" = native ]; then
      printf '%b' "$input" | "$native" >"$scratch/$side.out" 2>"$scratch/$side.err" || status=$?
    else
      printf '%b' "$input" | node "$build/tempconv.js" >"$scratch/$side.out" 2>"$scratch/$side.err" || status=$?
    fi
    echo "$status" >"$scratch/$side.status"
  done
  for part in out err status; do
    cmp -s "$scratch/native.$part" "$scratch/node.$part" || {
      echo "FAIL: input '$input': node $build/tempconv.js, built by the tempconv target alone, differs from native in its $part:" >&2
      cat "$scratch/node.err" >&2
      exit 1
    }
  done
done
echo "the tempconv target alone: node $build/tempconv.js gives the native bytes and statuses"
