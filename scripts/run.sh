#!/usr/bin/env bash
# Sets up the machine, builds the viewer and opens it on the bundled sample zoom sequence.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
BUILD_TARGETS="zooming sample_frames" "$root/scripts/build.sh" "$root/build"
cd "$root/build/frames"
exec "$root/build/viewer/zooming"
