#!/usr/bin/env bash
# Runs every unit and widget test binary under valgrind's memcheck (not the end-to-end test,
# which starts programs of its own). Any invalid access, or any definite or indirect leak, fails.
# Usage: tests/memcheck.sh [BUILD_DIR (build)]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
logs=$(mktemp -d)
export QT_QPA_PLATFORM=offscreen
mapfile -t binaries < <(find "$build/tests" -type f -executable -name '*_test' ! -name 'e2e_test' | sort)
for t in "${binaries[@]}"; do
  n=$(basename "$t")
  (cd "$(dirname "$t")" && valgrind --tool=memcheck --leak-check=full \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
    --error-exitcode=9 --suppressions="$root/tests/valgrind.supp" "$t" >"$logs/$n.log" 2>&1
   echo $? >"$logs/$n.rc") &
done
wait
failed=0
for t in "${binaries[@]}"; do
  n=$(basename "$t")
  rc=$(cat "$logs/$n.rc")
  summary=$(grep -E "ERROR SUMMARY" "$logs/$n.log" | tail -n1 | sed 's/^==[0-9]*== //')
  printf '%-28s rc=%s  %s\n' "$n" "$rc" "$summary"
  [ "$rc" = 0 ] || failed=1
done
echo "logs: $logs"
exit $failed
