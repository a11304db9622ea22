#!/usr/bin/env bash
# Render and export benchmark, by hand. `polyvane-cli render` of the 1M-triangle torus (binary
# STL and OFF) at 800x600 to PNG, whole process and with no display, interleaved with
# `f3d --output` of the same STL (f3d needs a display: Xvfb). Then the view's own exports of a
# 100k-triangle torus: the supersampled raster grab at q = 4 and SVG/PDF through gl2ps (the
# viewer under Xvfb, bench/render), beside vtkGL2PSExporter (python3-vtk9), and the same SVG/PDF
# written headless by `polyvane-cli render`. RUNS rounds (default 5); medians are appended to
# bench/RESULTS.md with the load average. Needs f3d and python3-vtk9.
# The PNG renders and f3d also record their processor time (user + system, from /usr/bin/time),
# which a loaded machine disturbs less than the wall time. BEFORE_CLI, the polyvane-cli of an
# earlier build (with its polyvane-render beside it), renders the same files in the same
# rounds for a before/after row; RASTER_ONLY=1 leaves out the vector and in-viewer exports.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
width=800
height=600
build=build-bench
off=bench/data/torus.off
stl=bench/data/torus.stl
small_off=bench/data/torus100k.off
small_stl=bench/data/torus100k.stl

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
ninja -j2 -C "$build" polyvane-cli polyvane-render polyvane_view >/dev/null
raster_only=${RASTER_ONLY:-}
if [ -z "$raster_only" ]; then
    cmake -S bench/render -B "$build/bench-render" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DPOLYVANE_BUILD="$PWD/$build" >/dev/null
    ninja -j2 -C "$build/bench-render" >/dev/null
fi
cli=$build/tools/polyvane-cli
exporter=$build/bench-render/bench_export
before=${BEFORE_CLI:-}

mkdir -p bench/data
[ -f "$off" ] || python3 bench/gen_surface.py "$off"
[ -f "$stl" ] || "$cli" convert --binary "$off" "$stl" >/dev/null
# 316 x 158 cells, two triangles each: 99,856 triangles.
[ -f "$small_off" ] || python3 bench/gen_surface.py "$small_off" 316 158
[ -f "$small_stl" ] || "$cli" convert --binary "$small_off" "$small_stl" >/dev/null

py=/usr/bin/python3
"$py" -c "import vtk" 2>/dev/null || { echo "python3-vtk9 is not installed" >&2; exit 1; }
command -v f3d >/dev/null || { echo "f3d is not installed" >&2; exit 1; }

declare -A T
. bench/rounds.sh
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Polyvane renders with no display at all; f3d and the viewer's exports get one Xvfb display.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
headless() { "${nodisplay[@]}" "$@"; }
. bench/xvfb.sh
trap 'kill $xvfb; rm -f "$dfile"; rm -rf "$out"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1
# timed, and the process's user + system seconds under "<key>_cpu" (a program, not a function).
cputimed() {
    local key=$1 tool=$2; shift 2
    timed "$key" "$tool" /usr/bin/time -f '%U %S' -o "$out/cpu" "$@" || return 1
    add "${key}_cpu" "$tool" "$(awk '{print $1 + $2}' "$out/cpu")"
}

cat "$off" "$stl" "$small_off" "$small_stl" >/dev/null
for ((r = 1; r <= runs; r++)); do
    cputimed render_stl polyvane "${nodisplay[@]}" "$cli" render "$stl" "$out/p.png" --size ${width}x$height \
        || { echo "render of $stl failed" >&2; exit 1; }
    if [ -n "$before" ]; then
        cputimed render_stl before "${nodisplay[@]}" "$before" render "$stl" "$out/b.png" --size ${width}x$height \
            || { echo "earlier render of $stl failed" >&2; exit 1; }
    fi
    cputimed render_stl f3d f3d --output "$out/f.png" --resolution "$width,$height" "$stl" \
        || { echo "f3d failed" >&2; exit 1; }
    cputimed render_off polyvane "${nodisplay[@]}" "$cli" render "$off" "$out/p.png" --size ${width}x$height \
        || { echo "render of $off failed" >&2; exit 1; }
    if [ -n "$before" ]; then
        cputimed render_off before "${nodisplay[@]}" "$before" render "$off" "$out/b.png" --size ${width}x$height \
            || { echo "earlier render of $off failed" >&2; exit 1; }
    fi
    [ -n "$raster_only" ] && continue
    for fmt in svg pdf; do
        timed "vector_$fmt" headless headless "$cli" render "$small_off" "$out/p.$fmt" \
            --size ${width}x$height || { echo "$fmt render failed" >&2; exit 1; }
    done
    # The view's own exports: the q = 4 grab, then its SVG and PDF (BSP sort off, as at start).
    QT_QPA_PLATFORM=xcb "$exporter" "$small_off" $width $height 4 "$out/v.svg" "$out/v.pdf" > "$out/export.txt"
    add grab4 view "$(sed -n 's/^grab_s \([0-9.]*\).*/\1/p' "$out/export.txt")"
    add vector_svg view "$(grep 'v.svg' "$out/export.txt" | awk '{print $2}')"
    add vector_pdf view "$(grep 'v.pdf' "$out/export.txt" | awk '{print $2}')"
    for fmt in svg pdf; do
        add "vector_$fmt" vtk "$("$py" bench/gl2ps_peer.py "$small_stl" $width $height "$out/k.$fmt" | awk '{print $2}')"
    done
