#!/usr/bin/env bash
# Cross builds for the other Linux machines (Debian's cross compilers and
# cross C libraries) and the whole test suite on each, under qemu-user; the
# i686 programs are static and run on this x86-64 kernel directly, since
# qemu-i386 hangs in a child after fork. Each build's suite checks the
# recorded digest of the x87 unit's outcomes, so every target is compared
# with the x87 unit although none runs beside it; then the program runs
# 1000 generated dialogues beside this machine's build/tempconv, which must
# give the same bytes. That native program is built first when it is not
# there or not up to date (after .ci/check, which builds it, a no-op).
#
# The targets run side by side, at least two at a time, each build with a
# share of the cores (at least two): a build's configure, its links and its
# emulated tests leave cores idle that another target's compiling fills.
# The longest come first, so that the last one alone is short.
#
#   .ci/steps/30-cross.sh                     every target
#   .ci/steps/30-cross.sh armhf s390x         some of them
#   TEMPCONV_CROSS_PARALLEL=1 .ci/steps/30-cross.sh   one at a time
set -euo pipefail
cd "$(dirname "$0")/../.."

# name, toolchain file and what `file` must say of the program.
declare -A triple=(
  [aarch64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf [riscv64]=riscv64-linux-gnu
  [s390x]=s390x-linux-gnu [ppc64el]=powerpc64le-linux-gnu [i386]=i686-linux-gnu)
declare -A machine=(
  [aarch64]="LSB.*ARM aarch64" [armhf]="32-bit LSB.*ARM, EABI5" [riscv64]="64-bit LSB.*RISC-V"
  [s390x]="64-bit MSB.*S/390" [ppc64el]="64-bit LSB.*PowerPC" [i386]="32-bit LSB.*Intel 80386")
all=(armhf s390x riscv64 aarch64 ppc64el i386)
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${all[@]}")

cores=$(nproc)
parallel=${TEMPCONV_CROSS_PARALLEL:-$(((cores + 1) / 2))}
[ -n "${TEMPCONV_CROSS_PARALLEL:-}" ] || [ "$parallel" -ge 2 ] || parallel=2
[ "$parallel" -ge 1 ] || parallel=1
[ "$parallel" -le "${#targets[@]}" ] || parallel=${#targets[@]}
jobs=$(((cores + parallel - 1) / parallel))
[ "$jobs" -ge 2 ] || jobs=2
start=$SECONDS
mkdir -p build-cross-logs

# Tests that meet a fault of the emulator rather than of the program, left
# out on that target only (each reproduced with a small C program):
# qemu-riscv64 delivers two pending signals in the order they were sent,
# where Linux delivers the lowest-numbered first.
declare -A emulator_faults=([riscv64]="GetchSignals.AnEndingSignalWaitsWhileAnotherIsHandled")

# <name>: configure, build and test one target; its log in build-cross-logs.
one_target() {
  local name=$1 dir=build-$1 began=$SECONDS log=build-cross-logs/$1.log phases="" mark=$SECONDS
  local left_out=${emulator_faults[$name]:-} exclude=()
  [ -z "$left_out" ] || exclude=(-E "^(${left_out// /|})( |\$)")
  : >"$log"
  # Without debug information (-g changes no instruction GCC generates): a
  # third less compile time; a failure is looked into in a build of one's own.
  cmake -S . -B "$dir" -DTEMPCONV_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/${triple[$name]}.cmake" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >>"$log" 2>&1 || return 1
  phases+="configure $((SECONDS - mark)), " mark=$SECONDS
  cmake --build "$dir" -j "$jobs" >>"$log" 2>&1 || return 1
  phases+="build $((SECONDS - mark)), " mark=$SECONDS
  file "$dir/tempconv" >>"$log"
  file "$dir/tempconv" | grep -Eq "${machine[$name]}" ||
    { echo "FAIL: $dir/tempconv is not a ${machine[$name]} program" >>"$log"; return 1; }
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${exclude[@]}" >>"$log" 2>&1 || return 1
  phases+="tests $((SECONDS - mark)), " mark=$SECONDS
  # And the same bytes as this machine's program.
  local program=$dir/emulated/tempconv
  [ -x "$program" ] || program=$dir/tempconv
  bash tests/tools/same_dialogues.sh build/tempconv "$program" 1000 5 >>"$log" 2>&1 || return 1
  phases+="dialogues $((SECONDS - mark))"
  echo "cross $name: $((SECONDS - began)) s ($phases), $(grep -o '[0-9]*% tests passed.*' "$log" | head -1); $(tail -n 1 "$log")" \
    "${left_out:+(left out for an emulator fault: $left_out)}"
}

# The native program the targets are compared with: .ci/check's build
# folder, with its options, configured and built here when the step runs on
# its own.
echo "-- the native build/tempconv to compare with"
cmake -S . -B build -DTEMPCONV_WERROR=ON >build-cross-logs/native.log 2>&1 &&
  cmake --build build -j "$cores" --target tempconv >>build-cross-logs/native.log 2>&1 ||
  { echo "FAIL: the native build; build-cross-logs/native.log:" >&2; tail -n 60 build-cross-logs/native.log >&2; exit 1; }

echo "-- ${targets[*]}: $parallel at a time, -j $jobs each"
running=0
for name in "${targets[@]}"; do
  [ -n "${triple[$name]:-}" ] || { echo "unknown target $name (one of: ${all[*]})" >&2; exit 2; }
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "build-cross-logs/$name.status"
  (
    status=0
    one_target "$name" || status=$?
    echo "$status" >"build-cross-logs/$name.status"
  ) &
  running=$((running + 1))
done
wait

failed=()
for name in "${targets[@]}"; do
  if [ "$(cat "build-cross-logs/$name.status" 2>/dev/null)" != 0 ]; then
    failed+=("$name")
    echo "FAIL: cross $name; the end of build-cross-logs/$name.log:" >&2
    tail -n 60 "build-cross-logs/$name.log" >&2
  fi
done

echo "cross (${targets[*]}): $((SECONDS - start)) s"
[ "${#failed[@]}" -eq 0 ] || { echo "FAIL: ${failed[*]}" >&2; exit 1; }
