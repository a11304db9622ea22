#!/usr/bin/env bash
# The binary PLY and binary legacy VTK readers beside the readers a user would pick instead, and
# beside `cat` reading the same file from the page cache, in one run.
# Per dataset and round (rounds interleaved, ROUNDS of them, default 5; medians reported):
#   cat FILE >/dev/null          whole process, from the page cache
#   polyvane-cli info            whole process (load, topology, draw buffers, report), and its
#                                CPU time (user + system)
#   polyvane-cli info --timing   the load phase alone, from its standard-error line
#   each peer's read             the read alone timed inside Python (bench/format_peers.py):
#                                VTK's reader and meshio; assimp (`assimp info -r`) whole process
# The inputs come from bench/gen_binary.py. Prints a Markdown section on standard output.
# Needs python3-vtk9, python3-meshio and assimp-utils (installed here when missing).
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-5}
build=${BUILD:-build-rel}
d=bench/data
py=/usr/bin/python3

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPOLYVANE_BUILD_GUI=OFF >/dev/null || exit 1
cmake --build "$build" -j "${JOBS:-2}" --target polyvane-cli >/dev/null || exit 1
cli=$build/tools/polyvane-cli
"$py" -c "import vtk, meshio" 2>/dev/null || { echo "python3-vtk9 and python3-meshio are needed" >&2; exit 1; }
command -v assimp >/dev/null || apt-get install -y assimp-utils >/dev/null 2>&1 || echo "assimp-utils missing: no assimp column" >&2
"$py" bench/gen_binary.py "$d" >/dev/null || exit 1

# name | file | VTK reader | assimp
datasets=(
    "PLY binary (1M triangles)|torus_binary.ply|vtkPLYReader|yes"
    "VTK binary 5.1 (1M tetrahedra)|tets_binary.vtk|vtkUnstructuredGridReader|no"
    "VTK binary 4.2 (1M tetrahedra)|tets_binary42.vtk|vtkUnstructuredGridReader|no"
)

declare -A T INFO SIZE  # T[dataset,tool]: space-separated times of the rounds
. bench/rounds.sh  # the cd above makes paths relative to the tree

for entry in "${datasets[@]}"; do
    IFS='|' read -r _ file _ <<<"$entry"
    cat "$d/$file" >/dev/null  # page cache warm for everyone
done
cpufile=$(mktemp)
trap 'rm -f "$cpufile"' EXIT

for ((r = 1; r <= rounds; r++)); do
    for entry in "${datasets[@]}"; do
        IFS='|' read -r name file reader assimp <<<"$entry"
        f=$d/$file
        s=$(date +%s%N)
        cat "$f" >/dev/null
        e=$(date +%s%N)
        add "$name" cat "$(seconds "$s" "$e")"
        s=$(date +%s%N)
        if OUT=$(/usr/bin/time -f "%U %S" -o "$cpufile" "$cli" info "$f" 2>/dev/null); then
            e=$(date +%s%N)
            add "$name" cli "$(seconds "$s" "$e")"
            add "$name" cpu "$(awk '{print $1 + $2}' "$cpufile")"
            INFO["$name"]=$OUT
        fi
        load=$("$cli" info --timing "$f" 2>&1 >/dev/null | sed -n 's/.*: load \([0-9.]*\) s.*/\1/p')
        [ -n "$load" ] && add "$name" load "$load"
        if timed "$name" vtk-proc "$py" bench/format_peers.py read "$reader" "$f"; then
            read -r _ t pts cells <<<"$OUT"; add "$name" vtk "$t"; SIZE["$name,vtk"]="$pts points, $cells cells"
        fi
        if timed "$name" meshio-proc "$py" bench/format_peers.py read meshio "$f"; then
            read -r _ t pts cells <<<"$OUT"; add "$name" meshio "$t"; SIZE["$name,meshio"]="$pts points, $cells cells"
        fi
        [ "$assimp" = yes ] && command -v assimp >/dev/null && timed "$name" assimp assimp info "$f" -r
    done
done

ratio() { [[ "$1" == n/a || "$2" == n/a ]] && echo "–" || echo "scale=2; $1 / $2" | bc | sed 's/^\./0./'; }
echo "## Binary PLY and binary legacy VTK ($(date +%F), $rounds interleaved rounds, medians in seconds)"
echo
echo "Machine: $(nproc) cores, shared with other builds; $(uptime | sed 's/.*load average: /load average /') at the end of the run."
echo
echo "| Dataset | MiB | cat | info whole | info CPU | load alone | load / cat | VTK read (in / process) | meshio read (in / process) | assimp process | fastest peer read | load / fastest |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
for entry in "${datasets[@]}"; do
    IFS='|' read -r name file reader assimp <<<"$entry"
    cat_m=$(median "${T["$name,cat"]:-}")
    cli_m=$(median "${T["$name,cli"]:-}"); cpu_m=$(median "${T["$name,cpu"]:-}"); load_m=$(median "${T["$name,load"]:-}")
    vtk_m=$(median "${T["$name,vtk"]:-}"); vtkp_m=$(median "${T["$name,vtk-proc"]:-}")
    me_m=$(median "${T["$name,meshio"]:-}"); mep_m=$(median "${T["$name,meshio-proc"]:-}")
    as_m=$(median "${T["$name,assimp"]:-}")
    best=n/a; who=""
    for c in "vtk:$vtk_m" "meshio:$me_m" "assimp:$as_m"; do
        v=${c#*:}
        [ "$v" = n/a ] && continue
        if [ "$best" = n/a ] || (($(echo "$v < $best" | bc))); then best=$v; who=${c%%:*}; fi
    done
    mb=$(du -m "$d/$file" | cut -f1)
    echo "| $name | $mb | $cat_m | $cli_m | $cpu_m | $load_m | $(ratio "$load_m" "$cat_m") | $vtk_m / $vtkp_m | $me_m / $mep_m | $as_m | $best ($who) | $(ratio "$load_m" "$best") |"
done
echo
echo "All rounds:"
for entry in "${datasets[@]}"; do
    IFS='|' read -r name _ <<<"$entry"
    line="- $name:"
    for tool in cat cli cpu load vtk vtk-proc meshio meshio-proc assimp; do
        [ -n "${T["$name,$tool"]:-}" ] && line+=" $tool=${T["$name,$tool"]# }"
    done
    echo "$line"
    for tool in vtk meshio; do
        [ -n "${SIZE["$name,$tool"]:-}" ] && echo "  - $tool: ${SIZE["$name,$tool"]}"
    done
    echo "  - polyvane: $(grep -m3 'Count of points\|Count of [0-9]* -gons\|Count of tetrahedrons' <<<"${INFO["$name"]:-}" | tr '\n' ';')"
done
