#!/usr/bin/env bash
# Instructions per call of the number routines and their library peers
# (valgrind --tool=callgrind, user space), which repeat exactly from run to
# run: bench_numbers --instructions runs one pass over each set of 4096
# values or texts between client requests that collect only that pass and
# dump it under the routine's name; this script reads the dumps and prints
# each routine's count per call and the ratios that bench_numbers prints
# for time.
#
# Usage: bench/count_numbers.sh [build-folder]   (default build-bench, which
# must hold bench/bench_numbers). Not a test: it prints figures.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
program=$build/bench/bench_numbers
[ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$scratch/out" \
  "$program" --instructions >/dev/null 2>"$scratch/log" || { cat "$scratch/log" >&2; exit 1; }

# Each dump: "desc: Trigger: Client Request: <routine>/<set>/<calls>" and
# "summary: <instructions>".
for dump in "$scratch"/out.*; do
  label=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
  total=$(sed -n 's/^summary: //p' "$dump")
  printf '%s\t%s\n' "$label" "$total"
done | awk -F '\t' '
  {
    n = split($1, part, "/")
    calls = part[n]; set = part[n - 1]
    routine = part[1]; for (i = 2; i <= n - 2; ++i) routine = routine "/" part[i]
    per[routine, set] = $2 / calls
    if (!(set in seen)) { seen[set] = 1; sets[++nsets] = set }
    if (!(routine in known)) { known[routine] = 1; routines[++nroutines] = routine }
  }
  END {
    printf "instructions per call (callgrind, one pass of 4096 calls):\n"
    for (s = 1; s <= nsets; ++s)
      for (r = 1; r <= nroutines; ++r)
        printf "  %-24s %-15s %8.1f\n", routines[r], sets[s], per[routines[r], sets[s]]
    np = split("format_real|to_chars(fixed, 6)|format_real|to_chars(shortest)|format_real|snprintf(\"%.6f\")|" \
               "read_real scan|from_chars|read_real scan|strtof|read_real stream|strtof|" \
               "format_real x87 steps|to_chars(fixed, 6)|read_real x87 steps|from_chars", pair, "|")
    printf "\nratios of instructions per call:\n"
    for (s = 1; s <= nsets; ++s)
      for (p = 1; p < np; p += 2)
        printf "  %-44s %-15s %6.3f\n", pair[p] " / " pair[p + 1], sets[s], per[pair[p], sets[s]] / per[pair[p + 1], sets[s]]
  }'
