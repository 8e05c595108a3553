#!/usr/bin/env bash
# Large frames on the real X path: eight 5472 x 3648 (20 Mpx) progressive photo-like frames,
# the viewer left 4 s after its window appears, then jogged at the top notch (300 ms a step)
# up through the frames, down and up again. Two builds side by side in one run: "before"
# (REF_BUILD_DIR) and "after" (BUILD_DIR), alternating.
#
#   bench/x11/decode_ahead.sh [--runs R] [--frames DIR] [--cpus LIST] [--as BYTES]
#                             [--fail-threads-after N] [--faults] BUILD_DIR REF_BUILD_DIR
#
# BUILD_DIR must hold viewer/zooming, tools/make_zoom_frames and bench/x11/x11_frame_probe;
# REF_BUILD_DIR viewer/zooming. --frames DIR takes the frames from DIR (1.jpg .. 8.jpg) instead
# of making them. Needs Xvfb and xdotool on PATH; installs and builds nothing.
#
# x11_frame_probe spawns each viewer and reads its view's top-left pixels about every
# millisecond, naming the frame they show. The jog: press on the thumb, move to slider y 26
# (Position 6: the timer restarts at 300 ms, ticks due 300 k ms after the move); after the
# 7th tick, half a tick early, to slider y 126 (Position 0), after the 14th back up. Step k
# (k = 1..21) is the k-th change of frame after the move: 2..8, 7..1, 2..8; its lateness is
# when it showed minus its due time. Then the close button is pressed and the time to the
# program's end taken. A second launch presses the close button as soon as the window shows,
# while the frames are still being decoded, and takes the time to the end.
# Reported per build: lateness of the first pass (steps 1-7) and of the later ones (8-21),
# peak memory (VmHWM) of the run and the resident memory before the close (VmRSS), the time from the spawn to every frame decoded (after: the
# last moment a worker thread ran; before, which decodes in the ticks: when frame 8 first
# showed) and the times to close; also the time from the spawn to the window (its thumb drawn)
# and to the first picture, and the close while jogging: a third launch, jogged at the top notch
# once frame 1 shows, released after 3 ticks and closed at once; the time from the release to
# the program's end.
#
# The machine the viewers run on: --cpus LIST runs them under taskset -c LIST (the X server and
# the probe stay off those CPUs if LIST leaves them room), --as BYTES under prlimit --as=BYTES,
# --fail-threads-after N with tests/e2e's zooming_fail_threads preloaded, so that thread creation
# fails once N threads exist. Error boxes are dismissed as they open and counted.
# --faults measures what such a machine does to the frames instead: each launch is left 10 s to
# decode, then jogged at the top notch for 9 ticks (through every frame), and the frames that
# showed (of eight) and the boxes that opened are reported.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/x11/lib.sh
source "$here/lib.sh"

