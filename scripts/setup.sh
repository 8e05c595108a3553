#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the viewer need, when any is missing.
set -euo pipefail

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

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
