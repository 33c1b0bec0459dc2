#!/usr/bin/env bash
# Installs the Debian packages that building, testing and playing need.
# Idempotent: what is present is skipped. On a system without apt-get it
# prints the list and stops.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev nlohmann-json3-dev libbullet-dev libcurl4-openssl-dev libstb-dev
  libtinygltf-dev libgtest-dev libgmock-dev libcpp-httplib-dev
  libsdl2-dev libsdl2-mixer-dev libimgui-dev fonts-dejavu-core
  libgl-dev libgl1-mesa-dri xvfb xauth
  clang-14 clang-format-14 libclang-rt-14-dev llvm-14 valgrind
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

if ! command -v apt-get >/dev/null 2>&1; then
  echo "throttle needs these packages (Debian names), and this system has no apt-get:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  echo "Install their equivalents, then run the command again." >&2
  exit 1
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "Installing ${missing[*]} needs root, and sudo is not available." >&2
    exit 1
  fi
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
