#!/usr/bin/env bash
# The release rebuilds bit for bit: two clones of this commit in different
# folders (one built in its tree, one beside it, at different depths), built
# one after the other under umask 022 and 002, one with SOURCE_DATE_EPOCH
# unset (the packages then take the last commit's time) and one with it
# set to that time. Each makes the whole release folder (tools/release.sh:
# both Debian packages, the RPM, the Windows ZIP, the npm package, the
# page's ZIP, the source archive, SHA256SUMS) and keeps the glibc, musl and
# Windows programs beside it; every pair of files must have the same
# SHA-256. The first clone's release folder is kept as build-release/ for
# .ci/steps/56-release.sh. docs/reproducible.md says how to check it by hand.
set -euo pipefail
cd "$(dirname "$0")/../.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "note: the working tree has uncommitted changes; this checks the commit $(git rev-parse --short HEAD)"
fi
epoch=$(git log -1 --format=%ct)

# <clone> <build folder prefix> <umask> [SOURCE_DATE_EPOCH]: the release
# folder and the programs into <clone>.out/, with the folder of each build
# under the prefix.
build_all() {
  local clone=$1 prefix=$2 mask=$3 date=${4:-} out=$1.out
  mkdir -p "$out"
  (
    umask "$mask"
    if [ -n "$date" ]; then export SOURCE_DATE_EPOCH=$date; else unset SOURCE_DATE_EPOCH; fi
    cd "$clone"
    bash tools/release.sh --glibc "${prefix}glibc" --musl "${prefix}musl" --windows "${prefix}windows" \
      --wasm "${prefix}wasm" "$out/release" >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
    cp "${prefix}glibc/tempconv" "$out/tempconv-glibc"
    cp "${prefix}musl/tempconv" "$out/tempconv-musl"
    cp "${prefix}windows/tempconv.exe" "$out/tempconv.exe"
  )
}

first=$scratch/one/tempconv
second=$scratch/two-and-longer/deeper/clone
git clone --quiet --no-hardlinks "$PWD" "$first"
git clone --quiet --no-hardlinks "$PWD" "$second"
echo "-- $first: built in its tree, umask 022, SOURCE_DATE_EPOCH unset"
build_all "$first" build- 022
echo "-- $second: built beside it, umask 002, SOURCE_DATE_EPOCH=$epoch"
build_all "$second" ../out- 002 "$epoch"

different=()
one_list=$(cd "$first.out" && find . -type f -printf '%P\n' | LC_ALL=C sort)
two_list=$(cd "$second.out" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[ "$one_list" = "$two_list" ] || fail "the two builds made different files: $(diff <(echo "$one_list") <(echo "$two_list"))"
for name in $one_list; do
  one=$(sha256sum <"$first.out/$name" | cut -d' ' -f1)
  two=$(sha256sum <"$second.out/$name" | cut -d' ' -f1)
  size=$(stat -c %s "$first.out/$name")
  if [ "$one" = "$two" ]; then
    printf '%-42s %7d %s  same\n' "$name" "$size" "$one"
  else
    printf '%-42s %7d %s  %s  DIFFERENT\n' "$name" "$size" "$one" "$two"
    cmp -l "$first.out/$name" "$second.out/$name" | head -n 5 || true
    different+=("$name")
  fi
done
[ "${#different[@]}" -eq 0 ] || fail "not reproducible: ${different[*]}"
(cd "$first.out/release" && sha256sum --check --quiet SHA256SUMS) || fail "SHA256SUMS does not match the files"
rm -rf build-release
cp -r "$first.out/release" build-release
echo "reproducible: every file of the release folder and every program has the same SHA-256 from both clones"
echo "(the release folder is in build-release/)"
