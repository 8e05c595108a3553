#!/usr/bin/env bash
# The whole display path under Xvfb: zooming beside a bare Qt reference window (x11_reference)
# over the same eight generated 500 x 340 frames, from the processes' own CPU accounting.
#
#   bench/x11/measure.sh [--quick] [--runs R] [--bench-bin DIR] [BUILD_DIR]
#
# BUILD_DIR (default build/) must hold a built tree: viewer/zooming, tools/make_zoom_frames and,
# unless --bench-bin says elsewhere, bench/x11/x11_reference and bench/x11/x11_start_probe.
# Needs Xvfb and xdotool on PATH; installs and builds nothing.
#
# Per run, in this order:
#  reference, changing  x11_reference shows the next frame (bouncing 1..8..1) every 300 ms.
#                       Start: spawn until its view shows a picture. CPU per tick: after a
#                       settle of more than one pass over the frames, over a window of K ticks.
#  reference, same      x11_reference --same: every 300 ms tick re-shows frame 1, no repaint.
#  reference, jogged    x11_reference --thumb, jogged as zooming is below: a 32 x 40 block where
#                       zooming's thumb stands follows the pointer; only its moves are reported,
#                       to show what a bare Qt window pays for the same pointer input.
#  zooming              Start: spawn until its slider's thumb is drawn. Then it is jogged by
#                       xdotool: press on the thumb, move to slider y 26 (Position 6, one step
#                       per 300 ms towards frame 8) for 7 ticks, to slider y 126 (Position 0) for
#                       7 ticks, and so on; every move falls half a tick after the 7th tick of its
#                       leg, so that every tick changes the frame. The first round trip (every
#                       frame shown once) is left out. After it, the CPU is read 60 ms before and
#                       60 ms after every move: the windows between moves hold the ticks and
#                       nothing else (7 each), the 120 ms around a move hold the move and the
#                       thumb's repaint and no tick. Then the thumb is released and, after a
#                       settle, the idle 300 ms ticks (same frame) are measured.
#                       The frame-changing tick is judged twice: between moves, against the
#                       reference's ticks, which have no input either; and with one move per 7
#                       ticks counted in, against the reference's tick plus a seventh of its own
#                       jogged move.
# CPU is the sum of field 1 (ns on CPU) of /proc/PID/task/*/schedstat, the client process only
# (the X server's work for the blits and for xdotool is not counted). Ticks in a window are its
# length / 300 ms. Peak memory is VmHWM from /proc/PID/status at the end of each process.
# Start and tick ratios are taken per run against the reference of the same run; the table
# gives min/median/max over the runs and judges the median.
set -euo pipefail

usage() {
  echo "usage: $0 [--quick] [--runs R] [--bench-bin DIR] [BUILD_DIR]" >&2
  exit 2
}

quick=0
runs=5
bench_bin=""
build_dir=""
while (($#)); do
  case "$1" in
    --quick) quick=1 ;;
    --runs) [[ $# -ge 2 && "$2" =~ ^[1-9][0-9]*$ ]] || usage; runs=$2; shift ;;
    --bench-bin) [[ $# -ge 2 ]] || usage; bench_bin=$2; shift ;;
    -h|--help) usage ;;
    -*) usage ;;
    *) [[ -z "$build_dir" ]] || usage; build_dir=$1 ;;
  esac
  shift
done
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/x11/lib.sh
source "$here/lib.sh"
build_dir=${build_dir:-$here/../../build}
build_dir=$(cd "$build_dir" && pwd)
bench_bin=${bench_bin:-$build_dir/bench/x11}

if ((quick)); then
  runs=1
  round_trips=1     # frame-changing window: 14 ticks
  settle_ref_ms=2700
  same_ms=1500      # same-frame window: 5 ticks
else
  round_trips=2     # 28 ticks
  settle_ref_ms=2700
  same_ms=3000      # 10 ticks
fi
tick_ms=300

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
done
zooming=$build_dir/viewer/zooming
make_frames=$build_dir/tools/make_zoom_frames
reference=$bench_bin/x11_reference
probe=$bench_bin/x11_start_probe
for bin in "$zooming" "$make_frames" "$reference" "$probe"; do
  [[ -x "$bin" ]] || { echo "$0: $bin is not built" >&2; exit 2; }
done

