#!/usr/bin/env bash
# Many small zones: `polyvane-cli info` on Tecplot files of 10^4 .. 10^6 one-point zones and of
# one-triangle zones (bench/gen_zones.py), with wall time, CPU time and peak resident memory
# from /usr/bin/time -v. CLI=path compares another build (for example one made before a change)
# on the same files, run by run; SIZES overrides the zone counts.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-release
sizes=${SIZES:-"10000 100000 1000000"}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOLYVANE_SANITIZE=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target polyvane-cli >/dev/null
clis=("$build/tools/polyvane-cli")
[ -n "${CLI:-}" ] && clis+=("$CLI")

mkdir -p bench/data
# CPU time grows with the machine's load here: quote the load average with the figures.
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %-28s %9s %9s %10s\n' file cli "wall (s)" "cpu (s)" "peak (MB)"
for n in $sizes; do
    for kind in point triangle; do
        data=bench/data/zones-$kind-$n.dat
        [ -f "$data" ] || python3 bench/gen_zones.py "$data" "$kind" "$n"
        cat "$data" >/dev/null
        for cli in "${clis[@]}"; do
            log=$(mktemp)
            /usr/bin/time -v "$cli" info "$data" >/dev/null 2>"$log" || true
            wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log" |
                awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
            user=$(sed -n 's/.*User time (seconds): //p' "$log")
            sys=$(sed -n 's/.*System time (seconds): //p' "$log")
            peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
            printf '%-34s %-28s %9.2f %9.2f %10.0f\n' "$(basename "$data")" "$cli" "$wall" \
                "$(echo "$user + $sys" | bc)" "$(echo "$peak / 1024" | bc)"
            rm -f "$log"
        done
    done
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
