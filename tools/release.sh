#!/usr/bin/env bash
# tools/release.sh [--glibc DIR] [--musl DIR] [--windows DIR] [--wasm DIR] [release folder]
#
# Makes the release folder (default build-release/) from the four builds of
# this tree, each configured and built here if its folder has no build yet
# (with -DTEMPCONV_TESTS=OFF; a folder that is already built is only brought
# up to date, as CI's are):
#
#   tempconv_<v>-1_amd64-musl.deb    the Debian package of the static musl program   (--musl, build-musl)
#   tempconv_<v>-1_amd64-glibc.deb   the same package of the static glibc program    (--glibc, build)
#   tempconv-<v>-1.x86_64.rpm        the RPM of the musl program: the .deb's program
#                                    and manual page, and the licence
#   tempconv-<v>-win64.zip           tempconv.exe and README.md                      (--windows, build-windows)
#   tempconv-<v>.tgz                 the npm package (npm pack)                      (--wasm, build-wasm)
#   tempconv-<v>-page.zip            the page: plain static files in one folder
#   tempconv-<v>.tar.gz              the committed tree (git archive of HEAD), which
#                                    builds without git
#   SHA256SUMS                       the SHA-256 of every other file, for sha256sum -c
#
# Every file is the same bytes from the same commit (.ci/steps/55-reproducible.sh
# checks it; docs/reproducible.md). Needs the packages of .ci/packages and
# rpm (rpmbuild); the wasm build needs web/node_modules (npm ci, done by the build).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

glibc=build musl=build-musl windows=build-windows wasm=build-wasm release=build-release
while [ "$#" -gt 0 ]; do
  case $1 in
    --glibc | --musl | --windows | --wasm)
      [ "$#" -ge 2 ] || fail "$1 needs a folder"
      declare "${1#--}=$2"
      shift 2
      ;;
    -*) fail "unknown option $1 (usage: tools/release.sh [--glibc DIR] [--musl DIR] [--windows DIR] [--wasm DIR] [folder])" ;;
    *)
      release=$1
      shift
      ;;
  esac
done

jobs=$(nproc)
git rev-parse --verify --quiet HEAD >/dev/null || fail "no git commit here: the release archives the commit"
version=$(sed -n 's/^project(tempconv VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "note: uncommitted changes: the programs are built from them, the source archive is the commit $(git rev-parse --short HEAD)"
fi
# The time of every entry of the page's ZIP, as of every package's entries.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

# <folder> <target> [toolchain]: configured unless it already is, then the
# target built.
build() {
  local folder=$1 target=$2 toolchain=${3:-}
  if [ ! -f "$folder/CMakeCache.txt" ]; then
    cmake -S . -B "$folder" -DTEMPCONV_WERROR=ON -DTEMPCONV_TESTS=OFF \
      ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$toolchain.cmake"} >/dev/null
  fi
  if [ -n "$toolchain" ]; then
    grep -q "^CMAKE_TOOLCHAIN_FILE:[A-Z]*=.*toolchains/$toolchain\.cmake\$" "$folder/CMakeCache.txt" ||
      fail "$folder is not configured with cmake/toolchains/$toolchain.cmake"
  elif grep -q "^CMAKE_TOOLCHAIN_FILE:" "$folder/CMakeCache.txt"; then
    fail "$folder is configured with a toolchain file, not for this machine"
  fi
  cmake --build "$folder" -j "$jobs" --target "$target" >/dev/null
}

# <folder> <generator> <file pattern>: the one package cpack makes there.
package() {
  local folder=$1 generator=$2 pattern=$3 made
  rm -f "$folder"/$pattern
  (cd "$folder" && cpack -G "$generator" >/dev/null)
  made=("$folder"/$pattern)
  [ "${#made[@]}" -eq 1 ] && [ -f "${made[0]}" ] || fail "cpack -G $generator in $folder made: ${made[*]}"
  echo "${made[0]}"
}

echo "-- the builds: $glibc (glibc), $musl (musl), $windows (Windows), $wasm (wasm32)"
build "$glibc" tempconv
build "$musl" tempconv x86_64-linux-musl
build "$windows" tempconv x86_64-w64-mingw32
build "$wasm" tempconv_site wasm32-emscripten
[ -f "$windows/tempconv.exe" ] || fail "$windows has no tempconv.exe"
[ -f "$wasm/site/index.html" ] && [ -f "$wasm/npm/package.json" ] || fail "$wasm has no site/ and npm/"

echo "-- the packages into $release"
rm -rf "$release"
mkdir -p "$release"
release=$(cd "$release" && pwd)
cp "$(package "$musl" DEB 'tempconv_*.deb')" "$release/tempconv_${version}-1_amd64-musl.deb"
cp "$(package "$glibc" DEB 'tempconv_*.deb')" "$release/tempconv_${version}-1_amd64-glibc.deb"
cp "$(package "$musl" RPM 'tempconv-*.rpm')" "$release/"
cp "$(package "$windows" ZIP 'tempconv-*-win64.zip')" "$release/"
# npm pack keeps the files' read bits, which follow the builder's umask: it
# packs a copy with folders and bin/tempconv 0755 and every other file 0644.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$wasm/npm" "$scratch/npm"
find "$scratch/npm" -type d -exec chmod 0755 {} +
find "$scratch/npm" -type f -exec chmod 0644 {} +
chmod 0755 "$scratch/npm/bin/tempconv"
npm pack --silent --pack-destination "$release" "$scratch/npm" >/dev/null
[ -f "$release/tempconv-$version.tgz" ] || fail "npm pack made no tempconv-$version.tgz"
python3 tools/zip_folder.py --no-programs "$wasm/site" "$release/tempconv-$version-page.zip" "tempconv-$version-page" "$epoch"

# The source archive: git archive of the commit (which writes the commit's
# time into packaging/source-date-epoch), packed again by GNU tar in name
# order, with numeric owners and no names, modes 0644 and 0755, the commit's
# time on every entry, and gzip without a name or time.
echo "-- tempconv-$version.tar.gz: git archive of $(git rev-parse --short HEAD)"
git -c tar.umask=022 archive --format=tar --prefix="tempconv-$version/" HEAD | tar -xp -C "$scratch"
grep -qx '[0-9]*' "$scratch/tempconv-$version/packaging/source-date-epoch" ||
  fail "git archive wrote no time into packaging/source-date-epoch (.gitattributes: export-subst)"
tar -c -C "$scratch" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
  --mtime="@$(git log -1 --format=%ct)" "tempconv-$version" | gzip -9n >"$release/tempconv-$version.tar.gz"

(cd "$release" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
  xargs sha256sum >SHA256SUMS)
chmod 0644 "$release"/*
echo "release folder $release:"
(cd "$release" && for file in *; do printf '%8d  %s\n' "$(stat -c %s "$file")" "$file"; done && cat SHA256SUMS)
