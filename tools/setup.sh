#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmarks need.
# Idempotent; run as root (or through sudo) on a fresh machine.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config git clang-format
  qt6-base-dev libqt6opengl6-dev qt6-websockets-dev qt6-httpserver-dev
  qt6-image-formats-plugins libqt6sql6-sqlite qcoro-qt6-dev
  nlohmann-json3-dev libfmt-dev libmimalloc-dev
  libopenal-dev libsndfile1-dev
  libssl-dev libsodium-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool
  libgl1-mesa-dri
  clang libclang-rt-14-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "setup: every package is already installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
