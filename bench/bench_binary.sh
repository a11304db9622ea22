#!/usr/bin/env bash
# The binary PLY and binary legacy VTK readers beside the readers a user would pick instead, and
# beside `cat` reading the same file from the page cache, in one run.
# Per dataset and round (rounds interleaved, ROUNDS of them, default 5; medians reported):
#   cat FILE >/dev/null          whole process, from the page cache
#   polyvane-cli info            whole process (load, topology, draw buffers, report), and its
#                                CPU time (user + system)
#   polyvane-cli info --timing   the load phase alone, from its standard-error line
#   bench/msh/msh_load --floor   the load alone in-process, wall and CPU (both cores counted),
#                                one pass over the mapped bytes, and the floor: one write of as
#                                many bytes as the model's arrays into fresh memory
#   the same with BEFORE's build when BEFORE names the Release build directory of an earlier
#                                tree: its load alone in-process, in the same rounds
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
loader() {  # builds msh_load against the core library of build directory $1
    cmake -S bench/msh -B "$1/bench-msh" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOLYVANE_BUILD="$PWD/$1" >/dev/null &&
        cmake --build "$1/bench-msh" >/dev/null && echo "$1/bench-msh/msh_load"
}
after_load=$(loader "$build") || exit 1
before_load=""
[ -n "${BEFORE:-}" ] && { before_load=$(loader "$BEFORE") || exit 1; }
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
        while read -r _ what wall cpu _; do
            add "$name" "in-$what" "$wall"; add "$name" "in-$what-cpu" "$cpu"
        done < <("$after_load" --floor "$f" 2>/dev/null)
        if [ -n "$before_load" ]; then
            while read -r _ what wall cpu _; do
                [ "$what" = load ] && add "$name" before "$wall" && add "$name" before-cpu "$cpu"
            done < <("$before_load" "$f" 2>/dev/null)
        fi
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
echo "In-process (bench/msh/msh_load; CPU counts both cores):"
echo
echo "| Dataset | cat (wall) | bytes pass (wall / CPU) | floor (wall / CPU) | load before (wall / CPU) | load after (wall / CPU) | after / before (wall / CPU) | after / cat (wall) | after / (bytes + floor) (wall / CPU) |"
echo "|---|---|---|---|---|---|---|---|---|"
sum() { [[ "$1" == n/a || "$2" == n/a ]] && echo n/a || echo "$1 + $2" | bc | sed 's/^\./0./'; }
for entry in "${datasets[@]}"; do
    IFS='|' read -r name _ <<<"$entry"
    m() { median "${T["$name,$1"]:-}"; }
    echo "| $name | $(m cat) | $(m in-bytes) / $(m in-bytes-cpu) | $(m in-floor) / $(m in-floor-cpu) | $(m before) / $(m before-cpu) | $(m in-load) / $(m in-load-cpu) | $(ratio "$(m in-load)" "$(m before)") / $(ratio "$(m in-load-cpu)" "$(m before-cpu)") | $(ratio "$(m in-load)" "$(m cat)") | $(ratio "$(m in-load)" "$(sum "$(m in-bytes)" "$(m in-floor)")") / $(ratio "$(m in-load-cpu)" "$(sum "$(m in-bytes-cpu)" "$(m in-floor-cpu)")") |"
done
echo
echo "All rounds:"
for entry in "${datasets[@]}"; do
    IFS='|' read -r name _ <<<"$entry"
    line="- $name:"
    for tool in cat cli cpu load in-bytes in-bytes-cpu in-floor in-floor-cpu before before-cpu in-load in-load-cpu vtk vtk-proc meshio meshio-proc assimp; do
        [ -n "${T["$name,$tool"]:-}" ] && line+=" $tool=${T["$name,$tool"]# }"
    done
    echo "$line"
    for tool in vtk meshio; do
        [ -n "${SIZE["$name,$tool"]:-}" ] && echo "  - $tool: ${SIZE["$name,$tool"]}"
    done
    echo "  - polyvane: $(grep -m3 'Count of points\|Count of [0-9]* -gons\|Count of tetrahedrons' <<<"${INFO["$name"]:-}" | tr '\n' ';')"
done
