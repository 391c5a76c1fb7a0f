#!/usr/bin/env bash
# What readelf shows of a hardened Linux program:
#   - "static-pie": an ELF file of type DYN (position-independent) with no
#     program interpreter; "static": type EXEC, no interpreter; "dynamic":
#     type DYN with an interpreter;
#   - a GNU_RELRO segment, and BIND_NOW (every relocation done at start, so
#     that RELRO can cover the GOT) where there is a dynamic section;
#   - a GNU_STACK header without the execute flag;
#   - with libraries given: the program's own code has stack canaries (its
#     objects call __stack_chk_fail).
#
#   check_hardened.sh <program> <static-pie|static|dynamic> [<static library>...]
set -u

program=$1
kind=$2
shift 2

failed=0
fail() {
  echo "FAIL: $program: $*"
  failed=1
}

command -v readelf >/dev/null 2>&1 || { echo "readelf is not installed: skipped"; exit 77; }
headers=$(readelf -hlW "$program") || { echo "FAIL: readelf cannot read $program"; exit 1; }
dynamic=$(readelf -dW "$program" | grep -v 'no dynamic section')

type=$(sed -n 's/^ *Type: *\([A-Z]*\).*/\1/p' <<<"$headers")
interpreter=no
grep -Eq '^ *INTERP ' <<<"$headers" && interpreter=yes
case $kind in
  static-pie) [ "$type" = DYN ] && [ "$interpreter" = no ] || fail "type $type, interpreter $interpreter: not a static PIE" ;;
  static) [ "$type" = EXEC ] && [ "$interpreter" = no ] || fail "type $type, interpreter $interpreter: not static" ;;
  dynamic) [ "$type" = DYN ] && [ "$interpreter" = yes ] || fail "type $type, interpreter $interpreter: not a dynamic PIE" ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac

grep -Eq '^ *GNU_RELRO ' <<<"$headers" || fail "no GNU_RELRO segment"
# A fixed-address static program has no dynamic section: nothing in it is
# bound at run time, and its C library applies RELRO itself.
if [ "$kind" != static ]; then
  grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "no BIND_NOW"
fi
stack=$(grep -E '^ *GNU_STACK ' <<<"$headers")
[ -n "$stack" ] || fail "no GNU_STACK header (the stack would be executable)"
grep -Eq 'RWE' <<<"$stack" && fail "executable stack: $stack"

if [ "$#" -gt 0 ]; then
  # 32-bit x86 position-independent code calls the hidden __stack_chk_fail_local.
  calls=$(nm -A "$@" 2>/dev/null | grep -Ec ' U __stack_chk_fail(_local)?$')
  [ "$calls" -gt 0 ] || fail "no object of $* calls __stack_chk_fail: no stack canaries"
fi

[ "$failed" -eq 0 ] && echo "$program: $kind, type $type, GNU_RELRO, ${dynamic:+BIND_NOW, }stack not executable${1:+, canaries in its own objects}"
exit "$failed"
