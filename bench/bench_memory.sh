#!/usr/bin/env bash
# Peak resident memory of the viewer with the 1M-triangle torus open and drawn (bench/frame:
# the main window started as the program starts it, 800x600, faces only; BENCH_POINTS=1 runs
# with the vertices shown as well), beside `f3d --output` on the same file under the same Xvfb,
# interleaved, RUNS rounds (default 3). Then the bytes of every model array after the load
# (bench/memory/zone_arrays). Needs f3d (Debian package, for the benchmark only).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-3}
build=build-release
off=bench/data/torus.off
stl=bench/data/torus.stl

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOLYVANE_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2 --target polyvane_gui polyvane-cli >/dev/null
cmake -S bench/frame -B "$build/bench-frame" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPOLYVANE_BUILD="$PWD/$build" >/dev/null
cmake --build "$build/bench-frame" -j2 >/dev/null
bench=$build/bench-frame/bench_frame
arrays=$build/zone_arrays
# shellcheck disable=SC2046
g++ -std=c++17 -O2 -fPIC -I. $(pkg-config --cflags Qt5Core) bench/memory/zone_arrays.cpp \
    "$build/libpolyvane_core.a" $(pkg-config --libs Qt5Core) -lz -lpthread -o "$arrays"

mkdir -p bench/data
[ -f "$off" ] || python3 bench/gen_surface.py "$off"
[ -f "$stl" ] || "$build/tools/polyvane-cli" convert --binary "$off" "$stl" >/dev/null
command -v f3d >/dev/null || { echo "f3d is not installed" >&2; exit 1; }

export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
. bench/xvfb.sh

peak() {  # peak resident set in MB of the command
    local log
    log=$(mktemp)
    /usr/bin/time -v "$@" >/dev/null 2>"$log" || true
    sed -n 's/.*Maximum resident set size (kbytes): //p' "$log" | awk '{ printf "%.0f", $1 / 1024 }'
    rm -f "$log"
}

png=$(mktemp --suffix=.png)
printf '%-22s %-28s %s\n' file run "peak MB per round"
for input in "$stl" "$off"; do
    cat "$input" >/dev/null
    pv=() pvp=() f3=()
    for ((r = 1; r <= runs; r++)); do
        pv+=("$(peak "$bench" "$input" 800 600 3)")
        pvp+=("$(BENCH_POINTS=1 peak "$bench" "$input" 800 600 3)")
        f3+=("$(peak f3d --output "$png" --resolution 800,600 "$input")")
    done
    printf '%-22s %-28s %s\n' "$(basename "$input")" "polyvane (faces)" "${pv[*]}"
    printf '%-22s %-28s %s\n' "$(basename "$input")" "polyvane (faces + vertices)" "${pvp[*]}"
    printf '%-22s %-28s %s\n' "$(basename "$input")" "f3d --output" "${f3[*]}"
done
rm -f "$png"
for input in "$stl" "$off"; do
    echo "== arrays of $(basename "$input")"
    QT_LOGGING_RULES='*.debug=false' "$arrays" "$input"
done