# --- everything started here is stopped on the way out -------------------------------------
tmp=$(mktemp -d)
pids=()
forget() {  # a process that has ended leaves the list, so that its number is never reused on us
  local keep=() p
  for p in "${pids[@]}"; do [[ "$p" == "$1" ]] || keep+=("$p"); done
  pids=("${keep[@]}")
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cpu_ns() { awk '{s += $1} END {printf "%d\n", s}' /proc/"$1"/task/*/schedstat; }
hwm_kb() { awk '/^VmHWM:/ {print $2}' /proc/"$1"/status; }

# --- frames and display ---------------------------------------------------------------------
frames=$tmp/frames
"$make_frames" "$frames" --quality 85 >/dev/null

export XDG_RUNTIME_DIR=$tmp/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

# Pinned, the X server and the measured program do not trade places with each other or with
# other work between runs, which steadies the figures. They take their cores from those this
# script may use (taskset -c 4,5 bench/x11/measure.sh): of three or more, the second and the
# third, leaving the first to the script and to xdotool; of two, one each.
pin_server=() pin_client=()
if command -v taskset >/dev/null; then
  mapfile -t cpus < <(allowed_cpus)
  if ((${#cpus[@]} >= 3)); then
    pin_server=(taskset -c "${cpus[1]}") pin_client=(taskset -c "${cpus[2]}")
  elif ((${#cpus[@]} == 2)); then
    pin_server=(taskset -c "${cpus[0]}") pin_client=(taskset -c "${cpus[1]}")
  fi
fi
"${pin_server[@]}" Xvfb -displayfd 3 -noreset -br -nolisten tcp -screen 0 1024x768x24 \
  3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
for ((i = 0; i < 500; i++)); do
  [[ "$(cat "$tmp/display")" =~ ^[0-9]+$ ]] && break  # written in one piece
  kill -0 "${pids[0]}" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; exit 1; }
  sleep 0.01
done
display=$(tr -d '\n' <"$tmp/display")
[[ -n "$display" ]] || { echo "$0: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=:$display
xdotool mousemove 0 0  # the server answers

# Screen places: the client area sits at 255,135 (no window manager).
view_region=(351 151 500 340)   # the view at client 96,16
thumb_region=(282 281 32 40)    # the thumb at slider 9,56, the slider at client 18,90
thumb_x=298 thumb_y=301         # slider 25,76: on the thumb
up_y=251 down_y=351             # slider y 26 (Position 6) and y 126 (Position 0)

# Starts "$@" in the frames folder through the probe; sets app_pid and start_ms.
launch() {
  local out=$tmp/probe.out i
  : >"$out"
  (cd "$frames" && exec "${pin_client[@]}" "$probe" --log "$tmp/app.log" --timeout 10000 "$@") >"$out" &
  probe_pid=$!
  pids+=("$probe_pid")
  for ((i = 0; i < 1100; i++)); do
    read -r app_pid start_ms <"$out" && [[ -n "$start_ms" ]] && break  # one write
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.01
  done
  app_pid="" start_ms=""
  read -r app_pid start_ms <"$out" || true
  [[ -n "$start_ms" ]] || { echo "$0: no start for $*" >&2; cat "$tmp/app.log" >&2; exit 1; }
  pids+=("$app_pid")
}
# Stops the program started last and its probe, and waits until its window is gone.
finish() {
  stop_pid "$app_pid"
  wait "$probe_pid" 2>/dev/null || true
  forget "$app_pid"
  forget "$probe_pid"
  sleep 0.1
}

# Jogs the program started last from its thumb on the viewer's schedule and sets jog_tick_us
# (CPU per tick between moves), jog_move_us (per move) and jog_with_moves_us (per tick, with one
# move per 7 ticks counted in). The button stays down at the end.
jog() {
  local t0 j move_us a c=0 y late_ms tick_ns=0 move_ns=0 margin_us=60000 moves=$((2 * round_trips))
  # Every move is its own xdotool call at its deadline, the button held between them: a single
  # chain would drift from the script's clock by the time each of its moves takes.
  xdotool mousemove "$thumb_x" "$thumb_y" mousedown 1 mousemove "$thumb_x" "$up_y"
  t0=$(now_us)  # the timer restarts here: ticks at t0 + 300 k ms
  # Moves at t0 + 150 + 2100 j ms, j = 1, 2, ...; moves 1 and 2 end the first round trip. The
  # legs after moves 2 .. moves + 2 and the moves 3 .. moves + 2 are measured.
  for ((j = 1; j <= moves + 3; j++)); do
    move_us=$((t0 + 150000 + 2100000 * j))
    sleep_until_us $((move_us - margin_us))
    a=$(cpu_ns "$app_pid")
    if ((j > 2)); then tick_ns=$((tick_ns + a - c)); fi  # the leg that ends here
    ((j <= moves + 2)) || break
    if ((j % 2)); then y=$down_y; else y=$up_y; fi
    xdotool mousemove "$thumb_x" "$y" || { echo "$0: xdotool failed" >&2; exit 1; }
    sleep_until_us $((move_us + margin_us))
    c=$(cpu_ns "$app_pid")
    if ((j > 2)); then move_ns=$((move_ns + c - a)); fi
    late_ms=$((($(now_us) - move_us - margin_us) / 1000))
    ((late_ms < 40)) || echo "warning: run $run: the reading after move $j came $late_ms ms late" >&2
  done
  # Every leg holds 7 ticks, and the jog needs one move per leg.
  jog_tick_us=$(awk -v d=$tick_ns -v n=$((7 * (moves + 1))) 'BEGIN {printf "%.1f", d / 1000 / n}')
  jog_move_us=$(awk -v d=$move_ns -v n=$moves 'BEGIN {printf "%.1f", d / 1000 / n}')
  jog_with_moves_us=$(awk -v t=$tick_ns -v m=$move_ns -v l=$((moves + 1)) -v n=$moves \
    'BEGIN {printf "%.1f", (t / l + m / n) / 7 / 1000}')
}

results=$tmp/results  # lines: run metric value
: >"$results"
record() { echo "$1 $2 $3" >>"$results"; }

for ((run = 1; run <= runs; run++)); do
  # reference: a new frame every tick
  launch --region "${view_region[@]}" -- "$reference"
  record "$run" ref_start_ms "$start_ms"
  t0=$(now_us)
  sleep_until_us $((t0 + settle_ref_ms * 1000))
  ticks=$((14 * round_trips))
  a=$(cpu_ns "$app_pid"); ta=$(now_us)
  sleep_until_us $((ta + ticks * tick_ms * 1000))
  b=$(cpu_ns "$app_pid"); tb=$(now_us)
  record "$run" ref_change_us "$(awk -v d=$((b - a)) -v e=$((tb - ta)) -v t=$tick_ms \
    'BEGIN {printf "%.1f", d / 1000 / int(e / 1000 / t + 0.5)}')"
  record "$run" ref_hwm_kb "$(hwm_kb "$app_pid")"
  finish

  # reference: the same frame every tick
  launch --region "${view_region[@]}" -- "$reference" --same
  t0=$(now_us)
  sleep_until_us $((t0 + 1000000))
  a=$(cpu_ns "$app_pid"); ta=$(now_us)
  sleep_until_us $((ta + same_ms * 1000))
  b=$(cpu_ns "$app_pid"); tb=$(now_us)
  record "$run" ref_same_us "$(awk -v d=$((b - a)) -v e=$((tb - ta)) -v t=$tick_ms \
    'BEGIN {printf "%.1f", d / 1000 / int(e / 1000 / t + 0.5)}')"
  finish

  # reference with a thumb jogged as zooming's is: what the moves cost a bare Qt window
  launch --region "${view_region[@]}" -- "$reference" --thumb
  sleep 0.3
  jog
  xdotool mouseup 1
  record "$run" ref_move_us "$jog_move_us"
  finish

  # zooming
  launch --region "${thumb_region[@]}" -- "$zooming"
  record "$run" z_start_ms "$start_ms"
  sleep 0.3
  jog
  xdotool mouseup 1
  record "$run" z_change_us "$jog_tick_us"
  record "$run" z_move_us "$jog_move_us"
  record "$run" z_with_moves_us "$jog_with_moves_us"
  # released: the thumb springs back, the timer keeps its 300 ms
  sleep 0.5
  a=$(cpu_ns "$app_pid"); ta=$(now_us)
  sleep_until_us $((ta + same_ms * 1000))
  b=$(cpu_ns "$app_pid"); tb=$(now_us)
  record "$run" z_same_us "$(awk -v d=$((b - a)) -v e=$((tb - ta)) -v t=$tick_ms \
    'BEGIN {printf "%.1f", d / 1000 / int(e / 1000 / t + 0.5)}')"
  record "$run" z_hwm_kb "$(hwm_kb "$app_pid")"
  # an error box would make every figure of this run meaningless: say so
  windows=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l || true)
  if ((windows != 1)); then
    echo "warning: run $run: zooming shows $windows windows (an error box?):" >&2
    for w in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
      echo "  $(xdotool getwindowname "$w")" >&2
    done
    sed 's/^/  log: /' "$tmp/app.log" >&2
  fi
  : >"$tmp/app.log"
  finish
  echo "run $run/$runs done" >&2
done

# --- table ----------------------------------------------------------------------------------
echo "per run: run metric value" >&2
sed 's/^/  /' "$results" >&2
awk -v runs="$runs" '
  { v[$2, $1] = $3 }
  function stats(name, arr,   n, i, j, t, a) {
    n = 0
    for (i = 1; i <= runs; i++) a[++n] = arr[i]
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    smin = a[1]; smax = a[n]
    smed = (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function row(metric, ref, z, ratio, fmt, rfmt, target, limit, unit,   s1, s2, s3, verdict) {
    stats("", ref); s1 = sprintf(fmt "/" fmt "/" fmt, smin, smed, smax)
    stats("", z);   s2 = sprintf(fmt "/" fmt "/" fmt, smin, smed, smax)
    stats("", ratio); s3 = sprintf(rfmt "/" rfmt "/" rfmt, smin, smed, smax)
    verdict = (smed <= limit) ? "PASS" : "FAIL"
    printf "%-26s %-22s %-22s %-22s %-14s %s\n", metric, s1, s2, s3, target, verdict
  }
  END {
    for (i = 1; i <= runs; i++) {
      rc[i] = v["ref_change_us", i]; zc[i] = v["z_change_us", i]; cr[i] = zc[i] / rc[i]
      zs[i] = v["z_same_us", i]; sr[i] = zs[i] / rc[i]; rs[i] = v["ref_same_us", i]
      rst[i] = v["ref_start_ms", i]; zst[i] = v["z_start_ms", i]; str[i] = zst[i] / rst[i]
      rh[i] = v["ref_hwm_kb", i] / 1024; zh[i] = v["z_hwm_kb", i] / 1024; hd[i] = zh[i] - rh[i]
      rsr[i] = rs[i] / rc[i]
      zm[i] = v["z_move_us", i]; rm[i] = v["ref_move_us", i]
      # with one jog move per 7 ticks counted in, each program its own moves
      zw[i] = v["z_with_moves_us", i]; rw[i] = rc[i] + rm[i] / 7; wr[i] = zw[i] / rw[i]
    }
    printf "%d run(s); each cell min/median/max; verdict on the median\n", runs
    printf "%-26s %-22s %-22s %-22s %-14s %s\n", "metric", "reference", "zooming", "ratio", "target", "verdict"
    row("CPU/frame-changing tick us", rc, zc, cr, "%.0f", "%.2f", "<= 1.1x", 1.1)
    row("  with the jog moves us", rw, zw, wr, "%.0f", "%.2f", "<= 1.1x", 1.1)
    row("CPU/same-frame tick us", rc, zs, sr, "%.0f", "%.3f", "<= 0.1x", 0.1)
    row("start to window drawn ms", rst, zst, str, "%.1f", "%.2f", "<= 1.15x", 1.15)
    row("peak RSS (VmHWM) MiB", rh, zh, hd, "%.1f", "%+.1f", "<= ref+8 MiB", 8)
    stats("", zm)
    printf "(CPU per jog move, one per 7 ticks: zooming %.0f/%.0f/%.0f us; ", smin, smed, smax
    stats("", rm)
    printf "the reference with a thumb block jogged the same way %.0f/%.0f/%.0f us)\n", smin, smed, smax
    stats("", rs)
    printf "(reference same-frame tick, no repaint: %.0f/%.0f/%.0f us; ratio of the reference tick: ", smin, smed, smax
    stats("", rsr); printf "%.3f/%.3f/%.3f)\n", smin, smed, smax
  }
' "$results"
