#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need; clang with its fuzzer and
# sanitizer runtimes (and llvm's symbolizer for their reports) builds the fuzz harnesses.
set -euo pipefail
PACKAGES=(cmake g++ make python3 pkg-config libsdl2-dev libsdl2-ttf-dev libfreetype-dev fonts-dejavu-core
  zlib1g-dev libgl-dev libegl-dev libgl1-mesa-dri libavformat-dev libavcodec-dev libswscale-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool imagemagick zip sox
  clang libclang-rt-14-dev llvm)
SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update
"${SUDO[@]}" apt-get install -y --no-install-recommends "${PACKAGES[@]}"
