#!/usr/bin/env bash
# The examples that the manual page and the README show are what the program
# really does: every example command is run against the built program and its
# output compared, byte for byte, with the lines printed under it.
#
#   test_doc_examples.sh <tempconv binary> <document>...
#
# TEMPCONV_TEST_PROGRAM in the environment names another build of the
# program to run instead, as it does for the rest of the suite.
# An example is a line "$ <command>" followed by the lines it prints, up to
# the next blank line, "$ " line or end of block. Where examples are taken:
#   *.1   the EXAMPLES section of the page as groff renders it;
#   *.md  the ```console blocks (build instructions go in other blocks).
# Commands run in a scratch folder holding input.txt (the lines 37 and 1),
# with the built tempconv first on PATH and without a controlling terminal,
# so that clearing the screen does not wipe the terminal ctest runs in.
# Standard error is merged into the output, and carriage returns (the
# overflow report ends its lines with CR LF) are dropped before comparing.
set -u

binary=${TEMPCONV_TEST_PROGRAM:-$1}
shift

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '37\n1\n' >"$scratch/input.txt"
bindir=$(cd "$(dirname "$binary")" && pwd)

detach=()
command -v setsid >/dev/null 2>&1 && detach=(setsid -w)

# Prints the example lines of a document, indentation removed.
example_text() {
  case $1 in
    *.1)
      # A wide line length, so that no example line is folded.
      groff -man -Tascii -P-cbou -rLL=300n "$1" |
        awk '/^EXAMPLES$/ { on = 1; next } on && /^[A-Z]/ { on = 0 } on'
      ;;
    *.md)
      awk '/^```console$/ { on = 1; print ""; next } /^```/ { on = 0; next } on' "$1"
      ;;
  esac
}

# Reads example text and runs every example in it; prints how many ran.
run_examples() {
  local document=$1 line indent="" command="" count=0
  local -a expected=()
  check_one() {
    [ -n "$command" ] || return 0
    count=$((count + 1))
    printf '%s\n' "${expected[@]}" >"$scratch/expected"
    (cd "$scratch" && PATH="$bindir:$PATH" "${detach[@]}" bash -c "$command" </dev/null 2>&1) |
      tr -d '\r' >"$scratch/actual"
    if ! cmp -s "$scratch/expected" "$scratch/actual"; then
      fail "$document: \$ $command"
      echo "--- shown"; cat "$scratch/expected"
      echo "--- printed"; cat "$scratch/actual"; echo "---"
    fi
    command=""
    expected=()
  }
  while IFS= read -r line; do
    if [[ $line =~ ^([[:space:]]*)\$\ (.*)$ ]]; then
      check_one
      indent=${BASH_REMATCH[1]}
      command=${BASH_REMATCH[2]}
    elif [[ -z ${line//[[:space:]]/} ]]; then
      check_one
    elif [ -n "$command" ]; then
      expected+=("${line#"$indent"}")
    fi
  done
  check_one
  echo "$count"
}

for document in "$@"; do
  if [[ $document == *.1 ]] && ! command -v groff >/dev/null 2>&1; then
    echo "groff is not installed (Debian package groff-base): examples of $document not checked"
    continue
  fi
  # The count comes last; failures are printed before it.
  output=$(example_text "$document" | run_examples "$document")
  count=${output##*$'\n'}
  [ "$output" = "$count" ] || echo "${output%$'\n'*}"
  if [[ $output == *FAIL:* ]]; then failed=1; fi
  if [ "$count" -eq 0 ]; then fail "$document shows no example"; fi
  echo "$document: $count examples run"
done

exit "$failed"
