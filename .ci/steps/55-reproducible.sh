#!/usr/bin/env bash
# The artefacts rebuild bit for bit: two clones of this commit in different
# folders (one built in its tree, one beside it, at different depths), built
# one after the other under umask 022 and 002, one with SOURCE_DATE_EPOCH
# unset (the package then takes the last commit's time) and one with it
# set to that time. Each gives the glibc and the musl program, their Debian
# packages, and, where MinGW-w64 is installed, the Windows program and ZIP;
# every pair must have the same SHA-256. docs/reproducible.md says how to
# check it by hand.
set -euo pipefail
cd "$(dirname "$0")/../.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
jobs=$(nproc)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "note: the working tree has uncommitted changes; this checks the commit $(git rev-parse --short HEAD)"
fi
epoch=$(git log -1 --format=%ct)

# <clone> <build folder prefix> <umask> [SOURCE_DATE_EPOCH]: every artefact
# into <clone>.out/, with the folder of each build under the prefix.
build_all() {
  local clone=$1 prefix=$2 mask=$3 date=${4:-} out=$1.out
  mkdir -p "$out"
  (
    umask "$mask"
    if [ -n "$date" ]; then export SOURCE_DATE_EPOCH=$date; else unset SOURCE_DATE_EPOCH; fi
    cd "$clone"
    cmake -S . -B "${prefix}glibc" -DTEMPCONV_WERROR=ON -DTEMPCONV_TESTS=OFF >/dev/null
    cmake --build "${prefix}glibc" -j "$jobs" >/dev/null
    (cd "${prefix}glibc" && cpack -G DEB >/dev/null)
    cmake -S . -B "${prefix}musl" -DTEMPCONV_WERROR=ON \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/x86_64-linux-musl.cmake" >/dev/null
    cmake --build "${prefix}musl" -j "$jobs" >/dev/null
    (cd "${prefix}musl" && cpack -G DEB >/dev/null)
    cp "${prefix}glibc/tempconv" "$out/tempconv-glibc"
    cp "${prefix}glibc"/tempconv_*.deb "$out/tempconv-glibc.deb"
    cp "${prefix}musl/tempconv" "$out/tempconv-musl"
    cp "${prefix}musl"/tempconv_*.deb "$out/tempconv-musl.deb"
    if command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1; then
      cmake -S . -B "${prefix}windows" -DTEMPCONV_WERROR=ON -DTEMPCONV_TESTS=OFF \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake >/dev/null
      cmake --build "${prefix}windows" -j "$jobs" >/dev/null
      (cd "${prefix}windows" && cpack -G ZIP >/dev/null)
      cp "${prefix}windows/tempconv.exe" "$out/tempconv.exe"
      cp "${prefix}windows"/tempconv-*-win64.zip "$out/tempconv-win64.zip"
    fi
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
for artefact in "$first.out"/*; do
  name=$(basename "$artefact")
  one=$(sha256sum <"$artefact" | cut -d' ' -f1)
  [ -f "$second.out/$name" ] || fail "the second build has no $name"
  two=$(sha256sum <"$second.out/$name" | cut -d' ' -f1)
  if [ "$one" = "$two" ]; then
    printf '%-22s %s  same\n' "$name" "$one"
  else
    printf '%-22s %s  %s  DIFFERENT\n' "$name" "$one" "$two"
    cmp -l "$artefact" "$second.out/$name" | head -n 5 || true
    different+=("$name")
  fi
done
[ "${#different[@]}" -eq 0 ] || fail "not reproducible: ${different[*]}"
echo "reproducible: every artefact has the same SHA-256 from both clones"
