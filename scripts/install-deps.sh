#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: packages already present are skipped, so a second run is quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libfreetype-dev libfontconfig-dev fontconfig
  libjpeg62-turbo-dev libmspack-dev zlib1g-dev
  libsane-dev sane-utils libgphoto2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  poppler-utils xvfb xauth x11-apps imagemagick locales
  fonts-dejavu-core fonts-liberation fonts-ipafont-gothic fonts-ipafont-mincho
  lomiri-wallpapers-16.04
  libjpeg-turbo-progs
  libpixman-1-dev libopencv-imgproc-dev
  cups cups-client libcups2-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
