#!/usr/bin/env bash
# Installs the Debian packages the game needs, once. Safe to run again: it only
# installs what is missing.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev  # libclang-rt: sanitizers, libFuzzer
  libgtest-dev libgmock-dev libbenchmark-dev   # tests and benchmarks
  nlohmann-json3-dev                            # scene files, traces, settings
  libsdl2-dev                                   # window, touch and mouse
  libegl-dev libgles-dev libgl1-mesa-dri libegl-mesa0  # OpenGL ES 3 and headless rendering
  libstb-dev                                    # PNG writing, font rasterising
  fonts-comfortaa                               # the game's font, embedded at build time
  libbullet-dev                                 # rigid-body physics
  xvfb xauth                                    # windowed runs on a machine without a display
  python3                                       # test scripts (file mutations)
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then SUDO=sudo; else
    echo "error: these Debian packages are missing and I am not root (and there is no sudo):" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  $SUDO apt-get update || true
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}" || {
    echo "error: could not install: ${missing[*]} (is apt reachable?)" >&2; exit 1; }
fi
