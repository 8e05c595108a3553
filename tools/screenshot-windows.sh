#!/usr/bin/env bash
# Renders the Windows program's picture for the README, beside docs/screenshot.png (the Linux
# build's, from tools/screenshot.sh): starts a private Xvfb with a window manager (openbox, as
# Wine wants one) and a fresh Wine prefix, opens zooming.exe on the sample frames, waits for the
# first frame, then writes
#   docs/windows.png   the window's client area while the thumb is held two notches up, stepping
#                      forward, as docs/screenshot.png shows the Linux one
# Usage: tools/screenshot-windows.sh [EXE [BUILD_DIR]]
#   EXE defaults to build-windows/viewer/zooming.exe, BUILD_DIR (the Linux build, for
#   grab_screen and the sample frames) to ./build.
# Needs Xvfb, xdotool and xwininfo (scripts/setup.sh), openbox and Wine (scripts/setup.sh --windows).
set -euo pipefail

case "${1:-}" in
  -h | --help) sed -n 2,11p "$0"; exit 0 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
exe=$(realpath -m "${1:-build-windows/viewer/zooming.exe}")
build=${2:-build}
# shellcheck source=scripts/xvfb.sh
. "$root/scripts/xvfb.sh"
# shellcheck source=scripts/wine.sh
. "$root/scripts/wine.sh"
grab=$(realpath -m "$build/tools/screenshot/grab_screen")
frames=$build/frames
for f in "$exe" "$grab"; do
  [ -f "$f" ] || { echo "screenshot-windows: $f is missing; build first" >&2; exit 1; }
done
for tool in openbox wine wineserver; do
  command -v "$tool" >/dev/null || { echo "screenshot-windows: $tool is missing (scripts/setup.sh --windows)" >&2; exit 1; }
done
for i in 1 2 3 4 5 6 7 8; do
  [ -f "$frames/$i.jpg" ] || { echo "screenshot-windows: $frames/$i.jpg is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
wm_pid=
viewer_pid=
# Set before anything can stop: the cleanup stops this prefix's server, never another.
export WINEPREFIX=$work/wine-prefix
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null && wait "$viewer_pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work"
openbox >/dev/null 2>&1 &
wm_pid=$!
# The grab tool is a Qt program on the same display; the pictures show the Wine scheme's colours.
export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
start_wine "$WINEPREFIX" "$work"

mkdir "$work/run"
cp "$frames"/[1-8].jpg "$work/run/"
(cd "$work/run" && exec wine "$exe") &
viewer_pid=$!

# The window manager places the window and frames it: its client area from xwininfo.
viewer_win=$(xdotool search --sync --onlyvisible --name '^Zooming$' | head -n1)
info=$(xwininfo -id "$viewer_win")
win_x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
win_y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
win_w=$(sed -n 's/^ *Width: *//p' <<<"$info")
win_h=$(sed -n 's/^ *Height: *//p' <<<"$info")
view=($((win_x + 96)) $((win_y + 16)) 500 340)
slider_thumb_x=$((win_x + 18 + 25))  # the thumb's centre, at rest
slider_thumb_y=$((win_y + 90 + 76))
# The view is empty until the first tick shows frame 1.
"$grab" --wait-varied 20 "${view[@]}" "$work/view.png"

xdotool mousemove "$slider_thumb_x" "$slider_thumb_y" mousedown 1
xdotool mousemove "$slider_thumb_x" $((win_y + 90 + 43))  # two notches up: a frame every 500 ms
sleep 1.2
mkdir -p docs
"$grab" "$win_x" "$win_y" "$win_w" "$win_h" docs/windows.png
xdotool mouseup 1

# "Fermer" holds the keyboard focus once the window has it; Enter presses it.
xdotool windowfocus --sync "$viewer_win" key Return
wait "$viewer_pid" && viewer_pid=
echo "screenshot-windows: wrote docs/windows.png"
