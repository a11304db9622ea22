#!/usr/bin/env bash
# Installs the Debian packages Polyvane needs to build, run and test; does nothing when all
# are present. Usage: tools/install-deps.sh [build|test]
set -euo pipefail

packages=(cmake ninja-build g++ qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev libqt5svg5-dev
          qttools5-dev qttools5-dev-tools qttranslations5-l10n libgl2ps-dev libglu1-mesa-dev
          libgl1-mesa-dri zlib1g-dev libegl-dev libegl-mesa0)
if [ "${1:-build}" = test ]; then
    packages+=(xvfb xauth python3 python3-meshio python3-vtk9 gmsh clang clang-format)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages and not root: run as root or install them yourself." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
