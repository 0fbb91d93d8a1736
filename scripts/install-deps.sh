#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vesperly need.
# Quick no-op when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libimgui-dev libsdl2-dev libgl-dev libegl-dev libfreetype-dev libfontconfig-dev
  libicu-dev fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core
  libasound2-dev libvorbis-dev libogg-dev libpng-dev
  nlohmann-json3-dev libsimdjson-dev libfmt-dev libutf8proc-dev nettle-dev libsqlite3-dev
  fonts-inter
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils openbox
  libsystemd-dev dbus-daemon python3-dbus python3-gi faketime tzdata xdg-user-dirs locales
  libx11-dev libwayland-dev x11-xserver-utils xsettingsd imagemagick desktop-file-utils
  libsndfile1-dev libsamplerate0-dev
  libatk1.0-dev libatk-bridge2.0-dev at-spi2-core python3-pyatspi
  gettext
  debhelper lintian appstream fakeroot libcap2-bin libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