done
if [ -n "$before" ] && ! cmp -s "$out/p.png" "$out/b.png"; then
    echo "the earlier build's picture differs from this build's" >&2
    exit 1
fi

m() { median "${T["$1,$2"]:-}"; }
ratio() { python3 -c "print('—' if 'n/a' in '$1 $2' else f'{$1 / $2:.2f}')"; }
triangles=$(sed -n 2p "$off" | awk '{print $2}')
small_triangles=$(sed -n 2p "$small_off" | awk '{print $2}')
size() { stat -c %s "$1" | awk '{printf "%.1f MB", $1 / 1e6}'; }

{
    echo
    echo "## Render and export ($(date -u +%Y-%m-%d), $runs runs, ${width}x${height}, load average $(cut -d' ' -f1-3 /proc/loadavg))"
    echo
    echo "polyvane-cli render runs with no display (Mesa surfaceless EGL, software GL); f3d --output and"
    echo "the viewer's exports (bench/render/bench_export, the GLWidget under Xvfb) with one Xvfb display."
    echo "Whole-process times except the view's exports, which are timed inside the open viewer."
    echo
    echo "| What | Input | Polyvane (s) | Peer (s) | Ratio |"
    echo "|---|---|---|---|---|"
    echo "| render to PNG, whole process | torus binary STL, $triangles triangles | $(m render_stl polyvane) | f3d --output $(m render_stl f3d) | $(ratio "$(m render_stl polyvane)" "$(m render_stl f3d)") |"
    echo "| processor time (user + system) of that render | torus binary STL | $(m render_stl_cpu polyvane) | f3d --output $(m render_stl_cpu f3d) | $(ratio "$(m render_stl_cpu polyvane)" "$(m render_stl_cpu f3d)") |"
    echo "| render to PNG, whole process | torus OFF, $triangles triangles | $(m render_off polyvane) | — | — |"
    if [ -n "$before" ]; then
        echo "| render to PNG, whole process, earlier build ($before) | torus binary STL | $(m render_stl before) | this build $(m render_stl polyvane) | $(ratio "$(m render_stl polyvane)" "$(m render_stl before)") |"
        echo "| processor time of that render, earlier build | torus binary STL | $(m render_stl_cpu before) | this build $(m render_stl_cpu polyvane) | $(ratio "$(m render_stl_cpu polyvane)" "$(m render_stl_cpu before)") |"
        echo "| render to PNG, whole process, earlier build | torus OFF | $(m render_off before) | this build $(m render_off polyvane) | $(ratio "$(m render_off polyvane)" "$(m render_off before)") |"
    fi
    if [ -z "$raster_only" ]; then
        echo "| supersampled grab q = 4 (3200x2400), in the viewer | torus OFF, $small_triangles triangles | $(m grab4 view) | — | — |"
        echo "| SVG export, in the viewer | torus, $small_triangles triangles | $(m vector_svg view) | vtkGL2PSExporter $(m vector_svg vtk) | $(ratio "$(m vector_svg view)" "$(m vector_svg vtk)") |"
        echo "| PDF export, in the viewer | torus, $small_triangles triangles | $(m vector_pdf view) | vtkGL2PSExporter $(m vector_pdf vtk) | $(ratio "$(m vector_pdf view)" "$(m vector_pdf vtk)") |"
        echo "| SVG, polyvane-cli render, whole process | torus OFF, $small_triangles triangles | $(m vector_svg headless) | — | — |"
        echo "| PDF, polyvane-cli render, whole process | torus OFF, $small_triangles triangles | $(m vector_pdf headless) | — | — |"
    fi
    echo
    [ -n "$raster_only" ] || echo "File sizes of the last round: view SVG $(size "$out/v.svg"), VTK SVG $(size "$out/k.svg"), view PDF $(size "$out/v.pdf"), VTK PDF $(size "$out/k.pdf")."
} | tee -a bench/RESULTS.md
