#!/usr/bin/env bash
# Builds the Windows packages: sets the machine up for the Windows build (scripts/setup.sh
# --windows: mingw-w64, NSIS, libjpeg-turbo for Windows), cross-builds zooming.exe in Release
# without the tests, and writes into BUILD_DIR (build-windows-package by default)
#   zooming-VERSION-win64.zip        the program, the sample sequence, LICENSE and README.txt
#   zooming-VERSION-win64-setup.exe  the installer for 64-bit Windows (silent with /S)
# JOBS sets the build's parallel jobs.
# Usage: scripts/package-windows.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows-package}")
"$root/scripts/setup.sh" --windows "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DZOOMING_WINDOWS_PREFIX="$build/libjpeg-turbo/install" -DCMAKE_BUILD_TYPE=Release \
  -DZOOMING_BUILD_TESTS=OFF -DZOOMING_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target windows_packages
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
ls -l "$build/zooming-$version-win64.zip" "$build/zooming-$version-win64-setup.exe"
