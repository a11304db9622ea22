#!/usr/bin/env bash
# Every reader on a large file beside the readers a user would pick instead, in one run.
# Per dataset and round (rounds interleaved, ROUNDS of them, default 3; medians reported):
#   polyvane-cli info            the whole process (load, topology, draw buffers, report)
#   polyvane-cli info --timing   the load phase alone, from its standard-error line
#   each peer's read             whole process, and the read alone timed inside Python
#                                (bench/format_peers.py); assimp (`assimp info -r`) whole process
#   VTK comparable work          read, outer surface, edges (format_peers.py work), whole
#                                process and inside Python
# The inputs come from bench/gen_datasets.py. Prints a Markdown section on standard output.
# Needs python3-vtk9, python3-meshio, assimp-utils. ONLY=name,name limits the datasets.
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-3}
build=${BUILD:-build-release-f}
d=bench/data
py=/usr/bin/python3

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPOLYVANE_BUILD_GUI=OFF >/dev/null || exit 1
ninja -C "$build" polyvane-cli >/dev/null || exit 1
cli=$build/tools/polyvane-cli
"$py" -c "import vtk, meshio" 2>/dev/null || { echo "python3-vtk9 and python3-meshio are needed" >&2; exit 1; }
"$py" bench/gen_datasets.py "$d" >/dev/null || exit 1

# name | file | VTK reader (read) | VTK reader for the comparable work (and its file) | assimp
datasets=(
    "PLY ascii|torus.ply|vtkPLYReader|vtkPLYReader torus.ply|yes"
    "OBJ|torus.obj|vtkOBJReader|vtkOBJReader torus.obj|yes"
    "STL text|torus_ascii.stl|vtkSTLReader|vtkSTLReader torus_ascii.stl|yes"
    "STL binary|torus_binary.stl|vtkSTLReader|vtkSTLReader torus_binary.stl|yes"
    "VTK tetrahedra|tets.vtk|vtkUnstructuredGridReader|vtkUnstructuredGridReader tets.vtk|no"
    "Medit + .bb|tets.mesh|-|vtkUnstructuredGridReader tets.vtk|no"
    "Tecplot POINT|grid_point.dat|vtkTecplotReader|vtkTecplotReader grid_point.dat|no"
    "Tecplot BLOCK|grid_block.dat|vtkTecplotReader|vtkTecplotReader grid_block.dat|no"
    "VTK STRUCTURED_POINTS|grid_points.vtk|vtkStructuredPointsReader|vtkStructuredPointsReader grid_points.vtk|no"
)

declare -A T INFO SIZE  # T[dataset,tool]: space-separated times of the rounds
. bench/rounds.sh  # the cd above makes paths relative to the tree

selected() { [ -z "${ONLY:-}" ] || [[ ",$ONLY," == *",$1,"* ]]; }

for name_file in "${datasets[@]}"; do
    IFS='|' read -r name file _ <<<"$name_file"
    selected "$name" && cat "$d/$file" >/dev/null  # page cache warm for everyone
done
[ -f "$d/tets.bb" ] && cat "$d/tets.bb" >/dev/null

for ((r = 1; r <= rounds; r++)); do
    for entry in "${datasets[@]}"; do
        IFS='|' read -r name file reader work assimp <<<"$entry"
        selected "$name" || continue
        f=$d/$file
        timed "$name" cli "$cli" info "$f" && INFO["$name"]=$OUT
        load=$("$cli" info --timing "$f" 2>&1 >/dev/null | sed -n 's/.*: load \([0-9.]*\) s.*/\1/p')
        [ -n "$load" ] && add "$name" load "$load"
        if [ "$reader" != "-" ] && timed "$name" vtk-proc "$py" bench/format_peers.py read "$reader" "$f"; then
            read -r _ t pts cells <<<"$OUT"; add "$name" vtk "$t"; SIZE["$name,vtk"]="$pts points, $cells cells"
        fi
        if timed "$name" meshio-proc "$py" bench/format_peers.py read meshio "$f"; then
            read -r _ t pts cells <<<"$OUT"; add "$name" meshio "$t"; SIZE["$name,meshio"]="$pts points, $cells cells"
        fi
        [ "$assimp" = yes ] && timed "$name" assimp assimp info "$f" -r
        read -r wreader wfile <<<"$work"
        if timed "$name" work-proc "$py" bench/format_peers.py work "$wreader" "$d/$wfile"; then
            read -r _ t surf edges <<<"$OUT"; add "$name" work "$t"; SIZE["$name,work"]="$surf surface cells, $edges edges"
        fi
    done
done

ratio() { [[ "$1" == n/a || "$2" == n/a ]] && echo "–" || echo "scale=2; $1 / $2" | bc | sed 's/^\./0./'; }
echo "## File formats ($(date +%F), $rounds interleaved rounds, medians in seconds)"
echo
echo "Machine: $(nproc) cores, $(uptime | sed 's/.*load average: /load average /') at the end of the run."
echo
echo "| Dataset | MiB | info whole | load alone | VTK read (in / process) | meshio read (in / process) | assimp process | fastest peer read | load / fastest | VTK work (in / process) | info / VTK work in |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for entry in "${datasets[@]}"; do
    IFS='|' read -r name file reader work assimp <<<"$entry"
    selected "$name" || continue
    cli_m=$(median "${T["$name,cli"]:-}"); load_m=$(median "${T["$name,load"]:-}")
    vtk_m=$(median "${T["$name,vtk"]:-}"); vtkp_m=$(median "${T["$name,vtk-proc"]:-}")
    me_m=$(median "${T["$name,meshio"]:-}"); mep_m=$(median "${T["$name,meshio-proc"]:-}")
    as_m=$(median "${T["$name,assimp"]:-}")
    wk_m=$(median "${T["$name,work"]:-}"); wkp_m=$(median "${T["$name,work-proc"]:-}")
    # The fastest peer's read: the in-Python reads and assimp's whole process (it has no other).
    best=n/a; who=""
    for c in "vtk:$vtk_m" "meshio:$me_m" "assimp:$as_m"; do
        v=${c#*:}
        [ "$v" = n/a ] && continue
        if [ "$best" = n/a ] || (($(echo "$v < $best" | bc))); then best=$v; who=${c%%:*}; fi
    done
    mb=$(du -m "$d/$file" | cut -f1)
    echo "| $name | $mb | $cli_m | $load_m | $vtk_m / $vtkp_m | $me_m / $mep_m | $as_m | $best ($who) | $(ratio "$load_m" "$best") | $wk_m / $wkp_m | $(ratio "$cli_m" "$wk_m") |"
done
echo
echo "All rounds:"
for entry in "${datasets[@]}"; do
    IFS='|' read -r name _ <<<"$entry"
    selected "$name" || continue
    line="- $name:"
    for tool in cli load vtk vtk-proc meshio meshio-proc assimp work work-proc; do
        [ -n "${T["$name,$tool"]:-}" ] && line+=" $tool=${T["$name,$tool"]# }"
    done
    echo "$line"
    for tool in vtk meshio work; do
        [ -n "${SIZE["$name,$tool"]:-}" ] && echo "  - $tool: ${SIZE["$name,$tool"]}"
    done
    echo "  - polyvane: $(grep -m3 'Count of points\|Count of [0-9]* -gons\|Count of tetrahedrons' <<<"${INFO["$name"]:-}" | tr '\n' ';')"
done
