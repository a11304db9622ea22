#!/usr/bin/env bash
# The binary legacy VTK and VTK XML loads of the one-million-tetrahedron volume, before and
# after a change to the readers, beside VTK's readers and meshio and beside `cat`, in one run.
# Per file and round (rounds interleaved, ROUNDS of them, default 3; medians reported):
#   cat                   every file of the dataset to /dev/null from the page cache, wall and
#                         CPU (/usr/bin/time, 10 ms steps)
#   bytes                 one pass over the mapped file in-process (bench/msh/msh_load)
#   load after / before   the load alone in-process, wall and CPU (msh_load built against the
#                         Release build BUILD, and against BEFORE when given)
#   VTK / meshio read     the read alone inside Python (bench/format_peers.py), wall and CPU
# The inputs come from bench/gen_binary.py and bench/gen_vtkxml.py. meshio's read of the zlib
# .vtu took 114-314 s a round before and is never the fastest: it runs when MESHIO_ZLIB=1.
# BEFORE is a Release build directory of the earlier tree (its libpolyvane_core.a is used).
# Prints a Markdown section on standard output.
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-3}
build=${BUILD:-build-rel}
before=${BEFORE:-}
d=bench/data
py=/usr/bin/python3

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPOLYVANE_BUILD_GUI=OFF >/dev/null || exit 1
cmake --build "$build" -j "${JOBS:-2}" --target polyvane_core >/dev/null || exit 1
loader() {  # builds msh_load against the core library of build directory $1
    cmake -S bench/msh -B "$1/bench-msh" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOLYVANE_BUILD="$PWD/$1" >/dev/null &&
        cmake --build "$1/bench-msh" >/dev/null && echo "$1/bench-msh/msh_load"
}
after_load=$(loader "$build") || exit 1
before_load=""
[ -n "$before" ] && { before_load=$(loader "$before") || exit 1; }
"$py" -c "import vtk, meshio" 2>/dev/null || { echo "python3-vtk9 and python3-meshio are needed" >&2; exit 1; }
"$py" bench/gen_binary.py "$d" >/dev/null && "$py" bench/gen_vtkxml.py "$d" >/dev/null || exit 1

# name | file | the files cat reads | VTK reader | meshio reads it
datasets=(
    "VTK binary 5.1|tets_binary.vtk|tets_binary.vtk|vtkUnstructuredGridReader|yes"
    "VTK binary 4.2|tets_binary42.vtk|tets_binary42.vtk|vtkUnstructuredGridReader|yes"
    "vtu appended raw|tets_raw.vtu|tets_raw.vtu|vtkXMLUnstructuredGridReader|yes"
    "vtu appended zlib|tets_zlib.vtu|tets_zlib.vtu|vtkXMLUnstructuredGridReader|${MESHIO_ZLIB:-no}"
    "pvtu, 4 pieces|tets4.pvtu|tets4.pvtu tets4_0.vtu tets4_1.vtu tets4_2.vtu tets4_3.vtu|vtkXMLPUnstructuredGridReader|no"
)

declare -A T
. bench/rounds.sh  # the cd above makes paths relative to the tree
cpufile=$(mktemp)
trap 'rm -f "$cpufile"' EXIT
for entry in "${datasets[@]}"; do
    IFS='|' read -r _ _ files _ <<<"$entry"
    for f in $files; do cat "$d/$f" >/dev/null; done
done

peer() {  # key tool reader file: the read alone, wall and CPU
    local out
    out=$("$py" bench/format_peers.py read "$3" "$4" 2>/dev/null) || return 1
    add "$1" "$2" "$(awk '$1 == "read" {print $2}' <<<"$out")"
    add "$1" "$2-cpu" "$(awk '$1 == "cpu" {print $2}' <<<"$out")"
}
load() {  # key tool loader file: the load alone (and, for the after build, the bytes pass)
    local what wall cpu
    while read -r _ what wall cpu _; do
        if [ "$what" = load ]; then
            add "$1" "$2" "$wall"; add "$1" "$2-cpu" "$cpu"
        elif [ "$2" = after ]; then
            add "$1" bytes "$wall"; add "$1" bytes-cpu "$cpu"
        fi
    done < <("$3" "$4" 2>/dev/null)
}

for ((r = 1; r <= rounds; r++)); do
    for entry in "${datasets[@]}"; do
        IFS='|' read -r name file files reader meshio <<<"$entry"
        f=$d/$file
        paths=()
        for x in $files; do paths+=("$d/$x"); done
        s=$(date +%s%N)
        /usr/bin/time -f "%U %S" -o "$cpufile" cat "${paths[@]}" >/dev/null
        e=$(date +%s%N)
        add "$name" cat "$(seconds "$s" "$e")"
        add "$name" cat-cpu "$(awk '{print $1 + $2}' "$cpufile")"
        load "$name" after "$after_load" "$f"
        [ -n "$before_load" ] && load "$name" before "$before_load" "$f"
        peer "$name" vtk "$reader" "$f"
        [ "$meshio" = yes ] && peer "$name" meshio meshio "$f"
    done
done

ratio() { [[ "$1" == n/a || "$2" == n/a ]] && echo "–" || echo "scale=2; $1 / $2" | bc | sed 's/^\./0./'; }
lesser() { [[ "$2" == n/a ]] || { [[ "$1" != n/a ]] && (($(echo "$1 < $2" | bc))); } && echo "$1" || echo "$2"; }
echo "## Binary legacy VTK and VTK XML loads ($(date +%F), $rounds interleaved rounds, medians in seconds)"
echo
echo "Machine: $(nproc) cores, shared with other builds; $(uptime | sed 's/.*load average: /load average /') at the end of the run."
echo
echo "| File | MiB | cat (wall / CPU) | bytes pass (wall / CPU) | load before (wall / CPU) | load after (wall / CPU) | VTK read (wall / CPU) | meshio read (wall / CPU) | after / before (wall / CPU) | after / fastest peer (wall / CPU) | after / cat (wall) | after / bytes pass (wall / CPU) |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
for entry in "${datasets[@]}"; do
    IFS='|' read -r name file files _ _ <<<"$entry"
    m() { median "${T["$name,$1"]:-}"; }
    mb=0
    for x in $files; do mb=$((mb + $(stat -c %s "$d/$x"))); done
    mb=$((mb / 1048576))
    best=$(lesser "$(m vtk)" "$(m meshio)"); best_cpu=$(lesser "$(m vtk-cpu)" "$(m meshio-cpu)")
    echo "| $name | $mb | $(m cat) / $(m cat-cpu) | $(m bytes) / $(m bytes-cpu) | $(m before) / $(m before-cpu) | $(m after) / $(m after-cpu) | $(m vtk) / $(m vtk-cpu) | $(m meshio) / $(m meshio-cpu) | $(ratio "$(m after)" "$(m before)") / $(ratio "$(m after-cpu)" "$(m before-cpu)") | $(ratio "$(m after)" "$best") / $(ratio "$(m after-cpu)" "$best_cpu") | $(ratio "$(m after)" "$(m cat)") | $(ratio "$(m after)" "$(m bytes)") / $(ratio "$(m after-cpu)" "$(m bytes-cpu)") |"
done
echo
echo "All rounds:"
for entry in "${datasets[@]}"; do
    IFS='|' read -r name _ <<<"$entry"
    line="- $name:"
    for tool in cat cat-cpu bytes bytes-cpu before before-cpu after after-cpu vtk vtk-cpu meshio meshio-cpu; do
        [ -n "${T["$name,$tool"]:-}" ] && line+=" $tool=${T["$name,$tool"]# }"
    done
    echo "$line"
done
