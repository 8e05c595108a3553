#!/usr/bin/env bash
# Soak: runs the viewer under a private Xvfb and jogs it back and forth with xdotool for a
# while, sampling its resident memory; after the warm-up the memory must stay flat within
# 1 MiB. Not part of CI (it takes minutes).
# Usage: bench/soak.sh [SECONDS (600)] [BUILD_DIR (build)]
set -euo pipefail

duration=${1:-600}
build=${2:-build}
warmup=60
limit_kib=1024

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
program=$(cd "$build/viewer" && pwd)/zooming
frames=$(cd "$build/frames" && pwd)
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "soak: needs Xvfb and xdotool" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid= viewer_pid=
cleanup() {
  xdotool mouseup 1 2>/dev/null || true
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null && wait "$viewer_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -noreset -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
cp "$frames"/[1-8].jpg "$work/"
(cd "$work" && exec "$program") &
viewer_pid=$!
xdotool search --sync --onlyvisible --name '^Zooming$' >/dev/null

# Screen places: the client area sits at 255,135 with no window manager; the slider at 18,90.
x=$((255 + 18 + 25))
centre=$((135 + 90 + 76)) top=$((135 + 90 + 26)) bottom=$((135 + 90 + 126))

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$viewer_pid/status"; }

start=$SECONDS
samples=()
next_sample=$warmup
cycles=0
while ((SECONDS - start < duration)); do
  # Forward to the last frame at the fastest speed, back to the first, then let go.
  xdotool mousemove "$x" "$centre" mousedown 1 mousemove "$x" "$top"
  sleep 2.6
  xdotool mousemove "$x" "$bottom"
  sleep 2.6
  xdotool mouseup 1
  sleep 0.4
  cycles=$((cycles + 1))
  kill -0 "$viewer_pid" 2>/dev/null || { echo "soak: the viewer died" >&2; exit 1; }
  if ((SECONDS - start >= next_sample)); then
    samples+=("$(rss)")
    next_sample=$((next_sample + 10))
  fi
done

((${#samples[@]} >= 2)) || { echo "soak: run longer than the warm-up ($warmup s)" >&2; exit 1; }
min=${samples[0]} max=${samples[0]}
for s in "${samples[@]}"; do ((s < min)) && min=$s; ((s > max)) && max=$s; done
peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$viewer_pid/status")
spread=$((max - min))
echo "soak: ${duration} s, ${cycles} jog cycles, ${#samples[@]} samples after ${warmup} s warm-up"
echo "soak: resident memory first ${samples[0]} KiB, last ${samples[-1]} KiB, min ${min} KiB, max ${max} KiB, spread ${spread} KiB, peak ${peak} KiB"
if ((spread > limit_kib)); then
  echo "soak: FAIL: resident memory moved by more than ${limit_kib} KiB after the warm-up"
  exit 1
fi
echo "soak: PASS: flat within ${limit_kib} KiB"
