#!/usr/bin/env bash
# Sets up the machine, builds, and runs the whole test suite with CTest.
# Usage: scripts/test.sh [--sanitize | --tsan]
#   --sanitize: AddressSanitizer + UndefinedBehaviorSanitizer, the whole suite
#   --tsan:     ThreadSanitizer, the suites where decodes run on worker threads (JPEG pictures,
#               the decode scheduler, the viewer, the bad-file matrix, end to end)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build"
args=(-DZOOMING_WERROR=ON)   # no warning passes the tests
select=()
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-sanitize"
  args+=(-DZOOMING_SANITIZE=ON)
  # Every test and every program a test starts reports leaks, except those of system libraries.
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
elif [ "${1:-}" = "--tsan" ]; then
  build="$root/build-tsan"
  args+=(-DZOOMING_TSAN=ON -DZOOMING_BUILD_BENCH=OFF)
  tsan_tests=(platform_jpeg_test platform_jpeg_decoder_test platform_jpeg_churn_test platform_decode_scheduler_test viewer_test hostile_bad_file_test e2e_test e2e_keyboard_test
    e2e_wayland_test)
  export BUILD_TARGETS="${tsan_tests[*]}"
  select=(-R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$")
  # Qt, libxcb and libdbus are not built with ThreadSanitizer: the memory and lock calls they
  # make on their own threads (X and Wayland event readers, accessibility bus) are not judged,
  # ours are; tests/tsan.supp says why libdbus's own locks are left out too.
  # The end-to-end suite starts the viewer with QProcess, which forks a threaded process.
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:die_after_fork=0:suppressions=$root/tests/tsan.supp"
fi
"$root/scripts/build.sh" "$build" "${args[@]}"
cd "$build"
# The end-to-end suites judge each step's time on the screen to a few milliseconds, and the
# other suites, run beside them, load the cores enough to move a step by that much: they run
# first, the end-to-end suites after them. Each runs once: a failure fails the run, but for
# the Wayland suite, run once more after a failure: Qt 6.4's Wayland client at times never
# finishes ending the program (its display waits for an event thread parked in
# wl_display_read_events), which fails the cases that wait for the program to end, whatever
# the program did before. A suite that fails twice fails the run.
ctest --output-on-failure -j"$(nproc)" --timeout 600 "${select[@]}" -LE e2e
ctest --output-on-failure -j"$(nproc)" --timeout 600 "${select[@]}" -L e2e -E '^e2e_wayland_test$'
if [ ${#select[@]} -eq 0 ] || [[ ${select[1]} == *e2e_wayland_test* ]]; then
  ctest --output-on-failure --timeout 600 -R '^e2e_wayland_test$' --repeat until-pass:2
fi
