#!/usr/bin/env bash
# Usage: npm_package.sh <npm folder> <native program>
# Packs the npm package (npm pack), installs the tarball globally into a
# scratch prefix as a user would, and runs the installed `tempconv` command
# beside the native program: the same bytes and status on a dialogue, an
# overflow, a bad number, a closed and a full standard output.
set -euo pipefail
package=$(cd "$1" && pwd) native=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

tarball=$(cd "$scratch" && npm pack --silent "$package" | tail -n 1)
tar -tzf "$scratch/$tarball" | sort >"$scratch/contents"
for file in package/bin/tempconv package/tempconv.js package/tempconv.wasm package/node_host.js; do
  grep -qx "$file" "$scratch/contents" || { echo "FAIL: $tarball lacks $file" >&2; exit 1; }
done
npm install --global --silent --no-audit --no-fund --prefix "$scratch/prefix" "$scratch/$tarball" >/dev/null
installed=$scratch/prefix/bin/tempconv
[ -x "$installed" ] || { echo "FAIL: npm install -g gave no bin/tempconv" >&2; exit 1; }

# <name> <input> <redirection of standard output>
compare() {
  local name=$1 input=$2 redirect=$3 side
  for side in native installed; do
    local program=$native
    [ "$side" = native ] || program=$installed
    status=0
    printf '%b' "$input" >"$scratch/in"
    case $redirect in
      file) setsid -w "$program" <"$scratch/in" >"$scratch/$side.out" 2>"$scratch/$side.err" || status=$? ;;
      closed) setsid -w "$program" <"$scratch/in" >&- 2>"$scratch/$side.err" || status=$? ;;
      full) setsid -w "$program" <"$scratch/in" >/dev/full 2>"$scratch/$side.err" || status=$? ;;
    esac
    echo "$status" >"$scratch/$side.status"
    [ "$redirect" = file ] || : >"$scratch/$side.out"
  done
  for part in out err status; do
    cmp -s "$scratch/native.$part" "$scratch/installed.$part" ||
      { echo "FAIL: $name: the installed command's $part differs from native" >&2; exit 1; }
  done
  echo "  $name: status $(cat "$scratch/native.status"), same bytes"
}

echo "$tarball ($(wc -c <"$scratch/$tarball") bytes), installed with npm install -g:"
compare "a dialogue" '37\n1\n' file
compare "an overflow" '3.79e37\n1\n' file
compare "a bad number" 'abc\n' file
compare "closed output" '37\n1\n' closed
compare "full output" '-40\n2\n' full
