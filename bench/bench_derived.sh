#!/usr/bin/env bash
# Derived views beside VTK, in one run: the isosurfaces of a 160^3 grid at 3 values spaced as
# the isosurface panel spaces them, and the plane cut through the centre of a block of about
# one million tetrahedra. Polyvane's operation times come from bench/derived (the model
# operation alone, after loading); VTK's from bench/derived_peers.py (the filters alone, after
# reading): vtkContourFilter and vtkFlyingEdges3D, and vtkExtractGeometry keeping whole cells
# followed by vtkDataSetSurfaceFilter. `polyvane-cli isosurface` and `cut` are timed whole
# (load, operation, write) when the CLI has them. Rounds are interleaved, ROUNDS of them
# (default 3), each taking the median of RUNS repetitions (default 3); BEFORE_BENCH, the
# bench_derived program of an earlier tree, runs in the same rounds. The medians over the
# rounds are printed and written to bench/RESULTS.md in place of the previous run's section.
# Needs python3-vtk9 and python3-numpy.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-3}
runs=${RUNS:-3}
build=build-bench-derived
grid=bench/data/grid160.vtk
tets=bench/data/tets1m.vtk
# Through the centre of the 55^3 block, oblique, and through no vertex.
point=27.5,27.5,27.5
normal=1,0.5,0.25

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPOLYVANE_BUILD_GUI=OFF >/dev/null
ninja -C "$build" polyvane_core polyvane-cli >/dev/null
cmake -S bench/derived -B "$build/bench-derived" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPOLYVANE_BUILD="$PWD/$build" >/dev/null
ninja -C "$build/bench-derived" >/dev/null
bench=$build/bench-derived/bench_derived
cli=$build/tools/polyvane-cli

# The Debian VTK lives with the system interpreter.
py=/usr/bin/python3
"$py" -c "import vtk, numpy" 2>/dev/null || { echo "python3-vtk9 and python3-numpy are needed" >&2; exit 1; }
mkdir -p bench/data
[ -f "$grid" ] && [ -f "$tets" ] || "$py" bench/derived_peers.py generate "$grid" "$tets"
cli_has() { "$cli" --help 2>/dev/null | grep -q "polyvane-cli $1"; }

