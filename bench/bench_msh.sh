#!/usr/bin/env bash
# The .msh reader on the 1M-tetrahedron volume (bench/gen_msh.py), version 4.1 text and binary,
# beside gmsh reading its own format and meshio, in one run. Per file and round (rounds
# interleaved, ROUNDS of them, default 5; medians reported):
#   cat FILE >/dev/null                 reading the bytes from the page cache
#   bench/msh/msh_load --floor FILE     the load alone, wall and CPU, one pass over the
#                                       mapped bytes in the same process, and the floor: one
#                                       write of as many bytes as the model's arrays into fresh
#                                       memory (what a load pays and `cat` does not)
#   the same with BEFORE's build        when BEFORE names the Release build directory of an
#                                       earlier tree: its load alone in the same rounds
#   polyvane-cli info FILE              the whole process (load, topology, draw buffers, report)
#   gmsh FILE -parse_and_exit           whole process; its start-up is measured on a file of
#                                       one tetrahedron and quoted beside it
#   meshio                              the read alone, timed inside Python (format_peers.py)
# Whole processes: wall time, and CPU (user + system, /usr/bin/time, 10 ms steps), since a
# machine shared with other builds makes wall time noisy. Prints a Markdown section.
set -uo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-5}
build=${BUILD:-build-rel}
d=bench/data
py=/usr/bin/python3

command -v gmsh >/dev/null || { echo "gmsh is needed" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPOLYVANE_BUILD_GUI=OFF >/dev/null || exit 1
cmake --build "$build" -j2 --target polyvane_core polyvane-cli >/dev/null || exit 1
cmake -S bench/msh -B "$build/bench-msh" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOLYVANE_BUILD="$PWD/$build" >/dev/null || exit 1
cmake --build "$build/bench-msh" >/dev/null || exit 1
cli=$build/tools/polyvane-cli
loader=$build/bench-msh/msh_load
before_loader=""
if [ -n "${BEFORE:-}" ]; then
    cmake -S bench/msh -B "$BEFORE/bench-msh" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOLYVANE_BUILD="$PWD/$BEFORE" >/dev/null &&
        cmake --build "$BEFORE/bench-msh" >/dev/null || exit 1
    before_loader=$BEFORE/bench-msh/msh_load
fi
"$py" bench/gen_msh.py "$d" >/dev/null || exit 1

files=("text|tets41.msh" "binary|tets41bin.msh")
declare -A T  # T[file,tool]: space-separated figures of the rounds
cpu_file=$(mktemp)
trap 'rm -f "$cpu_file"' EXIT
. bench/rounds.sh  # the cd above makes paths relative to the tree
# Whole process (replaces the shared timed: this one also records CPU time): records wall and CPU seconds under key,tool and key,tool-cpu.
timed() {
    local key=$1 tool=$2 out s e
    shift 2
    s=$(date +%s%N)
    /usr/bin/time -f "%U %S" -o "$cpu_file" "$@" >/dev/null 2>&1 || return 1
    e=$(date +%s%N)
    read -r user sys <"$cpu_file"
    add "$key" "$tool" "$(echo "scale=4; ($e - $s) / 1000000000" | bc | sed 's/^\./0./')"
    add "$key" "$tool-cpu" "$(echo "$user + $sys" | bc | sed 's/^\./0./')"
}

for entry in "${files[@]}"; do cat "$d/${entry#*|}" >/dev/null; done
for ((r = 1; r <= rounds; r++)); do
    timed tiny gmsh gmsh "$d/tiny41.msh" -parse_and_exit
    for entry in "${files[@]}"; do
        IFS='|' read -r name file <<<"$entry"
        f=$d/$file
        timed "$name" cat cat "$f"
        timed "$name" cli "$cli" info "$f"
        while read -r _ what wall cpu _; do
            add "$name" "$what" "$wall"
            add "$name" "$what-cpu" "$cpu"
        done < <("$loader" --floor "$f")
        if [ -n "$before_loader" ]; then
            while read -r _ what wall cpu _; do
                [ "$what" = load ] && add "$name" before "$wall" && add "$name" before-cpu "$cpu"
            done < <("$before_loader" "$f")
        fi
        timed "$name" gmsh gmsh "$f" -parse_and_exit
        out=$("$py" bench/format_peers.py read meshio "$f" 2>/dev/null) && add "$name" meshio "$(awk '$1 == "read" {print $2}' <<<"$out")"
    done
done

ratio() { [[ "$1" == n/a || "$2" == n/a ]] && echo "–" || echo "scale=2; $1 / $2" | bc | sed 's/^\./0./'; }
echo "## gmsh .msh 4.1, 1M tetrahedra ($(date +%F), $rounds interleaved rounds, medians in seconds)"
echo
echo "Machine: $(nproc) cores shared with other builds, $(uptime | sed 's/.*load average: /load average /') at the end of the run."
echo "gmsh start-up (one-tetrahedron file): wall $(median "${T[tiny,gmsh]:-}"), CPU $(median "${T[tiny,gmsh-cpu]:-}")."
echo
echo "| File | MB | cat (wall / CPU) | pass over mapped bytes (wall / CPU) | floor: write the model's arrays (wall / CPU) | load before (wall / CPU) | Polyvane load alone (wall / CPU) | Polyvane info whole (wall / CPU) | gmsh -parse_and_exit (wall / CPU) | meshio read (wall) | load / fastest peer (wall) | load / gmsh (CPU) | load / cat (wall / CPU) | load / (bytes + floor) (wall / CPU) |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for entry in "${files[@]}"; do
    IFS='|' read -r name file <<<"$entry"
    m() { median "${T["$name,$1"]:-}"; }
    best=$(m gmsh)
    [ "$(m meshio)" != n/a ] && (($(echo "$(m meshio) < $best" | bc))) && best=$(m meshio)
    mb=$(echo "scale=1; $(stat -c %s "$d/$file") / 1000000" | bc)
    sum() { [[ "$1" == n/a || "$2" == n/a ]] && echo n/a || echo "$1 + $2" | bc | sed 's/^\./0./'; }
    echo "| $name | $mb | $(m cat) / $(m cat-cpu) | $(m bytes) / $(m bytes-cpu) | $(m floor) / $(m floor-cpu) | $(m before) / $(m before-cpu) | $(m load) / $(m load-cpu) | $(m cli) / $(m cli-cpu) | $(m gmsh) / $(m gmsh-cpu) | $(m meshio) | $(ratio "$(m load)" "$best") | $(ratio "$(m load-cpu)" "$(m gmsh-cpu)") | $(ratio "$(m load)" "$(m cat)") / $(ratio "$(m load-cpu)" "$(m cat-cpu)") | $(ratio "$(m load)" "$(sum "$(m bytes)" "$(m floor)")") / $(ratio "$(m load-cpu)" "$(sum "$(m bytes-cpu)" "$(m floor-cpu)")") |"
done
echo
echo "All rounds:"
for key in tiny text binary; do
    line="- $key:"
    for tool in cat cat-cpu bytes bytes-cpu floor floor-cpu before before-cpu load load-cpu cli cli-cpu gmsh gmsh-cpu meshio; do
        [ -n "${T["$key,$tool"]:-}" ] && line+=" $tool=${T["$key,$tool"]# }"
    done
    echo "$line"
done
