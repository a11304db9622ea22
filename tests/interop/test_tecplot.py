"""Tecplot interoperability: Polyvane's .dat read by meshio, meshio's .dat read by Polyvane."""
import os
import re

import meshio
import numpy as np

from common import check, convert, cell_count, finish, info, same_points, tmpdir

d = tmpdir()

# --- Polyvane writes -------------------------------------------------------------------------
# A tetrahedral volume with a vertex function, given to Polyvane in the old block header; the
# writer answers in POINT packing with one FETETRAHEDRON zone.
points = np.array([[0, 0, 0], [1.5, 0, 0], [0, 2.25, 0], [0, 0, -0.125], [1, 1, 1e-3]])
values = [1.0, -2.5, 3e-4, 7.0, 0.0]
src = os.path.join(d, "volume_in.dat")
with open(src, "w") as f:
    f.write('TITLE = "volume"\nVARIABLES = "X", "Y", "Z", "P"\n')
    f.write(f"ZONE N={len(points)}, E=2, F=FEBLOCK, ET=TETRAHEDRON\n")
    for axis in range(3):
        f.write(" ".join(str(p[axis]) for p in points) + "\n")
    f.write(" ".join(str(v) for v in values) + "\n")
    f.write("1 2 3 4\n2 3 4 5\n")
out = os.path.join(d, "volume.dat")
rc, _, err = convert(src, out)
check("convert old block tecplot -> dat", rc == 0 and os.path.exists(out), err)
if rc == 0:
    m = meshio.read(out, file_format="tecplot")
    check("meshio reads our points", same_points(m.points, points, 1e-6), m.points)
    check("meshio reads our tetrahedra", cell_count(m, ["tetra"]) == 2, m.cells)
    data = {k.lower(): v for k, v in m.point_data.items()}
    check("meshio reads our vertex function", "p" in data and np.allclose(sorted(data["p"]), sorted(values), atol=1e-6),
          m.point_data)

# A triangle surface through OFF.
surface = np.array([[0, 0, 0], [2, 0, 0], [2, 1, 0.5], [0, 1, 0.5]])
src = os.path.join(d, "surface.off")
with open(src, "w") as f:
    f.write(f"OFF\n{len(surface)} 2 0\n")
    f.writelines(f"{p[0]} {p[1]} {p[2]}\n" for p in surface)
    f.write("3 0 1 2\n3 0 2 3\n")
out = os.path.join(d, "surface.dat")
rc, _, err = convert(src, out)
check("convert off -> dat", rc == 0, err)
if rc == 0:
    m = meshio.read(out, file_format="tecplot")
    check("meshio reads our surface points", same_points(m.points, surface, 1e-6), m.points)
    check("meshio reads our triangles", cell_count(m, ["triangle"]) == 2, m.cells)

# Triangles and a quadrilateral: the writer gives one zone per kind, each with all vertices;
# meshio reads the first zone of a file only, so it sees the triangle zone.
src = os.path.join(d, "mixed.off")
with open(src, "w") as f:
    f.write("OFF\n5 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 0 0\n4 0 1 2 3\n3 1 4 2\n")
out = os.path.join(d, "mixed.dat")
rc, _, err = convert(src, out)
check("convert mixed kinds off -> dat", rc == 0, err)
if rc == 0:
    with open(out) as f:
        zones = re.findall(r"ZONETYPE=(\w+)", f.read())
    check("one zone per kind", zones == ["FETRIANGLE", "FEQUADRILATERAL"], zones)
    m = meshio.read(out, file_format="tecplot")
    check("meshio reads the first zone (meshio keeps one zone)",
          len(m.points) == 5 and cell_count(m) == 1 and cell_count(m, ["triangle"]) == 1, m.cells)


