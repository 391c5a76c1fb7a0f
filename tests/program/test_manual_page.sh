#!/usr/bin/env bash
# The manual page renders without a single warning, with groff and, where
# man-db is installed, through man itself, and its title line names the
# version that is being built.
#
#   test_manual_page.sh <page> <project version>
#
# Exits 77 (a skipped test for CTest) when groff is not installed; without
# man it checks with groff alone. Either is said on standard output, and
# CMake says it when it configures (CTest shows nothing of a skipped test).
set -u

page=$1
version=$2

if ! command -v groff >/dev/null 2>&1; then
  echo "skipped: groff is not installed (Debian package groff-base)"
  exit 77
fi

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# -ww turns on every warning; -z formats without writing the result, so
# anything on stderr is a warning or an error.
warnings=$(groff -man -ww -z "$page" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "groff exited with status $status"
[ -z "$warnings" ] || fail "groff -man -ww warns:"$'\n'"$warnings"

# man formats at the terminal width and adds its own preprocessors; a page can
# be clean for groff alone and still warn here (lines too long to break).
if ! command -v man >/dev/null 2>&1; then
  echo "man is not installed (Debian package man-db): checked with groff alone"
else
  for width in 80 60; do
    warnings=$(MANWIDTH=$width man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man --warnings at $width columns warns:"$'\n'"$warnings"
  done
fi

# .TH <name> <section> <date> "<source>" "<manual>"
title=$(grep -m1 '^\.TH ' "$page")
case $title in
  '.TH TEMPCONV 1 '*'"tempconv '"$version"'"'*) ;;
  *) fail "title line does not name tempconv $version in section 1: $title" ;;
esac

# Sections that every user looks for.
for section in NAME SYNOPSIS DESCRIPTION '"EXIT STATUS"' EXAMPLES; do
  grep -q "^\.SH $section\$" "$page" || fail "no section $section"
done

[ "$failed" -eq 0 ] && echo "manual page renders cleanly"
exit "$failed"
