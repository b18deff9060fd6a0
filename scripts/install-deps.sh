#!/usr/bin/env bash
# Installs what the build and the tests need, with apt-get; does nothing when
# every package is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ git
  clang libclang-rt-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libliquid-dev
  ffmpeg faad libavformat-dev libavutil-dev pkg-config sox
  tshark libgstreamer-plugins-base1.0-dev
  libmpfr-dev libsleef-dev libfftw3-dev libkissfft-dev
  libyuv-dev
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

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
