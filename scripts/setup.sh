#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the viewer need, when any is missing.
#   scripts/setup.sh                        the Linux build, its tests and the viewer
#   scripts/setup.sh --windows [BUILD_DIR]  also the Windows cross build and Wine, and builds
#                                           libjpeg-turbo for Windows into BUILD_DIR
#                                           (build-windows unless given), once per version
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-private-dev qt6-tools-dev libqt6opengl6-dev libxcb-xkb-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-utils
  qt6ct adwaita-qt6 qt6-gtk-platformtheme
  sway grim wtype qt6-wayland libwayland-dev
  dbus-x11 at-spi2-core python3-pyatspi
  orca speech-dispatcher espeak-ng speech-dispatcher-espeak-ng openbox
  clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev lintian
  doxygen qt6-documentation-tools
)
windows=false
if [ "${1:-}" = "--windows" ]; then
  windows=true
  windows_build=$(realpath -m "${2:-$root/build-windows}")
  # The posix thread model: the win32 one has no std::thread, std::mutex or std::future.
  # wine64 alone: the programs are 64-bit.
  packages+=(g++-mingw-w64-x86-64-posix wine64 wine fonts-wine nsis nasm unzip)
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

$windows || exit 0

# libjpeg-turbo for Windows: the source package of the version the Linux build links, built
# static with its SIMD code, into the Windows build folder; a folder that holds that version
# already is left as it is.
version=$(dpkg-query -W -f='${Version}' libjpeg62-turbo-dev)
jpeg="$windows_build/libjpeg-turbo"
stamp="$jpeg/install/built-$version"
[ -e "$stamp" ] && exit 0

echo "setup: building libjpeg-turbo $version for Windows in $jpeg"
rm -rf "$jpeg"
mkdir -p "$jpeg/apt/lists/partial" "$jpeg/source"
# Source entries made from the machine's own binary ones (sources.list and deb822 .sources
# files), in a list, package lists and caches of our own: the machine's apt configuration and
# state are left as they were.
{
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
  done
  for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no")
          for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++)
            print "deb-src" (key != "" ? " [signed-by=" key "]" : "") " " uri[u] " " suite[s] " " comps
        types = ""; nu = ns = 0; comps = ""; key = ""; enabled = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      { field = tolower($1); sub(/:$/, "", field); $1 = ""; sub(/^ +/, "") }
      field == "types" { types = $0 }
      field == "uris" { nu = split($0, uri, " ") }
      field == "suites" { ns = split($0, suite, " ") }
      field == "components" { comps = $0 }
      field == "signed-by" { key = $0 }
      field == "enabled" { enabled = tolower($0) }
      END { flush() }' "$sources"
  done
} | sort -u >"$jpeg/apt/sources.list"
apt_private=(-o Dir::Etc::sourcelist="$jpeg/apt/sources.list" -o Dir::Etc::sourceparts=-
  -o Dir::State::Lists="$jpeg/apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
  -o APT::Sandbox::User="$(id -un)")
apt-get "${apt_private[@]}" update -qq
# apt has checked the files against the archive's signed index.
(cd "$jpeg/source" && apt-get "${apt_private[@]}" source -qq --download-only "libjpeg-turbo=$version" \
  && dpkg-source --no-check -x ./*.dsc tree >/dev/null)

cmake -S "$jpeg/source/tree" -B "$jpeg/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$jpeg/install" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
  -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON >"$jpeg/configure.log"
cmake --build "$jpeg/build" -j"$(nproc)" >"$jpeg/build.log"
cmake --install "$jpeg/build" >/dev/null
touch "$stamp"
