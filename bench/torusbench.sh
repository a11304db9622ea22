# Sourced by the interactive benchmarks: builds the Release view library, the CLI and the
# benchmark program bench/$1, makes the 1M-triangle torus as OFF and binary STL, and checks for
# the Debian VTK. Sets build, off, stl, bench and py.
build=build-bench
off=bench/data/torus.off
stl=bench/data/torus.stl

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
ninja -C "$build" polyvane_view polyvane-cli >/dev/null
cmake -S "bench/$1" -B "$build/bench-$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPOLYVANE_BUILD="$PWD/$build" >/dev/null
ninja -C "$build/bench-$1" >/dev/null
bench=$build/bench-$1/bench_$1

mkdir -p bench/data
[ -f "$off" ] || python3 bench/gen_surface.py "$off"
[ -f "$stl" ] || "$build/tools/polyvane-cli" convert --binary "$off" "$stl" >/dev/null

# The Debian VTK lives with the system interpreter.
py=/usr/bin/python3
"$py" -c "import vtk" 2>/dev/null || { echo "python3-vtk9 is not installed" >&2; exit 1; }
