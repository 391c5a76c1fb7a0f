#!/usr/bin/env bash
# The cost of one whole run of each given tempconv, side by side with the
# floor of starting a process at all (a static program whose only act is the
# exit system call, no C library), an empty static glibc program, /bin/true
# and a minimal C program doing the same dialogue through scanf/printf:
#   - user-space instructions (valgrind --tool=callgrind, start-up included,
#     kernel excluded), which repeat exactly run to run;
#   - wall time of a run, spawn to reaped exit, the median of rounds in
#     which every program runs in turn (so load from other jobs falls on
#     all alike), and its ratio to the floor's;
#   - minor page faults and peak resident memory of a run (wait4);
#   - the size of the stripped executable.
# Each program reads "37\n1\n" from a file with its standard output on
# /dev/null, detached from the terminal so that no screen is cleared.
#
# Usage: bench/startup.sh [build-folder...]   (default build-perf; each
# folder must hold a built tempconv: e.g. a glibc build and build-musl).
# x86-64 Linux only (the floor is written for it). Not a test: it prints
# figures and ratios.
set -euo pipefail
cd "$(dirname "$0")/.."

builds=("$@")
[ "${#builds[@]}" -gt 0 ] || builds=(build-perf)
for build in "${builds[@]}"; do
  [ -x "$build/tempconv" ] || { echo "no $build/tempconv: build it first" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
[ "$(uname -m)" = x86_64 ] || { echo "the floor program is written for x86-64" >&2; exit 1; }
rounds=${TEMPCONV_STARTUP_ROUNDS:-21}
runs=${TEMPCONV_STARTUP_RUNS:-200}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '37\n1\n' >"$scratch/input"
cc=${CC:-cc}

# The floor: the least a process can do, exit(0) by the system call alone.
cat >"$scratch/floor.c" <<'C'
void _start(void) { __asm__ volatile("mov $60, %eax\n\txor %edi, %edi\n\tsyscall"); }
C
"$cc" -O2 -static -nostdlib -o "$scratch/floor" "$scratch/floor.c"

# What glibc's static start costs before main.
echo 'int main(void) { return 0; }' >"$scratch/empty.c"
"$cc" -O2 -static -o "$scratch/empty-glibc-static" "$scratch/empty.c"

# What a C programmer would write for the same dialogue, built the way a C
# program is built by default (dynamically, -O2).
cat >"$scratch/minimal.c" <<'C'
#include <stdio.h>
int main(void) {
  float t = 0, a = 0;
  printf("Enter the temperature=");
  if (scanf("%f", &t) != 1) return 1;
  printf("Choose a value 1 or 2=");
  if (scanf("%f", &a) != 1) return 1;
  float f = 9 * t / 5 + 32, c = (t - 32) * 5 / 9;
  if (a == 1) printf("Faranheit=%f", f);
  if (a == 2) printf("Celsius=%f", c);
  (void)getchar();
  return 0;
}
C
"$cc" -O2 -o "$scratch/minimal-c" "$scratch/minimal.c"

# The timer: spawns each program `runs` times per round, in turn, and prints
# per program the median over rounds of the mean wall time of a run (in
# microseconds), then the minor faults and peak RSS (KiB) of one run.
cat >"$scratch/spawn.c" <<'C'
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
extern char** environ;
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}
static int by_value(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}
int main(int argc, char** argv) {
  int rounds = atoi(argv[1]), runs = atoi(argv[2]), n = argc - 4;
  const char* input = argv[3];
  double* mean = calloc((size_t)(rounds * n), sizeof *mean);
  struct rusage last[64];
  for (int r = 0; r < rounds; ++r) {
    for (int p = 0; p < n; ++p) {
      char* args[] = {argv[4 + p], NULL};
      double start = now();
      for (int i = 0; i < runs; ++i) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, input, O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        if (posix_spawn(&pid, args[0], &fa, NULL, args, environ) != 0) return 1;
        int status;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&fa);
      }
      mean[p * rounds + r] = (now() - start) / runs;
    }
  }
  // Faults and peak memory from one more run each, by fork and exec: a
  // spawned child would report the spawner's memory as its peak, a forked
  // one only what this small static launcher holds (tens of KiB).
  for (int p = 0; p < n; ++p) {
    pid_t pid = fork();
    if (pid == 0) {
      int in = open(input, O_RDONLY), out = open("/dev/null", O_WRONLY);
      dup2(in, 0);
      dup2(out, 1);
      execl(argv[4 + p], argv[4 + p], (char*)NULL);
      _exit(127);
    }
    int status;
    wait4(pid, &status, 0, &last[p]);
  }
  for (int p = 0; p < n; ++p) {
    qsort(mean + p * rounds, (size_t)rounds, sizeof *mean, by_value);
    printf("%.1f %ld %ld\n", mean[p * rounds + rounds / 2], last[p].ru_minflt, last[p].ru_maxrss);
  }
  return 0;
}
C
"$cc" -O2 -static -o "$scratch/spawn" "$scratch/spawn.c"

detach=()
command -v setsid >/dev/null && detach=(setsid -w)

# <program>: user-space instructions of one run.
instructions() {
  local out=$scratch/callgrind.out
  rm -f "$out"
  "${detach[@]}" valgrind --tool=callgrind --callgrind-out-file="$out" "$1" \
    <"$scratch/input" >/dev/null 2>"$scratch/valgrind.log" || true
  sed -n 's/^\(summary\|totals\): *//p' "$out" | head -n 1
}

stripped_bytes() {
  strip -o "$scratch/stripped" "$1" 2>/dev/null || cp "$1" "$scratch/stripped"
  stat -c %s "$scratch/stripped"
}

linkage() { if readelf -d "$1" 2>/dev/null | grep -q NEEDED; then echo dynamic; else echo static; fi; }

names=(floor "empty C, glibc static" /bin/true "minimal C (scanf)")
programs=("$scratch/floor" "$scratch/empty-glibc-static" /bin/true "$scratch/minimal-c")
for build in "${builds[@]}"; do
  names+=("$build/tempconv ($(linkage "$build/tempconv"))")
  programs+=("$build/tempconv")
done

mapfile -t timed < <("${detach[@]}" "$scratch/spawn" "$rounds" "$runs" "$scratch/input" "${programs[@]}")
floor_us=${timed[0]%% *}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf '%-34s %12s %9s %8s %7s %9s %10s\n' program instructions "wall us" "x floor" faults "peak KiB" "bytes"
for i in "${!programs[@]}"; do
  read -r us faults kib <<<"${timed[$i]}"
  printf '%-34s %12s %9s %8s %7s %9s %10s\n' "${names[$i]}" "$(instructions "${programs[$i]}")" "$us" \
    "$(ratio "$us" "$floor_us")" "$faults" "$kib" "$(stripped_bytes "${programs[$i]}")"
done
echo
echo "wall time: median of $rounds rounds of $runs runs each, every program in turn; x floor = ratio to the floor in this run"
