#!/usr/bin/env bash
# The Windows pass: sets the machine up for it (scripts/setup.sh --windows: mingw-w64, Wine,
# libjpeg-turbo for Windows), cross-builds into build-windows/ what needs no Qt, and runs its
# tests with CTest under Wine, on a private Xvfb with a window manager (openbox), in a fresh
# Wine prefix under the build folder. JPEG fuzz corpora that fuzz/run.sh has grown
# (build-fuzz/fuzz-corpus/jpeg) are replayed too, beside the seeds.
#   scripts/test-windows.sh [BUILD_DIR]
# The Windows drawing is compared with what the Linux build's canvas_shapes draws through Qt:
# LINUX_BUILD (build unless set) must hold it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/xvfb.sh
. "$root/scripts/xvfb.sh"
# shellcheck source=scripts/wine.sh
. "$root/scripts/wine.sh"
build=$(realpath -m "${1:-$root/build-windows}")
"$root/scripts/setup.sh" --windows "$build"

corpora=()
for corpus in "$root/build-fuzz/fuzz-corpus/jpeg"; do
  [ -n "$(ls -A "$corpus" 2>/dev/null)" ] && corpora+=("$corpus")
done
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DZOOMING_WINDOWS_PREFIX="$build/libjpeg-turbo/install" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DZOOMING_WERROR=ON -DZOOMING_LINUX_BUILD="$(realpath -m "${LINUX_BUILD:-$root/build}")" -DZOOMING_JPEG_CORPORA="$(IFS=';'; echo "${corpora[*]}")" >/dev/null
cmake --build "$build" -j"$(nproc)"

work=$(mktemp -d /tmp/zooming-wine.XXXXXX)
# Wine turns the installer's Start-menu shortcut into a desktop menu entry of the user's; the
# pass's own folders take it instead of the real home's menus.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
xvfb_pid=
wm_pid=
# Set before anything can stop: the cleanup stops this prefix's server, never another.
export WINEPREFIX="$build/wine-prefix"
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Without a window manager, every hide or destroy of a Wine window waits about 2 s.
start_xvfb "$work"
openbox >/dev/null 2>&1 &
wm_pid=$!

start_wine "$WINEPREFIX" "$work"

cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600

# The end-to-end test: zooming.exe as its user meets it, driven and read by a Linux program of
# the Linux build (LINUX_BUILD, build/ unless set, which CI builds first; built here when it is
# not), on a desktop of its own (Xvfb and openbox), in this pass's Wine prefix; then installed,
# run from Program Files and uninstalled silently there.
exe="$build/viewer/zooming.exe"
installer=$(find "$build" -maxdepth 1 -name 'zooming-*-win64-setup.exe' | head -n1)
[ -f "$exe" ] && [ -n "$installer" ] || { echo "test-windows: zooming.exe or its installer was not built" >&2; exit 1; }
linux_build=$(realpath -m "${LINUX_BUILD:-$root/build}")
BUILD_TARGETS=e2e_wine_test "$root/scripts/build.sh" "$linux_build" -DZOOMING_WERROR=ON
"$linux_build/tests/e2e/e2e_wine_test" "--installer=$installer" "$exe"
