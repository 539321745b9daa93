#!/usr/bin/env bash
# Installs what Quorvel needs on Debian 12 (skipping what is present) and builds it.
#   scripts/setup.sh [build-dir] [extra cmake options...]
#   scripts/setup.sh --packages      only installs what is missing
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config lld
  qt6-base-dev qt6-svg-dev qcoro-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsecret-1-dev libarchive-dev libssl-dev zlib1g-dev libcurl4-openssl-dev ca-certificates
  libpng-dev libjpeg62-turbo-dev libwebp-dev libgif-dev
  libx11-dev libxcb1-dev libxcb-keysyms1-dev libxi-dev libxtst-dev libxkbcommon-dev
  fonts-noto-core fonts-material-design-icons-iconfont qt6-image-formats-plugins
  xvfb xdotool xclip xcompmgr dbus dbus-x11 curl ccache at-spi2-core locales
  python3-gi gir1.2-gtk-3.0 gir1.2-gtk-4.0 gir1.2-gtksource-4
  clang-format
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

[ "${1:-}" = "--packages" ] && exit 0

build="${1:-build}"
shift || true
# ccache keeps repeated builds on one machine fast; paths relative to the project, and debug builds
# not keyed by their folder, let a clone elsewhere reuse the same cache.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# Precompiled headers are hashed by their contents, not by when they were made.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
