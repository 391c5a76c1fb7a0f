#!/usr/bin/env bash
# check_dialogues.sh <command>...
#
# Runs a built or installed program as a script of its user would, through
# <command> (its path, or a wrapper and its path: `wine tempconv.exe`,
# `setsid -w bin/tempconv`): 37 degrees Celsius must give both prompts and
# the result on standard output, nothing on standard error and status 0; a
# temperature too large for a single must give the overflow report on
# standard error and status 3. The expected texts are those of
# tests/support/dialogue_texts.txt, which the C++ tests expect as well.
set -euo pipefail
[ "$#" -ge 1 ] || { echo "usage: check_dialogues.sh <command>..." >&2; exit 2; }
texts=$(dirname "$0")/../support/dialogue_texts.txt
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# <name>: the bytes of one text of dialogue_texts.txt.
text() {
  local value
  value=$(sed -n "s/^$1=//p" "$texts")
  [ -n "$value" ] || fail "$texts has no text $1"
  printf '%b' "$value"
}

status=0
printf '37\n1\n' | "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 0 ] || fail "$*: 37 degrees Celsius gave status $status"
{ text first_prompt; text second_prompt; text fahrenheit_label; printf 98.599998; } >"$scratch/expected"
cmp -s "$scratch/expected" "$scratch/out" || fail "$*: wrong output: $(od -c "$scratch/out")"
[ ! -s "$scratch/err" ] || fail "$*: wrote to standard error: $(cat "$scratch/err")"

status=0
printf '1e38\n1\n' | "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 3 ] || fail "$*: overflow gave status $status, not 3"
text overflow_report >"$scratch/expected"
cmp -s "$scratch/expected" "$scratch/err" || fail "$*: wrong overflow report: $(od -c "$scratch/err")"
echo "$*: the dialogue and the overflow report"