usage() {
  echo "usage: $0 [--runs R] [--frames DIR] [--cpus LIST] [--as BYTES] [--fail-threads-after N] [--faults] BUILD_DIR REF_BUILD_DIR" >&2
  exit 2
}
runs=3
frames_in=""
dirs=()
cpus=""
address_space=""
fail_threads=""
faults=0
while (($#)); do
  case "$1" in
    --runs) [[ $# -ge 2 && "$2" =~ ^[1-9][0-9]*$ ]] || usage; runs=$2; shift ;;
    --frames) [[ $# -ge 2 ]] || usage; frames_in=$2; shift ;;
    --cpus) [[ $# -ge 2 && "$2" =~ ^[0-9,-]+$ ]] || usage; cpus=$2; shift ;;
    --as) [[ $# -ge 2 && "$2" =~ ^[1-9][0-9]*$ ]] || usage; address_space=$2; shift ;;
    --fail-threads-after) [[ $# -ge 2 && "$2" =~ ^[0-9]+$ ]] || usage; fail_threads=$2; shift ;;
    --faults) faults=1 ;;
    -*) usage ;;
    *) dirs+=("$1") ;;
  esac
  shift
done
((${#dirs[@]} == 2)) || usage
build_dir=$(cd "${dirs[0]}" && pwd)
ref_dir=$(cd "${dirs[1]}" && pwd)
after=$build_dir/viewer/zooming
before=$ref_dir/viewer/zooming
probe=$build_dir/bench/x11/x11_frame_probe
make_frames=$build_dir/tools/make_zoom_frames
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
done
for bin in "$after" "$before" "$probe" "$make_frames"; do
  [[ -x "$bin" ]] || { echo "$0: $bin is not built" >&2; exit 2; }
done
# What each viewer is started under; every one of these execs, so the probe watches the viewer.
wrap=()
[[ -n "$cpus" ]] && wrap+=(taskset -c "$cpus")
[[ -n "$address_space" ]] && wrap+=(prlimit --as="$address_space")
if [[ -n "$fail_threads" ]]; then
  shim=$build_dir/tests/e2e/libzooming_fail_threads.so
  [[ -f "$shim" ]] || { echo "$0: $shim is not built" >&2; exit 2; }
  wrap+=(env FAIL_THREADS_AFTER="$fail_threads" LD_PRELOAD="$shim")
fi
# The X server and the probe keep off the viewers' CPUs where there are others.
others=""
if [[ -n "$cpus" ]]; then
  others=$(python3 -c 'import os, sys
cpus = set()
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    cpus.update(range(int(a), int(b or a) + 1))
rest = sorted(os.sched_getaffinity(0) - cpus)
print(",".join(map(str, rest)))' "$cpus")
fi
off() { if [[ -n "$others" ]]; then taskset -c "$others" "$@"; else "$@"; fi; }

# --- everything started here is stopped on the way out -------------------------------------
tmp=$(mktemp -d)
pids=()
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- frames and display ---------------------------------------------------------------------
if [[ -n "$frames_in" ]]; then
  frames=$(cd "$frames_in" && pwd)
else
  frames=$tmp/frames
  echo "making eight 5472 x 3648 progressive frames..." >&2
  "$make_frames" "$frames" --width 5472 --height 3648 --progressive --photo --quality 85 >/dev/null
fi
echo "frames: $(du -sh "$frames" | cut -f1) in $(find "$frames" -name '*.jpg' | wc -l) files" >&2

export XDG_RUNTIME_DIR=$tmp/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
off Xvfb -displayfd 3 -noreset -br -nolisten tcp -screen 0 1024x768x24 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
for ((i = 0; i < 500; i++)); do
  [[ "$(cat "$tmp/display")" =~ ^[0-9]+$ ]] && break
  kill -0 "${pids[0]}" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; exit 1; }
  sleep 0.01
done
export DISPLAY=:$(tr -d '\n' <"$tmp/display")
xdotool mousemove 0 0

# Screen places: the client area at 255,135 (no window manager).
view=(351 151)                  # the view's top-left, client 96,16
thumb_region=(282 281 32 40)    # the thumb at slider 9,56, the slider at client 18,90
thumb_x=298 thumb_y=301         # on the thumb
up_y=251 down_y=351             # slider y 26 (Position 6) and y 126 (Position 0)
close_x=300 close_y=435         # the close button, client 8,288, 75 x 25
tick_ms=300

# Starts a viewer through the probe; its lines go to $tmp/probe.out. Sets probe_pid, app_pid,
# start_us and ready_us.
launch() {
  local out=$tmp/probe.out i
  : >"$out"
  (cd "$frames" && exec taskset -c "${others:-0-1023}" "$probe" --frames "$frames" --view "${view[@]}" \
     --ready "${thumb_region[@]}" --log "$tmp/app.log" --timeout 60000 -- "${wrap[@]}" "$1") >"$out" &
  probe_pid=$!
  pids+=("$probe_pid")
  ready_us=""
  for ((i = 0; i < 3000; i++)); do
    ready_us=$(awk '$1 == "ready" {print $2}' "$out")
    [[ -n "$ready_us" ]] && break
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.005
  done
  if [[ -z "$ready_us" ]]; then
    # A fault may keep the window from ever showing: that is what --faults reports.
    ((faults)) && { read -r _ app_pid start_us < <(awk '$1 == "start"' "$out"); return 1; }
    echo "$0: $1 showed no window" >&2; cat "$out" "$tmp/app.log" >&2; exit 1
  fi
  read -r _ app_pid start_us < <(awk '$1 == "start"' "$out")
  pids+=("$app_pid")
}
# Presses the close button and waits for the probe to see the program end; sets close_ms, from
# just before the button's release is sent (so it includes starting xdotool, a few ms).
close_window() {
  local click_us exit_us i
  xdotool mousemove "$close_x" "$close_y" mousedown 1
  click_us=$(now_us)
  xdotool mouseup 1
  for ((i = 0; i < 1000; i++)); do
    exit_us=$(awk '$1 == "exit" {print $2}' "$tmp/probe.out")
    [[ -n "$exit_us" ]] && break
    sleep 0.005
  done
  if [[ -z "$exit_us" ]]; then
    echo "warning: the program did not end within 5 s of the close" >&2
    close_ms=5000
    stop_pid "$app_pid"
  else
    close_ms=$(awk -v a="$exit_us" -v b="$click_us" 'BEGIN {printf "%.1f", (a - b) / 1000}')
  fi
  wait "$probe_pid" 2>/dev/null || true
}

# Dismisses every error box (a window titled as the program, but for its 600-pixel-wide main
# window) as it opens, until killed; one line per box opened in $tmp/boxes.
watch_boxes() {
  local id width seen=" "
  : >"$tmp/boxes"
  while :; do
    for id in $(xdotool search --onlyvisible --name '^Zooming$' 2>/dev/null); do
      width=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | awk -F= '$1 == "WIDTH" {print $2}')
      [[ -z "$width" || "$width" == 600 ]] && continue
      [[ "$seen" == *" $id "* ]] || { seen+="$id "; echo "$id" >>"$tmp/boxes"; }
      xdotool windowfocus --sync "$id" key Return 2>/dev/null || true
    done
    sleep 0.05
  done
}
start_watch() { watch_boxes & watch_pid=$!; pids+=("$watch_pid"); }
stop_watch() { stop_pid "$watch_pid"; wait "$watch_pid" 2>/dev/null || true; }

results=$tmp/results  # lines: build run metric value
: >"$results"
record() { echo "$1 $2 $3 $4" >>"$results"; }

measure() {  # build-name binary run
  local name=$1 bin=$2 run=$3 move_us j y
  start_watch
  launch "$bin"
  sleep_until_us $((ready_us + 4000000))
  xdotool mousemove "$thumb_x" "$thumb_y" mousedown 1 mousemove "$thumb_x" "$up_y"
  move_us=$(now_us)
  for j in 1 2; do
    sleep_until_us $((move_us + (7 * j * tick_ms + tick_ms / 2) * 1000))
    if ((j == 1)); then y=$down_y; else y=$up_y; fi
    xdotool mousemove "$thumb_x" "$y"
  done
  sleep_until_us $((move_us + (21 * tick_ms + tick_ms / 2) * 1000))
  xdotool mouseup 1
  sleep 0.3
  close_window
  record "$name" "$run" close_idle_ms "$close_ms"
  # the steps: the k-th change of frame after the move, to the frame it should show
  awk -v move="$move_us" -v tick="$tick_ms" -v start="$start_us" -v name="$name" -v run="$run" '
    $1 == "frame" { f[++n] = $2; t[n] = $3 }
    $1 == "cpu" { cpu = $2 } $1 == "hwm" { hwm = $2 } $1 == "rss" { rss = $2 }
    END {
      k = 0; want = 1; dir = 1; i = 1
      while (i <= n && t[i] < move) i++
      for (k = 1; k <= 21; k++) {
        want += dir; if (k == 7 || k == 14) dir = -dir
        while (i <= n && f[i] != want) i++
        if (i > n) { printf "%s %s step%d_ms missing\n", name, run, k; continue }
        printf "%s %s step%d_ms %.1f\n", name, run, k, (t[i] - move) / 1000 - k * tick
        if (k == 7) eight = t[i]
      }
      for (j = 1; j <= n; j++) if (f[j] == 1) { printf "%s %s first_ms %.0f\n", name, run, (t[j] - start) / 1000; break }
      printf "%s %s hwm_mib %.1f\n", name, run, hwm / 1024
      printf "%s %s rss_end_mib %.1f\n", name, run, rss / 1024
      decoded = (cpu > 0) ? cpu : eight
      printf "%s %s decoded_ms %.0f\n", name, run, (decoded - start) / 1000
    }' "$tmp/probe.out" >>"$results"
  record "$name" "$run" window_ms $(((ready_us - start_us) / 1000))
  : >"$tmp/app.log"

  # closed while jogging, as soon as the release is sent
  launch "$bin"
  for ((j = 0; j < 6000; j++)); do
    awk '$1 == "frame" && $2 == 1 {found = 1} END {exit !found}' "$tmp/probe.out" && break
    sleep 0.005
  done
  xdotool mousemove "$thumb_x" "$thumb_y" mousedown 1 mousemove "$thumb_x" "$up_y"
  sleep $(awk -v t="$tick_ms" 'BEGIN {printf "%.3f", 3.5 * t / 1000}')
  xdotool mouseup 1
  close_window
  record "$name" "$run" close_jog_ms "$close_ms"

  # closed while the frames are being decoded
  launch "$bin"
  close_window
  record "$name" "$run" close_busy_ms "$close_ms"
  local busy
  busy=$(awk -v r="$ready_us" '$1 == "cpu" {print ($2 > r) ? "yes" : "no"}' "$tmp/probe.out")
  record "$name" "$run" workers_ran_after_window "$busy"
  stop_watch
  record "$name" "$run" boxes "$(wc -l <"$tmp/boxes")"
}

faults() {  # build-name binary run
  local name=$1 bin=$2 run=$3 move_us
  start_watch
  if ! launch "$bin"; then
    stop_pid "$app_pid"
    wait "$probe_pid" 2>/dev/null || true
    stop_watch
    record "$name" "$run" frames_shown 0
    record "$name" "$run" boxes "$(wc -l <"$tmp/boxes")"
    record "$name" "$run" no_window 1
    return
  fi
  sleep_until_us $((ready_us + 10000000))
  xdotool mousemove "$thumb_x" "$thumb_y" mousedown 1 mousemove "$thumb_x" "$up_y"
  move_us=$(now_us)
  sleep_until_us $((move_us + (9 * tick_ms + tick_ms / 2) * 1000))
  xdotool mouseup 1
  sleep 0.5
  close_window
  stop_watch
  record "$name" "$run" frames_shown "$(awk '$1 == "frame" && $2 > 0 {print $2}' "$tmp/probe.out" | sort -u | wc -l)"
  record "$name" "$run" boxes "$(wc -l <"$tmp/boxes")"
  record "$name" "$run" window_ms $(((ready_us - start_us) / 1000))
  : >"$tmp/app.log"
}
((faults)) && measure() { faults "$@"; }

for ((run = 1; run <= runs; run++)); do
  if ((run % 2)); then
    measure before "$before" "$run"; measure after "$after" "$run"
  else
    measure after "$after" "$run"; measure before "$before" "$run"
  fi
  echo "run $run/$runs done" >&2
done

echo "per run: build run metric value" >&2
sed 's/^/  /' "$results" >&2
awk -v runs="$runs" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  $4 == "missing" { missing[$1]++; next }
  $3 == "no_window" { nowin[$1]++; next }
  $3 ~ /^step/ {
    k = substr($3, 5) + 0; pass = (k <= 7) ? "first" : "later"
    key = $1 SUBSEP pass
    if (!(key in max) || $4 > max[key]) max[key] = $4
    if (!(key in min) || $4 < min[key]) min[key] = $4
    c = ++cnt[key]; v[key, c] = $4
    next
  }
  $3 ~ /_ms$|_mib$|^boxes$|^frames_shown$/ { key = $1 SUBSEP $3; c = ++cnt[key]; v[key, c] = $4; next }
  END {
    printf "%d run(s); 21 steps a run; lateness = shown - due, in ms\n", runs
    printf "%-34s %-26s %-26s\n", "metric", "before", "after"
    for (p = 1; p <= 2; p++) {
      pass = (p == 1) ? "first" : "later"
      if (!cnt["after" SUBSEP pass] && !cnt["before" SUBSEP pass]) continue
      for (b = 1; b <= 2; b++) {
        name = (b == 1) ? "before" : "after"; key = name SUBSEP pass
        n = cnt[key]; for (i = 1; i <= n; i++) a[i] = v[key, i]
        cell[b] = sprintf("%.1f / %.1f / %.1f", min[key], median(a, n), max[key])
      }
      printf "%-34s %-26s %-26s\n", pass " pass min/median/max", cell[1], cell[2]
    }
    split("window_ms first_ms hwm_mib rss_end_mib decoded_ms close_idle_ms close_busy_ms close_jog_ms boxes frames_shown", metrics, " ")
    label["hwm_mib"] = "peak memory MiB"; label["decoded_ms"] = "spawn to every frame decoded ms"
    label["rss_end_mib"] = "memory at the end MiB"
    label["close_idle_ms"] = "close after the jog ms"; label["close_busy_ms"] = "close while decoding ms"
    label["window_ms"] = "spawn to window ms"; label["first_ms"] = "spawn to first picture ms"
    label["close_jog_ms"] = "release and close while jogging ms"; label["boxes"] = "error boxes opened"
    label["frames_shown"] = "frames shown (of 8)"
    for (m = 1; m <= 10; m++) {
      if (!cnt["after" SUBSEP metrics[m]] && !cnt["before" SUBSEP metrics[m]]) continue
      for (b = 1; b <= 2; b++) {
        name = (b == 1) ? "before" : "after"; key = name SUBSEP metrics[m]
        n = cnt[key]; lo = hi = v[key, 1]
        for (i = 1; i <= n; i++) { a[i] = v[key, i]; if (a[i] < lo) lo = a[i]; if (a[i] > hi) hi = a[i] }
        cell[b] = sprintf("%.1f / %.1f / %.1f", lo, median(a, n), hi)
      }
      printf "%-34s %-26s %-26s\n", label[metrics[m]] " min/med/max", cell[1], cell[2]
    }
    for (name in missing) printf "warning: %s: %d steps never showed\n", name, missing[name]
    for (b = 1; b <= 2; b++) { name = (b == 1) ? "before" : "after"; if (nowin[name]) printf "%s: no window in %d of %d launches\n", name, nowin[name], runs }
    if (cnt["after" SUBSEP "first"]) {
      verdict = (max["after" SUBSEP "first"] <= 25) ? "PASS" : "FAIL"
      printf "target: every first-pass step of after within 25 ms: %s\n", verdict
    }
  }' "$results"
