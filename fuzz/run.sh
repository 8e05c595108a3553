#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, ASan, UBSan) and runs each of them for
# SECONDS seconds (60 unless given), side by side, from seeds made from the project's own
# pictures. Crashes, leaks, timeouts and memory overruns fail the run; the inputs that caused
# them are kept in build-fuzz/fuzz-findings/. So does resident memory that keeps growing: each
# target's is read every few seconds (build-fuzz/fuzz-findings/TARGET.rss, seconds and MB),
# and at the run's end it must be within 10 % (and 8 MB) of what it was at the half.
#   fuzz/run.sh [SECONDS]
# To replay a finding: build-fuzz/fuzz/fuzz_slider FILE (ZOOMING_FUZZ_TRACE=1 prints each
# operation; ZOOMING_FUZZ_STRICT_END=1 also refuses a thumb past a stretched track's end, see
# fuzz/findings/), or build-fuzz/fuzz/fuzz_jpeg FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz
jobs="$(nproc)"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOOMING_FUZZ=ON -DZOOMING_SANITIZE=ON -DZOOMING_WERROR=ON -DZOOMING_BUILD_TESTS=OFF -DZOOMING_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_jpeg fuzz_slider make_fuzz_corpus sample_frames

# Fresh seeds each run; what the fuzzers add goes to a corpus of their own, kept between runs.
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
mkdir -p "$seeds/jpeg" "$seeds/slider" "$build/fuzz-corpus/jpeg" "$build/fuzz-corpus/slider" \
  "$build/fuzz-findings"
"$build/fuzz/make_fuzz_corpus" "$seeds/jpeg" "$seeds/slider"
cp "$build"/frames/*.jpg "$seeds/jpeg/"

export QT_QPA_PLATFORM=offscreen
# A small quarantine: ASan's default 256 MB would count against -rss_limit_mb by itself. The
# slider's is smaller still: its inputs free pixel buffers of every size by the thousand, and
# with 16 MB of them held back its resident memory stood up to 150 MB above its live heap of
# 30 MB, with 1 MB some 30 MB. One frame of the stack where a block was allocated and freed:
# Qt and libjpeg keep no frame pointers, so ASan's unwinder read their stacks' data as return
# addresses past the first frame, nearly every trace was new, and its store of traces grew by
# some 400 bytes an input without end (the stack of a fault itself is unwound in full). Replay
# a finding without these options to see whole allocation stacks.
asan="detect_leaks=1:allocator_may_return_null=1:malloc_context_size=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Resident memory every few seconds while the target runs, as "seconds MB" lines.
sample_every=$(( seconds >= 600 ? 10 : 2 ))
run() {
  local target="$1" quarantine="$2" limits="$3" rss="$build/fuzz-findings/$1.rss" start=$SECONDS kib
  ASAN_OPTIONS="$asan:quarantine_size_mb=$quarantine" "$build/fuzz/$target" \
    -max_total_time="$seconds" -timeout=2 -rss_limit_mb=256 $limits -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-findings/$target-" \
    "$build/fuzz-corpus/${target#fuzz_}" "$seeds/${target#fuzz_}" \
    >"$build/fuzz-findings/$target.log" 2>&1 &
  local pid=$!
  : >"$rss"
  while sleep "$sample_every" && kib=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) \
      && [ -n "$kib" ]; do
    echo "$(( SECONDS - start )) $(( kib / 1024 ))" >>"$rss"
  done
  wait "$pid"
}

# Fails when resident memory at the run's end is more than 10 % (and 8 MB) above what it was
# at the half: a target that keeps something from every input grows without end; a sound one
# levels off once its corpus and Qt's caches are loaded. Each is the median of the samples in
# a tenth of the run (before the half, and at the end), so that one input that takes much
# memory for a moment counts for nothing.
growing() {
  awk '
    function median(v, n,    i, j, x) {
      for (i = 2; i <= n; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    { t[NR] = $1; r[NR] = $2 }
    END {
      if (NR < 4) exit 0
      last = t[NR]; nh = 0; ne = 0
      for (i = 1; i <= NR; i++) {
        if (t[i] > 0.4 * last && t[i] <= 0.5 * last) half[++nh] = r[i]
        if (t[i] > 0.9 * last) late[++ne] = r[i]
      }
      if (nh == 0 || ne == 0) exit 0
      at_half = median(half, nh); at_end = median(late, ne)
      limit = at_half * 1.10; if (limit < at_half + 8) limit = at_half + 8
      printf "resident memory %d MB at the half, %d MB at the end (limit %d MB)\n", at_half, at_end, limit
      exit at_end > limit ? 1 : 0
    }' "$1"
}

status=0
run fuzz_jpeg 16 "-malloc_limit_mb=128" &
jpeg=$!
run fuzz_slider 1 "-malloc_limit_mb=128 -max_len=4096" &
slider=$!
wait "$jpeg" || { status=1; echo "fuzz_jpeg failed:"; tail -n 60 "$build/fuzz-findings/fuzz_jpeg.log"; }
wait "$slider" || { status=1; echo "fuzz_slider failed:"; tail -n 60 "$build/fuzz-findings/fuzz_slider.log"; }
for target in fuzz_jpeg fuzz_slider; do
  grep -E '^stat::number_of_executed_units|^Done ' "$build/fuzz-findings/$target.log" | sed "s/^/$target: /" || true
  if ! growing "$build/fuzz-findings/$target.rss" | sed "s/^/$target: /"; then
    status=1
    echo "$target: resident memory kept growing through the run ($build/fuzz-findings/$target.rss)"
  fi
done
exit "$status"
