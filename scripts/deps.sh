#!/usr/bin/env bash
# Checks the Debian packages the game needs and installs the missing ones.
set -eu
PKGS="g++ clang make cmake pkg-config libsdl2-dev libepoxy-dev libimgui-dev libstb-dev libglm-dev libbullet-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev libboost-dev libgl1-mesa-dri libegl-mesa0 fonts-dejavu-core xvfb xauth libclang-rt-14-dev"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Install them with:"
  echo "  sudo apt-get update && sudo apt-get install -y$missing"
  exit 1
fi
echo "Installing missing Debian packages:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q $missing
