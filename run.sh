#!/usr/bin/env bash
# Installs what is missing, builds in Release and opens the viewer on FILES (or on the
# bundled examples).
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh build

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPOLYVANE_BUILD_GUI=ON \
    -DPOLYVANE_SANITIZE=OFF -DPOLYVANE_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ $# -eq 0 ]; then
    # Model files only: the folder also holds notes.
    shopt -s nullglob nocaseglob
    set -- examples/*.{off,mesh,dat,tec,vtk,ply,obj,stl,vrt}
    shopt -u nullglob nocaseglob
fi
exec "$build/app/polyvane" "$@"
