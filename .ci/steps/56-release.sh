#!/usr/bin/env bash
# The release folder as a person gets it (tools/release.sh; build-release/,
# which .ci/steps/55-reproducible.sh leaves from its first clone, made here
# when it is missing or of another commit):
#   - SHA256SUMS names every other file, and each one matches;
#   - lintian on both Debian packages, rpmlint on the RPM: no error and no
#     warning (packaging/debian/lintian-overrides, packaging/rpm/rpmlint.toml);
#   - the RPM holds the musl package's program and manual page and the
#     licence, and needs no package; `rpm -i --root` installs it into a
#     scratch root, `rpm -V` finds every file as packed, the installed
#     program runs a dialogue byte for byte, `rpm -e` removes every file;
#   - the npm package installs with `npm install -g` and runs the dialogue;
#   - the page's ZIP and the Windows ZIP hold their files and nothing more;
#   - the source archive is the committed tree; unpacked into an empty folder
#     without git and without SOURCE_DATE_EPOCH, README's build-and-test
#     command passes there, and the glibc package it makes there is the
#     release's, byte for byte (the version and the dates come from the
#     archive).
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
start=$SECONDS
release=build-release
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Without a controlling terminal, so that a developer's screen is not cleared.
detach=()
command -v setsid >/dev/null 2>&1 && detach=(setsid -w)

