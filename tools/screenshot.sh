#!/usr/bin/env bash
# Renders the README's pictures from the real program: starts a private Xvfb, opens zooming on
# the sample frames, waits for the first frame, then writes
#   docs/slider-parts.png  the slider with its labels and frame, at rest, 4x enlarged
#   docs/screenshot.png    the window while the thumb is held two notches up, stepping forward
# then builds examples/jog-in-a-layout against a scratch install of the build and writes
#   docs/jog-in-a-layout.png  the example's window while its thumb is held one notch up
# then installs the program into a scratch prefix, starts a window manager (openbox), runs the
# Exec line of the installed desktop entry as a menu does (no folder for %f), and writes
#   docs/chooser.png          the folder chooser it opens, with its frame
# Usage: tools/screenshot.sh [--no-drag] [BUILD_DIR]   (BUILD_DIR defaults to ./build)
# Needs Xvfb, xdotool, xwininfo and xprop (scripts/setup.sh), openbox, and a build with grab_screen and
# the sample frames.
set -euo pipefail

drag=1
build=build
for arg in "$@"; do
  case "$arg" in
    --no-drag) drag=0 ;;
    -h | --help) sed -n 2,10p "$0"; exit 0 ;;
    *) build=$arg ;;
  esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
program=$build/viewer/zooming
grab=$build/tools/screenshot/grab_screen
frames=$build/frames
for f in "$program" "$grab"; do
  [ -x "$f" ] || { echo "screenshot: $f is missing; build first" >&2; exit 1; }
done
command -v openbox >/dev/null || { echo "screenshot: openbox is missing (apt-get install openbox)" >&2; exit 1; }
for i in 1 2 3 4 5 6 7 8; do
  [ -f "$frames/$i.jpg" ] || { echo "screenshot: $frames/$i.jpg is missing; build first" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
viewer_pid=
example_pid=
chooser_pid=
wm_pid=
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null && wait "$viewer_pid" 2>/dev/null
  [ -n "$example_pid" ] && kill "$example_pid" 2>/dev/null && wait "$example_pid" 2>/dev/null
  [ -n "$chooser_pid" ] && kill "$chooser_pid" 2>/dev/null && wait "$chooser_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -noreset -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>"$work/xvfb.log" &
xvfb_pid=$!
exec {display_fd}>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "screenshot: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
# The pictures show Qt's own colours, whatever desktop scheme or style the user running this has.
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE GTK_THEME XDG_CURRENT_DESKTOP DESKTOP_SESSION
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

mkdir "$work/run"
cp "$frames"/[1-8].jpg "$work/run/"
program=$(cd "$(dirname "$program")" && pwd)/zooming
grab=$(cd "$(dirname "$grab")" && pwd)/grab_screen
(cd "$work/run" && exec "$program") &
viewer_pid=$!

# Wherever the window stands (it asks for 255,135, which not every desktop grants), read from
# the window itself; with no window manager no frame is drawn around the client area.
viewer_win=$(xdotool search --sync --onlyvisible --name '^Zooming$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$viewer_win")"  # X, Y, WIDTH, HEIGHT
win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
view=($((win_x + 96)) $((win_y + 16)) 500 340)
slider_thumb_x=$((win_x + 18 + 25))  # the thumb's centre, at rest
slider_thumb_y=$((win_y + 90 + 76))
# The view is empty until the first tick shows frame 1.
"$grab" --wait-varied 10 "${view[@]}" "$work/view.png"

mkdir -p docs
# The slider with its "+", "0" and "-" labels inside the outline rectangle at client 1,64.
"$grab" --scale 4 $((win_x + 1)) $((win_y + 64)) 89 193 docs/slider-parts.png

if ((drag)); then
  xdotool mousemove "$slider_thumb_x" "$slider_thumb_y" mousedown 1
  xdotool mousemove "$slider_thumb_x" $((win_y + 90 + 43))  # two notches up: a frame every 500 ms
  sleep 1.2
fi
"$grab" "$win_x" "$win_y" "$win_w" "$win_h" docs/screenshot.png
if ((drag)); then xdotool mouseup 1; fi

# "Fermer" holds the keyboard focus once the window has it; Enter presses it.
xdotool windowfocus --sync "$viewer_win" key Return
wait "$viewer_pid" && viewer_pid=

# The example, built as a developer would: against the installed packages, the library's
# own and the development one beside it.
for component in Library Development; do
  cmake --install "$build" --component "$component" --prefix "$work/prefix" >/dev/null
done
cmake -S examples/jog-in-a-layout -B "$work/example" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/example" -j4 >/dev/null
"$work/example/jog-in-a-layout" &
example_pid=$!
example_win=$(xdotool search --sync --onlyvisible --name '^Jog in a layout$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$example_win")"  # X, Y, WIDTH, HEIGHT
# The slider is the layout's first item, inside the style's 9-pixel margins; 50 wide, as tall
# as the window allows, with the thumb at rest on the middle of the track.
jog_x=$((X + 9 + 25)) jog_y=$((Y + HEIGHT / 2))
"$grab" --wait-varied 10 "$X" "$Y" "$WIDTH" "$HEIGHT" "$work/example.png"
if ((drag)); then
  xdotool mousemove "$jog_x" "$jog_y" mousedown 1
  xdotool mousemove "$jog_x" $((jog_y - 5))
  xdotool mousemove "$jog_x" $((jog_y - 30))  # one notch up: the label shows 4
  sleep 0.3
fi
"$grab" "$X" "$Y" "$WIDTH" "$HEIGHT" docs/jog-in-a-layout.png
if ((drag)); then xdotool mouseup 1; fi
kill "$example_pid" && wait "$example_pid" 2>/dev/null || true
example_pid=

# The chooser, as the menu entry opens it from an installed program, framed by a window manager.
cmake --install "$build" --component Runtime --prefix "$work/usr" >/dev/null
exec_line=$(sed -n 's/^Exec=//p' "$work/usr/share/applications/zooming.desktop")
read -ra entry <<<"${exec_line//%f/}"  # a menu gives no folder for %f
openbox >/dev/null 2>&1 &
wm_pid=$!
(cd "$HOME" && PATH="$work/usr/bin:$PATH" exec "${entry[@]}") &
chooser_pid=$!
chooser_win=$(xdotool search --sync --onlyvisible --name '^Choisir le dossier' | head -n1)
sleep 0.5  # the frame is drawn once the window manager has placed the window
# The client area, from xwininfo (xdotool's position of a framed window is off by the frame);
# then the frame around it from _NET_FRAME_EXTENTS: left, right, top, bottom.
info=$(xwininfo -id "$chooser_win")
cx=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
cy=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
cw=$(sed -n 's/^ *Width: *//p' <<<"$info")
ch=$(sed -n 's/^ *Height: *//p' <<<"$info")
read -r fl fr ft fb <<<"$(xprop -id "$chooser_win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
"$grab" $((cx - fl)) $((cy - ft)) $((cw + fl + fr)) $((ch + ft + fb)) docs/chooser.png
xdotool windowfocus --sync "$chooser_win" key Escape  # cancel: the program ends quietly
wait "$chooser_pid" && chooser_pid=
echo "screenshot: wrote docs/screenshot.png, docs/slider-parts.png, docs/jog-in-a-layout.png and docs/chooser.png"
