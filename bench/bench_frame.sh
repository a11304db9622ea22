#!/usr/bin/env bash
# Frame benchmark under Xvfb with Mesa's software OpenGL: the time from process start to the
# first frame and the median redraw after a rotation, for Polyvane (bench/frame: the main
# window started as the program starts it, the view at the given size, faces only), VTK
# (python3-vtk9, a vtkPolyDataMapper in a window of the same size) and f3d (`f3d --output`,
# start to its image). Runs are interleaved, RUNS rounds (default 5); medians are appended to
# bench/RESULTS.md. BEFORE_BENCH, the bench_frame program of an earlier tree, runs in the same
# rounds for a before/after row. Needs python3-vtk9 and f3d installed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
width=800
height=600
. bench/torusbench.sh frame
command -v f3d >/dev/null || { echo "f3d is not installed" >&2; exit 1; }

export LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb
now() { date +%s.%N; }
sub() { python3 -c "print(f'{$2 - $1:.4f}')"; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
field() { sed -n "s/^$1 //p"; }

# One display for every run, so display start-up is not in anyone's figure.
. bench/xvfb.sh

cat "$off" "$stl" >/dev/null
before=${BEFORE_BENCH:-}
declare -a pv_first pv_redraw pvs_first pvs_redraw vtk_first vtk_redraw f3d_time
declare -a b_first b_redraw bs_first bs_redraw
for ((r = 1; r <= runs; r++)); do
    for input in "$off" "$stl"; do
        for prog in "$bench" ${before:+"$before"}; do
            s=$(now); out=$("$prog" "$input" $width $height 30)
            first=$(sub "$s" "$(echo "$out" | field first_frame_epoch)")
            redraw=$(echo "$out" | field redraw_ms)
            rebuilt=$(echo "$out" | field lists_rebuilt)
            [ "$rebuilt" = 0 ] || { echo "lists rebuilt on rotation: $rebuilt" >&2; exit 1; }
            if [ "$prog" = "$bench" ]; then
                if [ "$input" = "$off" ]; then pv_first+=("$first"); pv_redraw+=("$redraw")
                else pvs_first+=("$first"); pvs_redraw+=("$redraw"); fi
            elif [ "$input" = "$off" ]; then b_first+=("$first"); b_redraw+=("$redraw")
            else bs_first+=("$first"); bs_redraw+=("$redraw"); fi
        done
    done
    s=$(now); out=$("$py" bench/frame_peers.py "$stl" $width $height 30)
    vtk_first+=("$(sub "$s" "$(echo "$out" | field first_frame_epoch)")")
    vtk_redraw+=("$(echo "$out" | field redraw_ms)")
    img=$(mktemp --suffix=.png)
    s=$(now); f3d --output "$img" --resolution "$width,$height" "$stl" >/dev/null 2>&1; e=$(now)
    rm -f "$img"
    f3d_time+=("$(sub "$s" "$e")")
done

m_pv_first=$(median "${pv_first[@]}"); m_pv_redraw=$(median "${pv_redraw[@]}")
m_pvs_first=$(median "${pvs_first[@]}"); m_pvs_redraw=$(median "${pvs_redraw[@]}")
m_vtk_first=$(median "${vtk_first[@]}"); m_vtk_redraw=$(median "${vtk_redraw[@]}")
m_f3d=$(median "${f3d_time[@]}")
ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
triangles=$(sed -n 2p "$off" | awk '{print $2}')

{
    echo
    echo "## Frame: first frame and redraw ($(date -u +%Y-%m-%d), $runs runs, ${width}x${height}, Xvfb + Mesa software GL)"
    echo
    echo "Surface: $off, $triangles triangles (and its binary STL). Medians; first frame is from process start."
    echo
    echo "| Program | Input | First frame (s) | Redraw after rotation (ms) |"
    echo "|---|---|---|---|"
    echo "| Polyvane | OFF | $m_pv_first | $m_pv_redraw |"
    echo "| Polyvane | binary STL | $m_pvs_first | $m_pvs_redraw |"
    if [ -n "$before" ]; then
        echo "| Polyvane before ($before) | OFF | $(median "${b_first[@]}") | $(median "${b_redraw[@]}") |"
        echo "| Polyvane before | binary STL | $(median "${bs_first[@]}") | $(median "${bs_redraw[@]}") |"
    fi
    echo "| VTK (vtkPolyDataMapper) | binary STL | $m_vtk_first | $m_vtk_redraw |"
    echo "| f3d --output | binary STL | $m_f3d (to its image) | — |"
    echo
    echo "Ratios: Polyvane STL first frame / f3d image = $(ratio "$m_pvs_first" "$m_f3d");" \
         "Polyvane STL first frame / VTK first frame = $(ratio "$m_pvs_first" "$m_vtk_first");" \
         "Polyvane redraw / VTK redraw = $(ratio "$m_pvs_redraw" "$m_vtk_redraw")."
} | tee -a bench/RESULTS.md
