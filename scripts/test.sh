#!/usr/bin/env bash
# Sets up the machine, builds, and runs the whole test suite with CTest.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: AddressSanitizer + UndefinedBehaviorSanitizer)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build"
args=(-DZOOMING_WERROR=ON)   # no warning passes the tests
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-sanitize"
  args+=(-DZOOMING_SANITIZE=ON)
  # Every test and every program a test starts reports leaks, except those of system libraries.
  export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
"$root/scripts/build.sh" "$build" "${args[@]}"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
