#!/usr/bin/env bash
# The program as users get it: `cmake --install` into a prefix, from the
# default (glibc) build and from the static musl build, and the Debian
# package, made from the musl build, which lintian checks and which is
# unpacked, installed and removed again in scratch folders (never on this
# machine itself). In each case the installed program must run a redirected
# dialogue byte for byte and the manual page must be there and render
# cleanly.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-musl
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Without a controlling terminal, so that a developer's screen is not cleared.
detach=()
command -v setsid >/dev/null 2>&1 && detach=(setsid -w)

# <binary>: the dialogue for 37 degrees Celsius, status 0, nothing on stderr;
# and the overflow report with status 3 (the texts are tests/support's).
check_runs() {
  bash tests/tools/check_dialogues.sh "${detach[@]}" "$1"
}

# <page> (plain or gzip-compressed): the same text as docs/tempconv.1, and
# man formats it without a warning.
check_page() {
  local page=$1 warnings
  [ -f "$page" ] || fail "no manual page $page"
  case $page in
    *.gz) zcat "$page" | cmp - docs/tempconv.1 || fail "$page is not docs/tempconv.1" ;;
    *) cmp "$page" docs/tempconv.1 || fail "$page is not docs/tempconv.1" ;;
  esac
  if command -v man >/dev/null 2>&1; then
    warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns on $page: $warnings"
  fi
  echo "$page is in place"
}

# The package ships the musl build: the same bytes as the glibc one (the
# musl step runs the whole suite against it), a twentieth of the size and
# about a ninth of the instructions per run (docs/performance.md).
# The glibc program is that of .ci/check's build folder, configured and built
# here when the step runs on its own (after .ci/check, a no-op); the musl
# one that of the musl step's.
glibc_build=build
echo "-- configure and build $glibc_build (glibc) and $build (musl, packaged)"
cmake -S . -B "$glibc_build" -DTEMPCONV_WERROR=ON
cmake --build "$glibc_build" -j "$(nproc)" --target tempconv
cmake -S . -B "$build" -DTEMPCONV_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/x86_64-linux-musl.cmake"
cmake --build "$build" -j "$(nproc)"

# Both programs are hardened static PIEs: type DYN without an interpreter,
# RELRO, BIND_NOW, no executable stack, canaries in their own code.
for from in "$glibc_build" "$build"; do
  bash tests/tools/check_hardened.sh "$from/tempconv" static-pie "$from"/src/*/libtempconv_*.a ||
    fail "$from/tempconv is not hardened"
done

for from in "$glibc_build" "$build"; do
  echo "-- cmake --install $from into a prefix"
  prefix=$scratch/prefix-$from
  cmake --install "$from" --prefix "$prefix"
  [ -x "$prefix/bin/tempconv" ] || fail "no executable bin/tempconv under the prefix"
  check_runs "$prefix/bin/tempconv"
  check_page "$prefix/share/man/man1/tempconv.1"
  if command -v man >/dev/null 2>&1; then
    [ "$(MANPATH=$prefix/share/man man -w tempconv)" = "$prefix/share/man/man1/tempconv.1" ] ||
      fail "man does not find tempconv under $prefix/share/man"
  fi
done

echo "-- cpack -G DEB"
rm -f "$build"/tempconv_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/tempconv_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb" | tee "$scratch/contents"
grep -q ' \./usr/bin/tempconv$' "$scratch/contents" || fail "package lacks /usr/bin/tempconv"
grep -q ' \./usr/share/man/man1/tempconv\.1\.gz$' "$scratch/contents" || fail "package lacks the manual page"
for file in usr/share/doc/tempconv/copyright usr/share/doc/tempconv/changelog.Debian.gz \
  usr/share/lintian/overrides/tempconv; do
  grep -q " \./$file\$" "$scratch/contents" || fail "package lacks /$file"
done
# The changelog's newest entry is this package's version.
version=$(dpkg-deb --field "$deb" Version)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tempconv/changelog.Debian.gz | gzip -dc |
  head -n 1 | grep -q "^tempconv ($version) " || fail "changelog.Debian.gz does not begin with version $version"

echo "-- lintian"
if command -v lintian >/dev/null 2>&1; then
  lintian --pedantic --display-info --display-experimental --show-overrides "$deb" | tee "$scratch/lintian" || true
  ! grep -q '^[EW]:' "$scratch/lintian" || fail "lintian reports errors or warnings"
else
  echo "lintian is not installed: not checked"
fi
[ "$(dpkg-deb --field "$deb" Package)" = tempconv ] || fail "package name"
[ "$(dpkg-deb --field "$deb" Section)" = utils ] || fail "package section"
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ] || fail "no maintainer"
# A dynamically linked program depends at least on the C library; a static
# one needs nothing.
if readelf -d "$build/tempconv" 2>/dev/null | grep -q NEEDED; then
  dpkg-deb --field "$deb" Depends | grep -q 'libc6' || fail "Depends does not name libc6"
fi

echo "-- dpkg -x into a scratch folder"
dpkg -x "$deb" "$scratch/unpacked"
# The musl program, not glibc's (whose static start reads GLIBC_TUNABLES).
! grep -q GLIBC_TUNABLES "$scratch/unpacked/usr/bin/tempconv" || fail "the packaged program is the glibc build"
check_runs "$scratch/unpacked/usr/bin/tempconv"
check_page "$scratch/unpacked/usr/share/man/man1/tempconv.1.gz"
if file "$scratch/unpacked/usr/bin/tempconv" | grep -q 'not stripped'; then
  fail "the packaged binary still has its symbols"
fi
! readelf -SW "$scratch/unpacked/usr/bin/tempconv" | grep -q ' \.comment ' || fail "the packaged binary has a .comment"
dpkg-deb --field "$deb" Built-Using | grep -q '^gcc-[0-9]* (= .*), musl (= .*)$' ||
  fail "Built-Using does not name the embedded gcc and musl: $(dpkg-deb --field "$deb" Built-Using)"

echo "-- dpkg --root: install and remove in a scratch root"
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root has no C library installed in its package database, and
# a container's dpkg settings may leave manual pages out: both are about
# this machine, not the package.
dpkg --root="$root" --force-depends --path-include='/usr/*' -i "$deb"
[ "$(dpkg --root="$root" -s tempconv | sed -n 's/^Status: //p')" = "install ok installed" ] ||
  fail "dpkg does not list tempconv as installed"
check_runs "$root/usr/bin/tempconv"
check_page "$root/usr/share/man/man1/tempconv.1.gz"
dpkg --root="$root" --purge tempconv
left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
[ -z "$left" ] || fail "files left after removal: $left"
[ ! -e "$root/usr/bin/tempconv" ] || fail "/usr/bin/tempconv left after removal"

echo "package $(basename "$deb") installs, runs and removes cleanly"
