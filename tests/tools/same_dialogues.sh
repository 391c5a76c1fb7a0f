#!/usr/bin/env bash
# Usage: same_dialogues.sh <program-a> <program-b> [count] [seed]
# Runs both programs on the same <count> generated dialogues (default 4000,
# from <seed>, default 1) and fails, naming the first differing input, unless
# standard output, standard error and exit status agree byte for byte.
# The inputs cover every kind of number text: integers, decimals, exponents
# at the single and extended range edges, very long digit strings, signs,
# white space, stray characters and end of input; choices 1, 2 and others.
set -euo pipefail
a=$1 b=$2 count=${3:-4000} seed=${4:-1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/in"

awk -v count="$count" -v seed="$seed" -v dir="$scratch/in" '
function digits(n,   s, i) { s = ""; for (i = 0; i < n; i++) s = s int(rand() * 10); return s }
function pick(list,   parts, n) { n = split(list, parts, "|"); return parts[1 + int(rand() * n)] }
function number(   kind, s) {
  kind = int(rand() * 12)
  if (kind == 0) s = int(rand() * 2001) - 1000
  else if (kind == 1) s = digits(1 + int(rand() * 4)) "." digits(int(rand() * 9))
  else if (kind == 2) s = digits(1 + int(rand() * 3)) "e" (int(rand() * 100) - 50)
  else if (kind == 3) s = pick("3.78e37|3.79e37|-3.78e37|1e38|3.4028235e38|1e-45|1.4e-45|7e-46|1e-38|1.1754944e-38")
  else if (kind == 4) s = "." digits(1 + int(rand() * 8))
  else if (kind == 5) s = digits(40 + int(rand() * 80))
  else if (kind == 6) s = "0." digits(30 + int(rand() * 40)) "E" pick("+|-|") int(rand() * 60)
  else if (kind == 7) s = pick("abc|--5|+-1|1e|1e+|.|-.|+.5|5.|1..2|0x10|inf|nan|\t \t 12| +42|1,5")
  else if (kind == 8) s = pick("98.6|37|-40|212|-459.67|0|-0|100|32")
  else if (kind == 9) s = digits(1 + int(rand() * 6)) "." digits(1 + int(rand() * 6)) "e" pick("+|-|") int(rand() * 40)
  else if (kind == 10) s = digits(4920 + int(rand() * 20))
  else s = (rand() < 0.5 ? "-" : "") digits(1 + int(rand() * 9)) "." digits(1 + int(rand() * 12))
  return s
}
BEGIN {
  srand(seed)
  for (i = 0; i < count; i++) {
    choice = pick("1|2|1|2|1.0|2e0|3|0|-1|x|1.0000001|")
    tail = pick("\n|\n|\n|\r\n|\032|")
    printf "%s%s%s%s", number(), pick("\n|\n| |\t|\r\n"), choice, tail > (dir "/" i)
    close(dir "/" i)
  }
}'

# <program> <folder> <first> <step>: the output, error output and status of
# the dialogues first, first + step, ...
run_all() {
  local program=$1 out=$2 i status
  mkdir -p "$out"
  for ((i = $3; i < count; i += $4)); do
    status=0
    "$program" <"$scratch/in/$i" >"$out/$i.out" 2>"$out/$i.err" || status=$?
    echo "$status" >"$out/$i.status"
  done
}
# Without a controlling terminal, so that nothing clears a screen; the
# dialogues are shared out among one worker per core, each running both
# programs on its share.
export -f run_all
export scratch count
detach=()
command -v setsid >/dev/null && detach=(setsid -w)
workers=$(nproc)
pids=()
for ((w = 0; w < workers; w++)); do
  "${detach[@]}" bash -c 'run_all "$0" "$1" "$2" "$3" && run_all "$4" "$5" "$2" "$3"' \
    "$a" "$scratch/a" "$w" "$workers" "$b" "$scratch/b" &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || { echo "FAIL: a worker running the dialogues failed" >&2; exit 1; }
done

if ! diff -rq "$scratch/a" "$scratch/b" >"$scratch/diff"; then
  first=$(head -n 1 "$scratch/diff" | sed -n 's|.*/a/\([0-9]*\)\..*|\1|p')
  echo "FAIL: $a and $b differ on $(wc -l <"$scratch/diff") files; first input:" >&2
  od -c "$scratch/in/$first" | head -5 >&2
  for side in a b; do
    echo "-- $side: status $(cat "$scratch/$side/$first.status")" >&2
    od -c "$scratch/$side/$first.out" | head -5 >&2
  done
  exit 1
fi
statuses=$(cat "$scratch"/a/*.status | sort | uniq -c | awk '{printf "%s status %s, ", $1, $2}')
echo "$count dialogues, the same bytes from both (${statuses%, })"
