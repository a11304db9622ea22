#!/usr/bin/env bash
# Pick benchmark under Xvfb with Mesa's software OpenGL, run by hand: on the torus of
# bench/gen_surface.py (1,000,000 triangles), the time from a Ctrl-click (face) and from a
# Shift-click (vertex) to the repainted frame in Polyvane (bench/pick), beside VTK (python3-vtk9)
# picking the same model points in a window of the same size and repainting: vtkCellPicker with
# a vtkStaticCellLocator (whose build is reported apart) and vtkPointPicker. The two programs
# alternate, RUNS rounds (default 3), CLICKS clicks per point and round (default 3); medians and
# the load average are appended to bench/RESULTS.md. Needs python3-vtk9.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-3}
clicks=${CLICKS:-3}
width=800
height=600
. bench/torusbench.sh pick
# Points on the top of the ring (z = 1), a third of a turn apart.
points="3,0,1 -1.5,2.598076,1 -1.5,-2.598076,1"

export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
declare -A T
. bench/rounds.sh
. bench/xvfb.sh
field() { sed -n "s/^$1 //p"; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((r = 1; r <= runs; r++)); do
    # shellcheck disable=SC2086
    out=$("$bench" "$stl" $width $height "$clicks" $points 2>/dev/null)
    for k in face_ms vertex_first_ms vertex_ms pick_face_ms pick_vertex_ms frame_ms; do
        add "$k" pv "$(echo "$out" | field $k)"
    done
    [ "$r" = 1 ] && echo "$out" | grep '^hit' >&2
    # shellcheck disable=SC2086
    out=$("$py" bench/pick_peers.py "$stl" $width $height "$clicks" $points 2>/dev/null)
    for k in locator_ms cell_ms point_ms frame_ms; do
        add "$k" vtk "$(echo "$out" | field $k)"
    done
    [ "$r" = 1 ] && echo "$out" | grep '^hit' >&2
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

m() { median "${T["$1,$2"]}"; }
ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
triangles=$(sed -n 2p "$off" | awk '{print $2}')
{
    echo
    echo "## Pick: click to repainted frame ($(date -u +%Y-%m-%d), \`bench/bench_pick.sh\`, $runs rounds x $clicks clicks x 3 points, ${width}x${height}, Xvfb + Mesa software GL)"
    echo
    echo "Surface: $stl, $triangles triangles. Medians in ms. Load average before: $load_before; after: $load_after."
    echo
    echo "| | Polyvane | VTK |"
    echo "|---|---|---|"
    echo "| Face: click to repainted frame | $(m face_ms pv) | $(m cell_ms vtk) (vtkCellPicker + static locator, then Render) |"
    echo "| Vertex: click to repainted frame | $(m vertex_ms pv) | $(m point_ms vtk) (vtkPointPicker, then Render) |"
    echo "| First vertex click (builds the view points) | $(m vertex_first_ms pv) | — |"
    echo "| Locator build, once | — | $(m locator_ms vtk) |"
    echo "| Pick alone, face / vertex | $(m pick_face_ms pv) / $(m pick_vertex_ms pv) | — |"
    echo "| Repaint alone | $(m frame_ms pv) | $(m frame_ms vtk) |"
    echo
    echo "Ratios Polyvane / VTK: face $(ratio "$(m face_ms pv)" "$(m cell_ms vtk)"), vertex $(ratio "$(m vertex_ms pv)" "$(m point_ms vtk)")."
} | tee -a bench/RESULTS.md