# --- meshio writes ---------------------------------------------------------------------------
def zone_type(path):
    """The element type meshio chose: the reader's counts follow from it."""
    with open(path) as f:
        found = re.search(r"ZONETYPE\s*=\s*(\w+)", f.read(), re.IGNORECASE)
    return found.group(1).upper() if found else ""


pts = np.array([[0.0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 1]])
path = os.path.join(d, "tets.dat")
meshio.write(path, meshio.Mesh(pts, [("tetra", np.array([[0, 1, 2, 3], [1, 2, 3, 4]]))],
                               point_data={"T": np.arange(5.0)}), file_format="tecplot")
rc, counts, text = info(path)
kind = {"FETETRAHEDRON": "tetrahedrons", "FEBRICK": "hexahedrons"}.get(zone_type(path), "?")
check(f"meshio tetrahedra ({zone_type(path)})",
      rc == 0 and counts.get("points") == 5 and counts.get(kind) == 2 and 'Vertex function #0 = "T"' in text, text)

# Quadrilaterals with a cell value: VARLOCATION makes it a cell function.
quad_pts = np.array([[0.0, 0, 0], [1, 0, 0], [2, 0, 0], [0, 1, 0], [1, 1, 0], [2, 1, 0]])
path = os.path.join(d, "quads.dat")
meshio.write(path, meshio.Mesh(quad_pts, [("quad", np.array([[0, 1, 4, 3], [1, 2, 5, 4]]))],
                               cell_data={"C": [np.array([0.5, 1.5])]}), file_format="tecplot")
rc, counts, text = info(path)
check(f"meshio quadrilaterals with a cell value ({zone_type(path)})",
      rc == 0 and counts.get("points") == 6 and counts.get("4 -gons") == 2 and 'Cell function #0 = "C"' in text, text)

# Triangles: the element type meshio writes decides the kind (FETRIANGLE gives 3-gons, a
# quadrilateral zone gives collapsed 4-gons).
path = os.path.join(d, "tris.dat")
meshio.write(path, meshio.Mesh(quad_pts, [("triangle", np.array([[0, 1, 4], [0, 4, 3], [1, 2, 5]]))]),
             file_format="tecplot")
rc, counts, text = info(path)
kind = {"FETRIANGLE": "3 -gons", "FEQUADRILATERAL": "4 -gons"}.get(zone_type(path), "?")
check(f"meshio triangles ({zone_type(path)})", rc == 0 and counts.get("points") == 6 and counts.get(kind) == 3, text)

# One zone of quadrilaterals and triangles: meshio writes the triangle as a quadrilateral with
# its last node repeated, and the zone type decides the kind, so Polyvane counts three 4-gons.
path = os.path.join(d, "quads_tris.dat")
meshio.write(path, meshio.Mesh(quad_pts, [("quad", np.array([[0, 1, 4, 3], [1, 2, 5, 4]])),
                                          ("triangle", np.array([[0, 1, 4]]))]), file_format="tecplot")
rc, counts, text = info(path)
check(f"meshio quadrilaterals and a triangle in one zone ({zone_type(path)})",
      rc == 0 and counts.get("points") == 6 and counts.get("4 -gons") == 3 and "3 -gons" not in counts, text)

# Flat points: meshio writes the variables X and Y only; the block zone reads with z = 0.
path = os.path.join(d, "flat.dat")
meshio.write(path, meshio.Mesh(quad_pts[:, :2], [("triangle", np.array([[0, 1, 4], [1, 2, 5]]))]),
             file_format="tecplot")
rc, counts, text = info(path)
check("meshio flat triangles (variables X, Y)", rc == 0 and counts.get("points") == 6 and counts.get("3 -gons") == 2,
      text)
back = os.path.join(d, "flat_back.dat")
rc, _, err = convert(path, back)
if rc == 0:
    m = meshio.read(back, file_format="tecplot")
    check("flat points come back with z = 0", same_points(m.points, quad_pts, 1e-6), m.points)
else:
    check("convert flat dat -> dat", False, err)

finish()
