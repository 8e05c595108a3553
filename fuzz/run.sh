#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang, ASan, UBSan) and runs each of them for
# SECONDS seconds (60 unless given), side by side, from seeds made from the project's own
# pictures. Crashes, leaks, timeouts and memory overruns fail the run; the inputs that caused
# them are kept in build-fuzz/fuzz-findings/.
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
# A small quarantine: ASan's default 256 MB would count against -rss_limit_mb by itself.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=16"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run() {
  local target="$1" limits="$2"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=256 $limits \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$target-" \
    "$build/fuzz-corpus/${target#fuzz_}" "$seeds/${target#fuzz_}" \
    >"$build/fuzz-findings/$target.log" 2>&1
}

status=0
run fuzz_jpeg "-malloc_limit_mb=128" &
jpeg=$!
run fuzz_slider "-malloc_limit_mb=128 -max_len=4096" &
slider=$!
wait "$jpeg" || { status=1; echo "fuzz_jpeg failed:"; tail -n 60 "$build/fuzz-findings/fuzz_jpeg.log"; }
wait "$slider" || { status=1; echo "fuzz_slider failed:"; tail -n 60 "$build/fuzz-findings/fuzz_slider.log"; }
for target in fuzz_jpeg fuzz_slider; do
  grep -E '^stat::number_of_executed_units|^Done ' "$build/fuzz-findings/$target.log" | sed "s/^/$target: /" || true
done
exit "$status"
