#!/usr/bin/env bash
# A frame padded to 2 GB: the eight sample frames, frame 3 followed by 2 GB of zeros (a sparse
# file, it takes no room on disk). Two builds of the viewer side by side in one run, under Xvfb:
# the time from spawn until the process's first window is on screen (the main window, or the
# error box that comes before it), and the peak memory (VmHWM) 300 ms after that.
#
#   bench/padded_frame.sh [--runs R] BEFORE_BUILD_DIR AFTER_BUILD_DIR
#
# Each build dir holds viewer/zooming; AFTER_BUILD_DIR also tools/make_zoom_frames. Needs Xvfb
# and xdotool; builds nothing. Runs alternate between the two builds; min/median/max are given.
set -euo pipefail

runs=3
if [[ "${1:-}" == "--runs" ]]; then
  [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [--runs R] BEFORE AFTER" >&2; exit 2; }
  runs=$2
  shift 2
fi
[[ $# -eq 2 ]] || { echo "usage: $0 [--runs R] BEFORE_BUILD_DIR AFTER_BUILD_DIR" >&2; exit 2; }
before=$(cd "$1" && pwd)/viewer/zooming
after=$(cd "$2" && pwd)/viewer/zooming
make_frames=$(cd "$2" && pwd)/tools/make_zoom_frames
for f in "$before" "$after" "$make_frames"; do [[ -x "$f" ]] || { echo "$0: $f missing" >&2; exit 1; }; done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$make_frames" "$work" >/dev/null
truncate -s $((2 << 30)) "$work/3.jpg"

display=90
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -noreset -br >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

now_us() { echo $(($(date +%s%N) / 1000)); }

# One start: prints "MILLISECONDS_TO_WINDOW PEAK_KIB".
measure() {
  local program=$1 t0 t1
  cd "$work"
  t0=$(now_us)
  "$program" >/dev/null 2>&1 &
  app_pid=$!
  until [[ -n "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null)" ]]; do
    kill -0 "$app_pid" 2>/dev/null || { echo "$0: $program ended before a window showed" >&2; exit 1; }
    sleep 0.001
  done
  t1=$(now_us)
  sleep 0.3
  local peak
  peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$app_pid/status")
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  echo "$(((t1 - t0) / 1000)) $peak"
}

declare -a before_ms before_kib after_ms after_kib
for ((i = 0; i < runs; i++)); do
  read -r ms kib < <(measure "$before"); before_ms+=("$ms"); before_kib+=("$kib")
  read -r ms kib < <(measure "$after"); after_ms+=("$ms"); after_kib+=("$kib")
done

stats() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {printf "%s/%s/%s", v[1], v[int((NR + 1) / 2)], v[NR]}'; }
echo "frame 3 padded to 2 GB (sparse), $runs runs each, min/median/max"
printf '%-8s %28s %28s\n' "" "time to first window (ms)" "peak memory (MiB)"
for side in before after; do
  declare -n ms_ref="${side}_ms" kib_ref="${side}_kib"
  mib=()
  for k in "${kib_ref[@]}"; do mib+=($((k / 1024))); done
  printf '%-8s %28s %28s\n' "$side" "$(stats "${ms_ref[@]}")" "$(stats "${mib[@]}")"
done
