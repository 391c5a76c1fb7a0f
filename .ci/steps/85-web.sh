#!/usr/bin/env bash
# The wasm32 build (cmake/toolchains/wasm32-emscripten.cmake) for node and
# the page:
#   - its own unit tests (number routines, streams, the extended type)
#     compiled to wasm and run under node;
#   - the whole suite of a native build run against the node build
#     (build-wasm/node/tempconv): every status, closed and full output,
#     files, the terminal tests in a pseudo-terminal, a few left out (named
#     below); and the byte comparison on 1000 generated dialogues;
#   - the program of the `tempconv` target alone run under node;
#   - the npm package packed, installed and run;
#   - the page in headless Chromium, three times over, axe-core among its
#     tests.
# xterm.js, puppeteer-core and axe-core come from npm (web/package-lock.json).
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc)
start=$SECONDS

(cd web && npm ci --no-audit --no-fund)
cmake -S . -B build-wasm -DTEMPCONV_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/wasm32-emscripten.cmake"
cmake --build build-wasm -j "$jobs"
ctest --test-dir build-wasm --output-on-failure -j "$jobs"

# Left out under node, which cannot follow the native rules there: node
# sets every signal back to its default when it starts, so a hangup or a
# SIGTTOU that was ignored (nohup, trap '' TTOU) is not; and it can neither
# hold off SIGTTOU nor catch SIGTSTP, which job control during the key wait
# needs, nor ask the terminal which terminal is the controlling one (the
# node host takes its process group and the terminal's foreground group
# from Linux's /proc, which is enough for a start in the background). The
# node host gives the mode back on SIGHUP, SIGINT, SIGQUIT and SIGTERM
# only: node cannot catch the signals of processor faults nor the
# real-time ones, and keeps SIGUSR1 for its debugger. Nor does it switch
# bracketed paste on for the wait, which the tests that read the
# terminal's bytes expect.
left_out="ConsoleOnTerminal.IgnoredHangupStaysIgnoredDuringTheWait"
left_out+="|JobControl\.(StopGivesTheModeBackAndFgTakesItAgain|FgAfterAnUncatchableStopTakesTheModeAgain)"
left_out+="|JobControl\.(PasteAfterAStopIsOneKeyAndTheShellRunsNothing|InTheBackgroundWithStopsOnOutputIgnoredTheScreenIsNotCleared)"
left_out+="|Signals/SignalDuringTheWait\..*/(USR1|USR2|ALRM|VTALRM|PROF|POLL|PWR|XCPU|XFSZ|ABRT|SYS|RTMIN_plus_[0-9]+)"
left_out+="|FaultSignals/SignalDuringTheWait\..*|WaysOut/NotTheControllingTerminal\..*/USR1"
left_out+="|ConsoleOnTerminal.(PasteDuringTheWaitIsOneKeyAndLeavesNothing|OutputToAFileStillClearsTheTerminal)"
left_out+="|Terms/TermVariable\..*/unset_is_cleared|StandardHandles/ClosedHandles\..*/output"
# The native suite is .ci/check's build folder (configured and built here
# when the step runs on its own); TEMPCONV_TEST_PROGRAM makes every test that
# runs the program run the node build.
cmake -S . -B build -DTEMPCONV_WERROR=ON
cmake --build build -j "$jobs"
# The suite's byte comparison on 4000 generated dialogues starts node 4000
# times, about 8 minutes on 2 cores, past its CTest time limit. Here the
# node build gets the 1000 dialogues every cross target gets (30-cross.sh),
# beside the package and page tests, which mostly wait.
TEMPCONV_TEST_PROGRAM=$PWD/build-wasm/node/tempconv \
  ctest --test-dir build --output-on-failure -j "$jobs" -E "^($left_out)( .*)?\$"
# Before the comparison below starts node: this takes node_host.js away
# and has the target put it back.
bash tests/web/tempconv_target.sh build-wasm build/tempconv
bash tests/tools/same_dialogues.sh build/tempconv build-wasm/node/tempconv 1000 5 >build-wasm/same_dialogues.log 2>&1 &
compared=$!

bash tests/web/npm_package.sh build-wasm/npm build/tempconv

for run in 1 2 3; do
  echo "-- the page in headless Chromium, run $run of 3"
  TEMPCONV_SITE=build-wasm/site TEMPCONV_NATIVE=build/tempconv node --test tests/web/
done

status=0
wait "$compared" || status=$?
cat build-wasm/same_dialogues.log
[ "$status" -eq 0 ] || { echo "FAIL: the node build and the native program differ" >&2; exit 1; }

echo "web (wasm32 under node and in Chromium): $((SECONDS - start)) s (left out under node: $left_out)"
