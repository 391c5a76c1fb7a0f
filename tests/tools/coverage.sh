#!/usr/bin/env bash
# Line and branch coverage of src/ by the whole test suite, per file.
#   tests/tools/coverage.sh [build folder]       (default: build-coverage)
# Builds with -DTEMPCONV_COVERAGE=ON, runs ctest, and prints a Markdown table
# (the one recorded in docs/coverage.md), then the lines and branches not
# covered; gcovr's HTML report with the lines of each file goes to
# <build folder>/coverage/index.html.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-coverage}
jobs=${JOBS:-6}

cmake -S . -B "$build" -DTEMPCONV_COVERAGE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
# Counters of an earlier build would not match recompiled objects, and the
# .gcov files of an interrupted gcovr run would be read again.
find "$build" \( -name '*.gcda' -o -name '*.gcov' \) -delete
# The objects of a source file that is gone (renamed or removed since this
# folder was built) stay in it, and gcovr would merge their notes with the
# current ones: they go. <dir>/CMakeFiles/<target>.dir/<file>.gcno is the
# note of <dir>/<file>, with CMake's __ for a .. in the file's path.
while IFS= read -r -d '' notes; do
  source=${notes#"$build"/}
  source=${source/CMakeFiles\/*.dir\//}
  source=${source//__\//..\/}
  [ -e "${source%.gcno}" ] || rm -f "$notes" "${notes%.gcno}.o"
done < <(find "$build" -name '*.gcno' -print0)
cmake --build "$build" -j "$jobs" >/dev/null
find "$build" -name '*.gcda' -delete
# A test that limits a child's file size makes its counters unwritable; the
# counting library's complaint goes to a file, not into the child's output.
export GCOV_ERROR_FILE="$PWD/$build/gcov-errors.log"
rm -f "$GCOV_ERROR_FILE"
ctest --test-dir "$build" -j "$jobs" --output-on-failure >"$build/coverage-ctest.log" ||
  { tail -n 30 "$build/coverage-ctest.log"; exit 1; }

# Branches the compiler adds for exceptions and ones gcov knows cannot be
# taken are left out: neither is a decision in the code.
# The counters are looked for in this build folder alone: by default gcovr
# searches the whole root, which takes in every other build folder of the
# tree (and, through the Wine prefix's z: drive, the whole file system).
gcov_options=(--root . --filter 'src/' --object-directory "$build"
              --exclude-unreachable-branches --exclude-throw-branches "$build")
mkdir -p "$build/coverage"
gcovr "${gcov_options[@]}" --html-details "$build/coverage/index.html" >/dev/null
gcovr "${gcov_options[@]}" --json-summary "$build/coverage/summary.json" >/dev/null

python3 - "$build/coverage/summary.json" <<'PY'
import json, sys
summary = json.load(open(sys.argv[1]))
def percent(covered, total):
    return f"{100.0 * covered / total:.1f} %" if total else "-"
print("| File | Lines | Line coverage | Branches | Branch coverage |")
print("|---|---:|---:|---:|---:|")
for f in sorted(summary["files"], key=lambda f: f["filename"]):
    print(f"| {f['filename']} | {f['line_covered']}/{f['line_total']} | {percent(f['line_covered'], f['line_total'])}"
          f" | {f['branch_covered']}/{f['branch_total']} | {percent(f['branch_covered'], f['branch_total'])} |")
print(f"| all of src/ | {summary['line_covered']}/{summary['line_total']}"
      f" | {percent(summary['line_covered'], summary['line_total'])}"
      f" | {summary['branch_covered']}/{summary['branch_total']}"
      f" | {percent(summary['branch_covered'], summary['branch_total'])} |")
PY

echo
echo "Not covered (line numbers):"
gcovr "${gcov_options[@]}" --txt | awk '$4 != "100%" && $5 != "" && $1 ~ /^src/ { print "  lines    " $1 ": " $5 }'
gcovr "${gcov_options[@]}" --branches --txt | awk '$4 != "100%" && $5 != "" && $1 ~ /^src/ { print "  branches " $1 ": " $5 }'
