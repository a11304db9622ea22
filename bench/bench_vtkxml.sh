#!/usr/bin/env bash
# The VTK XML readers on the one-million-tetrahedron volume beside VTK's XML readers and meshio,
# in one run. Per dataset and round (rounds interleaved, ROUNDS of them, default 5; medians):
#   cat                          every file of the dataset to /dev/null, from the page cache
#   polyvane-cli info            the whole process (load, topology, draw buffers, report)
#   polyvane-cli info --timing   the load phase alone, from its standard-error line
#   VTK / meshio read            the read alone, timed inside Python (bench/format_peers.py),
#                                and the whole process
# The inputs come from bench/gen_vtkxml.py. Prints a Markdown section on standard output.
# Needs python3-vtk9 and python3-meshio. The Release build goes to BUILD (default build-rel).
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
"$py" bench/gen_vtkxml.py "$d" >/dev/null || exit 1

# name | file | the files cat reads | VTK reader | meshio reads it
datasets=(
    "vtu appended raw|tets_raw.vtu|tets_raw.vtu|vtkXMLUnstructuredGridReader|yes"
    "vtu appended raw zlib|tets_zlib.vtu|tets_zlib.vtu|vtkXMLUnstructuredGridReader|yes"
    "pvtu, 4 pieces|tets4.pvtu|tets4.pvtu tets4_0.vtu tets4_1.vtu tets4_2.vtu tets4_3.vtu|vtkXMLPUnstructuredGridReader|no"
)

declare -A T
. bench/rounds.sh  # the cd above makes paths relative to the tree
catted() {  # cat's time, its bytes going to /dev/null rather than into a variable
    local key=$1; shift
    local s e
    s=$(date +%s%N)
    cat "$@" >/dev/null || return 1
    e=$(date +%s%N)
    add "$key" cat "$(seconds "$s" "$e")"
}
cpu() {  # user+system seconds of a command, from GNU time's format
    /usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -n 1 | awk '{print $1 + $2}'
}

for entry in "${datasets[@]}"; do
    IFS='|' read -r _ _ files _ <<<"$entry"
    for f in $files; do cat "$d/$f" >/dev/null; done
done

for ((r = 1; r <= rounds; r++)); do
    for entry in "${datasets[@]}"; do
        IFS='|' read -r name file files reader meshio <<<"$entry"
        f=$d/$file
        paths=()
        for x in $files; do paths+=("$d/$x"); done
        catted "$name" "${paths[@]}"
        timed "$name" cli "$cli" info "$f"
        load=$("$cli" info --timing "$f" 2>&1 >/dev/null | sed -n 's/.*: load \([0-9.]*\) s.*/\1/p')
        [ -n "$load" ] && add "$name" load "$load"
        [ -x /usr/bin/time ] && add "$name" cli-cpu "$(cpu "$cli" info "$f")"
        if timed "$name" vtk-proc "$py" bench/format_peers.py read "$reader" "$f"; then
            read -r _ t _ <<<"$OUT"; add "$name" vtk "$t"
        fi
        if [ "$meshio" = yes ] && timed "$name" meshio-proc "$py" bench/format_peers.py read meshio "$f"; then
            read -r _ t _ <<<"$OUT"; add "$name" meshio "$t"
        fi
    done
done

ratio() { [[ "$1" == n/a || "$2" == n/a ]] && echo "–" || echo "scale=2; $1 / $2" | bc | sed 's/^\./0./'; }
echo "## VTK XML ($(date +%F), $rounds interleaved rounds, medians in seconds)"
echo
echo "Machine: $(nproc) cores, shared with other builds; $(uptime | sed 's/.*load average: /load average /') at the end of the run."
echo
echo "| Dataset | MiB | cat | info whole (CPU) | load alone | VTK read (in / process) | meshio read (in / process) | load / fastest peer | load / cat |"
echo "|---|---|---|---|---|---|---|---|---|"
for entry in "${datasets[@]}"; do
    IFS='|' read -r name file files reader meshio <<<"$entry"
    mb=0
    for x in $files; do mb=$((mb + $(stat -c %s "$d/$x"))); done
    mb=$((mb / 1048576))
    cat_m=$(median "${T["$name,cat"]:-}"); cli_m=$(median "${T["$name,cli"]:-}")
    cpu_m=$(median "${T["$name,cli-cpu"]:-}"); load_m=$(median "${T["$name,load"]:-}")
    vtk_m=$(median "${T["$name,vtk"]:-}"); vtkp_m=$(median "${T["$name,vtk-proc"]:-}")
    me_m=$(median "${T["$name,meshio"]:-}"); mep_m=$(median "${T["$name,meshio-proc"]:-}")
    best=$vtk_m
    if [ "$me_m" != n/a ] && { [ "$best" = n/a ] || (($(echo "$me_m < $best" | bc))); }; then best=$me_m; fi
    echo "| $name | $mb | $cat_m | $cli_m ($cpu_m) | $load_m | $vtk_m / $vtkp_m | $me_m / $mep_m | $(ratio "$load_m" "$best") | $(ratio "$load_m" "$cat_m") |"
done
echo
echo "All rounds:"
for entry in "${datasets[@]}"; do
    IFS='|' read -r name _ <<<"$entry"
    line="- $name:"
    for tool in cat cli cli-cpu load vtk vtk-proc meshio meshio-proc; do
        [ -n "${T["$name,$tool"]:-}" ] && line+=" $tool=${T["$name,$tool"]# }"
    done
    echo "$line"
done
