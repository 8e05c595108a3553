#!/usr/bin/env bash
# Builds the Debian packages as the README's recipe does: optimised (RelWithDebInfo), with
# Debian's packaging and hardening flags, under /usr, without the tests. The packages land in
# BUILD_DIR (build-package by default); JOBS sets the build's parallel jobs.
# Usage: scripts/package.sh [BUILD_DIR] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${1:-"$root/build-package"}
shift || true
cd "$root"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS="$LDFLAGS" \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DZOOMING_BUILD_TESTS=OFF -DZOOMING_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB)