version=$(sed -n 's/^project(tempconv VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
archive=tempconv-$version.tar.gz
# The folder is this commit's when its source archive records the commit's time.
commit_time=$(git log -1 --format=%ct)
if [ ! -f "$release/$archive" ] ||
  [ "$(tar -xzOf "$release/$archive" "tempconv-$version/packaging/source-date-epoch")" != "$commit_time" ]; then
  echo "-- no release folder of this commit: tools/release.sh"
  bash tools/release.sh "$release"
fi

echo "-- the files and SHA256SUMS"
musl_deb=tempconv_${version}-1_amd64-musl.deb glibc_deb=tempconv_${version}-1_amd64-glibc.deb
rpm=tempconv-${version}-1.x86_64.rpm windows=tempconv-${version}-win64.zip
npm=tempconv-${version}.tgz page=tempconv-${version}-page.zip
expected=$(printf '%s\n' SHA256SUMS "$musl_deb" "$glibc_deb" "$rpm" "$windows" "$npm" "$page" "$archive" | LC_ALL=C sort)
[ "$(cd "$release" && find . -type f -printf '%P\n' | LC_ALL=C sort)" = "$expected" ] ||
  fail "$release holds: $(ls "$release")"
[ "$(cut -d' ' -f3 "$release/SHA256SUMS" | LC_ALL=C sort)" = "$(grep -vx SHA256SUMS <<<"$expected")" ] ||
  fail "SHA256SUMS does not name every other file once: $(cat "$release/SHA256SUMS")"
(cd "$release" && sha256sum --check SHA256SUMS)

echo "-- lintian on both Debian packages"
for deb in "$musl_deb" "$glibc_deb"; do
  lintian --pedantic --display-info --display-experimental --show-overrides "$release/$deb" |
    tee "$scratch/lintian" || true
  ! grep -q '^[EW]:' "$scratch/lintian" || fail "lintian reports errors or warnings on $deb"
done

echo "-- rpmlint"
rpmlint -c packaging/rpm/rpmlint.toml "$release/$rpm" | tee "$scratch/rpmlint" || true
grep -q ' 0 errors, 0 warnings' "$scratch/rpmlint" || fail "rpmlint reports errors or warnings"

echo "-- the RPM's header and files"
query() { rpm -qp --qf "$1" "$release/$rpm"; }
[ "$(query '%{NAME} %{VERSION} %{RELEASE} %{ARCH} %{LICENSE}')" = "tempconv $version 1 x86_64 MIT" ] ||
  fail "name, version, release, architecture or licence: $(query '%{NAME} %{VERSION} %{RELEASE} %{ARCH} %{LICENSE}')"
rpm -qpi "$release/$rpm"
listing=$(rpm -qp --qf '[%{FILEMODES:perms} %{FILEUSERNAME} %{FILEGROUPNAME} %{FILENAMES}\n]' "$release/$rpm")
printf '%s\n' "$listing"
[ "$listing" = "$(printf '%s\n' \
  '-rwxr-xr-x root root /usr/bin/tempconv' \
  'drwxr-xr-x root root /usr/share/licenses/tempconv' \
  '-rw-r--r-- root root /usr/share/licenses/tempconv/LICENSE' \
  '-rw-r--r-- root root /usr/share/man/man1/tempconv.1.gz')" ] || fail "the RPM's files"
# A static program needs no package, only rpm's own features.
! rpm -qp --requires "$release/$rpm" | grep -v '^rpmlib(' || fail "the RPM needs other packages"
echo "-- rpm -i --root: install, verify, run and remove in a scratch root"
root=$scratch/root
rpm_root=(rpm --root "$root" --dbpath /var/lib/rpm)
"${rpm_root[@]}" --initdb
"${rpm_root[@]}" -i "$release/$rpm" 2>&1 | { grep -v 'use Alien\|you know what you are doing' || true; }
[ "$("${rpm_root[@]}" -q tempconv)" = "tempconv-$version-1.x86_64" ] || fail "rpm does not list tempconv as installed"
"${rpm_root[@]}" -V tempconv || fail "rpm -V: the installed files are not as packed"
bash tests/tools/check_dialogues.sh "${detach[@]}" "$root/usr/bin/tempconv"
zcat "$root/usr/share/man/man1/tempconv.1.gz" | cmp - docs/tempconv.1 || fail "the installed manual page"
warnings=$(man --warnings -l "$root/usr/share/man/man1/tempconv.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns on the installed page: $warnings"
# The program and the manual page are the musl .deb's, the licence LICENSE.
dpkg-deb -x "$release/$musl_deb" "$scratch/deb"
for file in usr/bin/tempconv usr/share/man/man1/tempconv.1.gz; do
  cmp "$scratch/deb/$file" "$root/$file" || fail "the RPM's /$file is not the musl .deb's"
done
cmp LICENSE "$root/usr/share/licenses/tempconv/LICENSE" || fail "the installed licence is not LICENSE"
"${rpm_root[@]}" -e tempconv 2>&1 | { grep -v 'use Alien\|you know what you are doing' || true; }
! "${rpm_root[@]}" -q tempconv >/dev/null || fail "tempconv still installed after rpm -e"
left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
[ -z "$left" ] || fail "files left after rpm -e: $left"

echo "-- npm install -g of the npm package"
npm install --global --silent --no-audit --no-fund --prefix "$scratch/npm" "$PWD/$release/$npm" >/dev/null
bash tests/tools/check_dialogues.sh "${detach[@]}" "$scratch/npm/bin/tempconv"

echo "-- the ZIPs"
list_zip() { python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$1"; }
[ "$(list_zip "$release/$windows")" = "$(printf 'tempconv-%s-win64/%s\n' "$version" '' "$version" README.md "$version" tempconv.exe)" ] ||
  fail "$windows holds: $(list_zip "$release/$windows")"
list_zip "$release/$page" | tee "$scratch/page"
grep -qx "tempconv-$version-page/index.html" "$scratch/page" || fail "$page has no index.html"
grep -qx "tempconv-$version-page/tempconv.wasm" "$scratch/page" || fail "$page has no tempconv.wasm"
! grep -v "^tempconv-$version-page/" "$scratch/page" || fail "$page has files outside its folder"

echo "-- the source archive: the committed tree, built and tested without git"
archive_start=$SECONDS
tar -tzf "$release/$archive" | sed "s|^tempconv-$version/||" | grep -v '/$' | grep -v '^$' | LC_ALL=C sort >"$scratch/archived"
git ls-files | LC_ALL=C sort >"$scratch/committed"
diff "$scratch/committed" "$scratch/archived" || fail "$archive is not the committed tree"
mkdir "$scratch/empty"
tar -xzf "$release/$archive" -C "$scratch/empty"
tree=$scratch/empty/tempconv-$version
# README's command, as README spells it.
command=$(awk '/^Build and run the tests:$/ { found = 1; next } found && /^```sh$/ { inside = 1; next }
               inside && /^```$/ { exit } inside { print }' "$tree/README.md")
[[ "$command" == "cmake -S . -B build "* ]] || fail "no build-and-test command in README.md: $command"
echo "$command"
# git finds no repository above the folder either, and its ctest runs as
# many tests at a time as there are cores.
(cd "$tree" && env -u SOURCE_DATE_EPOCH GIT_CEILING_DIRECTORIES="$scratch" GIT_DIR="$scratch/no-git" \
  CTEST_PARALLEL_LEVEL="$jobs" bash -c "$command")
(cd "$tree/build" && env -u SOURCE_DATE_EPOCH GIT_DIR="$scratch/no-git" cpack -G DEB >/dev/null)
cmp "$tree/build/tempconv_${version}-1_amd64.deb" "$release/$glibc_deb" ||
  fail "the glibc package built from $archive is not the release's"

echo "release folder $release checked: $((SECONDS - start)) s (the source archive built and tested: $((SECONDS - archive_start)) s)"
