#!/usr/bin/env bash
# Writes packaging/libnewtrackbar1.symbols anew from a built libnewtrackbar.so.1: every symbol it
# exports, named as C++ declares it, with the package version that first has it (the version
# already written for a symbol the file lists, this tree's version for a new one). A symbol the
# file marks optional keeps its line and its tags, there or not: it is one that only some
# builds export. Run it after a change to the library's API, then read the difference before
# committing it: a symbol that went away or changed breaks the programs built against the
# library.
# Usage: scripts/symbols.sh [BUILD_DIR]   (build by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
library="$build/slider/libnewtrackbar.so.1"
file="$root/packaging/libnewtrackbar1.symbols"
[ -e "$library" ] || { echo "no $library: build the tree first (scripts/build.sh $build)" >&2; exit 1; }
version=$(sed -n 's/^project(Zooming VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
soversion=${version%%.*}
declare -A since=() optional=()
comments=()
if [ -e "$file" ]; then
  while IFS= read -r line; do
    if [[ $line =~ ^\ \(([^\)]*)\)\"(.*)\"\ ([^ ]+)$ ]]; then
      since["${BASH_REMATCH[2]}"]=${BASH_REMATCH[3]}
      [[ ${BASH_REMATCH[1]} == *optional* ]] && optional["${BASH_REMATCH[2]}"]=$line
    elif [[ $line == \#\ * ]]; then
      comments+=("$line")
    fi
  done < "$file"
fi
{
  echo "libnewtrackbar.so.$soversion libnewtrackbar$soversion #MINVER#"
  for comment in "${comments[@]}"; do echo "$comment"; done
  {
    nm -D --defined-only --format=posix "$library" | cut -d' ' -f1 | c++filt | sed 's/$/@Base/'
    for name in "${!optional[@]}"; do echo "$name"; done
  } | LC_ALL=C sort -u | while IFS= read -r name; do
    if [ -n "${optional["$name"]:-}" ]; then
      echo "${optional["$name"]}"
    else
      echo " (c++)\"$name\" ${since["$name"]:-$version}"
    fi
  done
} > "$file.new"
mv "$file.new" "$file"
echo "wrote $file ($(grep -c '^ ' "$file") symbols)"
