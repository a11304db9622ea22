#!/usr/bin/env bash
# Times `polyvane-cli info` against two independent readers on the same ~1M-triangle OFF file:
# assimp (`assimp info -r`) and meshio (`meshio.read`). Runs are interleaved, RUNS rounds
# (default 5), and the median wall time of each is reported, with the load phase of
# `polyvane-cli info --timing` and meshio's read alone (without interpreter start-up).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
build=build-bench-cli
data=bench/data/torus.off

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPOLYVANE_BUILD_GUI=OFF >/dev/null
ninja -C "$build" polyvane-cli >/dev/null
cli=$build/tools/polyvane-cli

mkdir -p bench/data
[ -f "$data" ] || python3 bench/gen_surface.py "$data"

# The Debian meshio lives with the system interpreter; a user-installed python3 may lack it.
py=python3
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c "import meshio" 2>/dev/null; then py=$candidate; break; fi
done

now() { date +%s.%N; }
elapsed() { python3 -c "print(f'{$2 - $1:.4f}')"; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

cat "$data" >/dev/null  # page cache warm for everyone
declare -a t_cli t_load t_assimp t_meshio t_meshio_read
for ((r = 1; r <= runs; r++)); do
    s=$(now); "$cli" info "$data" >/dev/null; e=$(now); t_cli+=("$(elapsed "$s" "$e")")
    load=$("$cli" info --timing "$data" 2>&1 >/dev/null | sed -n 's/.*: load \([0-9.]*\) s.*/\1/p')
    t_load+=("$load")
    s=$(now); assimp info "$data" -r >/dev/null 2>&1; e=$(now); t_assimp+=("$(elapsed "$s" "$e")")
    s=$(now)
    read_only=$("$py" -c "import sys, time, meshio
t = time.perf_counter(); meshio.read(sys.argv[1]); print(f'{time.perf_counter() - t:.4f}')" "$data")
    e=$(now); t_meshio+=("$(elapsed "$s" "$e")"); t_meshio_read+=("$read_only")
done

echo "file: $data ($(du -m "$data" | cut -f1) MB), $runs interleaved runs, median wall time in seconds"
printf '%-34s %s\n' "polyvane-cli info (whole run)" "$(median "${t_cli[@]}")"
printf '%-34s %s\n' "polyvane-cli load phase alone" "$(median "${t_load[@]}")"
printf '%-34s %s\n' "assimp info -r (whole run)" "$(median "${t_assimp[@]}")"
printf '%-34s %s\n' "meshio.read (whole python run)" "$(median "${t_meshio[@]}")"
printf '%-34s %s\n' "meshio.read alone" "$(median "${t_meshio_read[@]}")"
echo "all runs: cli=${t_cli[*]} load=${t_load[*]} assimp=${t_assimp[*]} meshio=${t_meshio[*]} meshio_read=${t_meshio_read[*]}"
"$cli" info --timing "$data" 2>&1 >/dev/null | tail -n 1
