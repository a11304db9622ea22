#!/usr/bin/env bash
# Render and export benchmark, by hand. `polyvane-cli render` of the 1M-triangle torus (binary
# STL and OFF) at 800x600 to PNG, whole process and with no display, interleaved with
# `f3d --output` of the same STL (f3d needs a display: Xvfb). Then the view's own exports of a
# 100k-triangle torus: the supersampled raster grab at q = 4 and SVG/PDF through gl2ps (the
# viewer under Xvfb, bench/render), beside vtkGL2PSExporter (python3-vtk9), and the same SVG/PDF
# written headless by `polyvane-cli render`. RUNS rounds (default 5); medians are appended to
# bench/RESULTS.md with the load average. Needs f3d and python3-vtk9.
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
ninja -C "$build" polyvane-cli polyvane-render polyvane_view >/dev/null
cmake -S bench/render -B "$build/bench-render" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPOLYVANE_BUILD="$PWD/$build" >/dev/null
ninja -C "$build/bench-render" >/dev/null
cli=$build/tools/polyvane-cli
exporter=$build/bench-render/bench_export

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
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
. bench/xvfb.sh
trap 'kill $xvfb; rm -f "$dfile"; rm -rf "$out"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1

cat "$off" "$stl" "$small_off" "$small_stl" >/dev/null
for ((r = 1; r <= runs; r++)); do
    timed render_stl polyvane headless "$cli" render "$stl" "$out/p.png" --size ${width}x$height \
        || { echo "render of $stl failed" >&2; exit 1; }
    timed render_stl f3d f3d --output "$out/f.png" --resolution "$width,$height" "$stl" \
        || { echo "f3d failed" >&2; exit 1; }
    timed render_off polyvane headless "$cli" render "$off" "$out/p.png" --size ${width}x$height \
        || { echo "render of $off failed" >&2; exit 1; }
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

m() { median "${T["$1,$2"]:-}"; }
ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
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
    echo "| render to PNG, whole process | torus OFF, $triangles triangles | $(m render_off polyvane) | — | — |"
    echo "| supersampled grab q = 4 (3200x2400), in the viewer | torus OFF, $small_triangles triangles | $(m grab4 view) | — | — |"
    echo "| SVG export, in the viewer | torus, $small_triangles triangles | $(m vector_svg view) | vtkGL2PSExporter $(m vector_svg vtk) | $(ratio "$(m vector_svg view)" "$(m vector_svg vtk)") |"
    echo "| PDF export, in the viewer | torus, $small_triangles triangles | $(m vector_pdf view) | vtkGL2PSExporter $(m vector_pdf vtk) | $(ratio "$(m vector_pdf view)" "$(m vector_pdf vtk)") |"
    echo "| SVG, polyvane-cli render, whole process | torus OFF, $small_triangles triangles | $(m vector_svg headless) | — | — |"
    echo "| PDF, polyvane-cli render, whole process | torus OFF, $small_triangles triangles | $(m vector_pdf headless) | — | — |"
    echo
    echo "File sizes of the last round: view SVG $(size "$out/v.svg"), VTK SVG $(size "$out/k.svg"), view PDF $(size "$out/v.pdf"), VTK PDF $(size "$out/k.pdf")."
} | tee -a bench/RESULTS.md
