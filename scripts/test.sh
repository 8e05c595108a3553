#!/usr/bin/env bash
# Sets up the machine, builds, and runs the whole test suite with CTest.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: AddressSanitizer + UndefinedBehaviorSanitizer)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build"
args=()
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-sanitize"
  args+=(-DZOOMING_SANITIZE=ON)
fi
"$root/scripts/build.sh" "$build" "${args[@]}"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
