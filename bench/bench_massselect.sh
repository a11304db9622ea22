#!/usr/bin/env bash
# Mass-selection benchmark under Xvfb with Mesa's software OpenGL: a rubber band over the whole
# view of the ~1M-triangle torus (every primitive selected), from the release to the repainted
# frame, for Polyvane (bench/massselect, all primitives inside and visible primitives only)
# beside VTK (python3-vtk9: vtkAreaPicker and vtkExtractSelectedFrustum, the selection shown and
# rendered) on the same binary STL in a window of the same size. Runs are interleaved, RUNS
# rounds (default 5) of ROUNDS selections each (default 5); medians are appended to
# bench/RESULTS.md with the load average. By hand, not a test.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
selections=${ROUNDS:-5}
width=800
height=600
. bench/torusbench.sh massselect

export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
declare -A T
. bench/rounds.sh
field() { sed -n "s/^$1 //p"; }
. bench/xvfb.sh

cat "$stl" >/dev/null
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((r = 1; r <= runs; r++)); do
    out=$("$bench" "$stl" $width $height "$selections" 2>/dev/null)
    add select pv "$(echo "$out" | field select_ms)"
    add press pv "$(echo "$out" | field press_ms)"
    pv_selected=$(echo "$out" | field selected)
    out=$(BENCH_VISIBLE=1 "$bench" "$stl" $width $height "$selections" 2>/dev/null)
    add select pvv "$(echo "$out" | field select_ms)"
    pvv_selected=$(echo "$out" | field selected)
    out=$("$py" bench/massselect/vtk_frustum.py "$stl" $width $height "$selections" 2>/dev/null)
    add select vtk "$(echo "$out" | field select_ms)"
    vtk_selected=$(echo "$out" | field selected)
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

m_pv=$(median "${T[select,pv]}")
m_pvv=$(median "${T[select,pvv]}")
m_press=$(median "${T[press,pv]}")
m_vtk=$(median "${T[select,vtk]}")
ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
triangles=$(sed -n 2p "$off" | awk '{print $2}')

{
    echo
    echo "## Mass selection: rubber band over the whole model ($(date -u +%Y-%m-%d), $runs runs of $selections selections, ${width}x${height}, Xvfb + Mesa software GL)"
    echo
    echo "Surface: $stl, $triangles triangles. Medians of the per-run medians, from the band's release to the finished repainted frame. Load average before/after: $load_before / $load_after."
    echo
    echo "| Program | Selection | Selected | Release to frame (ms) |"
    echo "|---|---|---|---|"
    echo "| Polyvane | all primitives inside | $pv_selected | $m_pv |"
    echo "| Polyvane | visible primitives (ID pass) | $pvv_selected | $m_pvv |"
    echo "| VTK (vtkAreaPicker + vtkExtractSelectedFrustum, rendered) | cells inside | $vtk_selected | $m_vtk |"
    echo
    echo "The press (frame drawn and grabbed under the band) takes $m_press ms more in Polyvane."
    echo "Ratios: Polyvane / VTK = $(ratio "$m_pv" "$m_vtk"); Polyvane visible-only / VTK = $(ratio "$m_pvv" "$m_vtk");" \
         "Polyvane press and release together / VTK = $(ratio "$(python3 -c "print($m_pv + $m_press)")" "$m_vtk")."
} | tee -a bench/RESULTS.md