now() { date +%s.%N; }
sub() { python3 -c "print(f'{$2 - $1:.4f}')"; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
field() { awk -v k="$1" '$1 == k {print $2}'; }
peer() { awk -v k="$1" '$1 == k {print $2, $3}'; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

before=${BEFORE_BENCH:-}
declare -a p_iso p_cut r_iso r_cut v_contour v_flying v_cut c_iso c_cut b_iso b_cut
for ((r = 1; r <= rounds; r++)); do
    if [ -n "$before" ]; then
        b_iso+=("$(field time <<<"$("$before" iso "$grid" 3 "$runs")")")
        b_cut+=("$(field time <<<"$("$before" cut "$tets" "$point" "$normal" "$runs")")")
    fi
    res=$("$bench" iso "$grid" 3 "$runs")
    p_iso+=("$(field time <<<"$res")"); r_iso+=("$(field rebuild <<<"$res")"); p_iso_polys=$(field polygons <<<"$res")
    res=$("$py" bench/derived_peers.py iso "$grid" 3 "$runs")
    read -r t n <<<"$(peer vtkContourFilter <<<"$res")"; v_contour+=("$t"); v_contour_polys=$n
    read -r t n <<<"$(peer vtkFlyingEdges3D <<<"$res")"; v_flying+=("$t"); v_flying_polys=$n
    res=$("$bench" cut "$tets" "$point" "$normal" "$runs")
    p_cut+=("$(field time <<<"$res")"); r_cut+=("$(field rebuild <<<"$res")"); p_cut_polys=$(field polygons <<<"$res")
    res=$("$py" bench/derived_peers.py cut "$tets" "$point" "$normal" "$runs")
    read -r t n <<<"$(peer vtkExtractGeometry+vtkDataSetSurfaceFilter <<<"$res")"; v_cut+=("$t"); v_cut_polys=$n
    if cli_has isosurface; then
        s=$(now); "$cli" isosurface --force "$grid" "$out/iso.off" --count 3 >/dev/null; e=$(now)
        c_iso+=("$(sub "$s" "$e")")
    fi
    if cli_has cut; then
        s=$(now); "$cli" cut --force "$tets" "$out/cut.vtk" --point "$point" --normal "$normal" >/dev/null; e=$(now)
        c_cut+=("$(sub "$s" "$e")")
    fi
done

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
pi=$(median "${p_iso[@]}"); vc=$(median "${v_contour[@]}"); vf=$(median "${v_flying[@]}")
pc=$(median "${p_cut[@]}"); vx=$(median "${v_cut[@]}")
ri=$(median "${r_iso[@]}"); rc=$(median "${r_cut[@]}")
ci=${c_iso[*]:+$(median "${c_iso[@]}")}; cc=${c_cut[*]:+$(median "${c_cut[@]}")}
report=$(cat <<EOF

## Derived views ($(date +%F), $rounds interleaved rounds of the median of $runs)

Inputs: $grid (160^3 points, one scalar field; values at 3 evenly spaced levels inside its range)
and $tets ($(grep -m1 '^CELLS' "$tets" | cut -d' ' -f2) tetrahedra), cut through ($point) with normal ($normal).
Operation times in seconds, after loading; VTK's are its filters' Update() after reading.

| Operation | Polyvane (s) | Polygons | Peer | Peer (s) | Peer polygons | Polyvane / peer |
|---|---|---|---|---|---|---|
| Isosurfaces, 3 values | $pi | $p_iso_polys | vtkContourFilter | $vc | $v_contour_polys | $(ratio "$pi" "$vc") |
| Isosurfaces, 3 values | $pi | $p_iso_polys | vtkFlyingEdges3D | $vf | $v_flying_polys | $(ratio "$pi" "$vf") |
| Plane cut, whole cells + surface | $pc | $p_cut_polys | vtkExtractGeometry + vtkDataSetSurfaceFilter | $vx | $v_cut_polys | $(ratio "$pc" "$vx") |

Of Polyvane's times, the part that prepares the result for drawing (timed again on its own, in fresh memory as the operation had it):
isosurfaces ${ri} s (the new model's topology and draw buffers, so the surfaces themselves take
about $(python3 -c "print(f'{$pi - $ri:.4f}')") s), cut ${rc} s (the surface-face rebuild, one sort of the face records, and the
draw buffers; the cells themselves are classified in the rest).

${before:+Before ($before), same rounds: isosurfaces $(median "${b_iso[@]}") s, cut $(median "${b_cut[@]}") s.
}Whole \`polyvane-cli\` runs (load, operation, write): isosurface ${ci:-not available in this CLI}, cut ${cc:-not available in this CLI}.
All rounds: polyvane iso=${p_iso[*]} contour=${v_contour[*]} flying=${v_flying[*]} cut=${p_cut[*]} vtk cut=${v_cut[*]}.
EOF
)
echo "$report"
# Replaces the previous "Derived views" section (up to the next heading) so that reruns do not
# pile up; the other sections of the file are left as they are.
REPORT="$report" python3 - bench/RESULTS.md <<'PY'
import os, re, sys
path = sys.argv[1]
text = open(path).read() if os.path.exists(path) else ""
new = os.environ["REPORT"].strip("\n") + "\n"
section = re.compile(r"^## Derived views.*?(?=^## |\Z)", re.S | re.M)
if section.search(text):
    text = section.sub(lambda m: new + "\n", text, count=1)
else:
    text = text.rstrip("\n") + "\n\n" + new
open(path, "w").write(text)
PY
