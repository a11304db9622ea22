"""STL interoperability: Polyvane's text and binary STL read by meshio, and the reverse."""
import os

import meshio
import numpy as np

from common import check, convert, cell_count, finish, info, same_points, tmpdir

d = tmpdir()

# --- Polyvane writes -------------------------------------------------------------------------
points = np.array([[0, 0, 0], [1.5, 0, 0], [1.5, 2.25, 0], [0, 2.25, -0.125], [0.75, 3.5, 1e-3]])
src = os.path.join(d, "surface.off")
with open(src, "w") as f:
    f.write(f"OFF\n{len(points)} 2 0\n")
    f.writelines(f"{p[0]} {p[1]} {p[2]}\n" for p in points)
    f.write("3 0 1 4\n4 0 1 2 3\n")
for flags, name in (((), "text"), (("--binary",), "binary")):
    out = os.path.join(d, f"surface_{name}.stl")
    rc, _, err = convert(src, out, *flags)
    check(f"convert off -> {name} stl", rc == 0 and os.path.exists(out), err)
    if rc != 0:
        continue
    m = meshio.read(out)
    # meshio merges equal corners; Polyvane writes 3 corners per facet (the quad as 2 facets).
    check(f"meshio reads our {name} facets", cell_count(m, ["triangle"]) == 3, m.cells)
    check(f"meshio reads our {name} points", same_points(np.unique(m.points, axis=0), points, 1e-5), m.points)
    rc, counts, text = info(out)
    check(f"our {name} stl reads back: 9 points, 3 triangles",
          rc == 0 and counts.get("points") == 9 and counts.get("3 -gons") == 3, text)

# A hexahedron leaves as its 12 triangles.
cube = os.path.join(d, "cube.vrt")
with open(cube, "w") as f:
    for i, (x, y, z) in enumerate([(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0), (0, 0, 1), (1, 0, 1), (0, 1, 1), (1, 1, 1)]):
        f.write(f"{i + 1} {x} {y} {z}\n")
with open(os.path.join(d, "cube.cel"), "w") as f:
    f.write("1 1 2 3 4 5 6 7 8\n")
out = os.path.join(d, "cube.stl")
rc, _, err = convert(cube, out, "--binary")
if rc == 0:
    m = meshio.read(out)
    check("hexahedron as 12 facets", cell_count(m, ["triangle"]) == 12 and len(m.points) == 8, m)
else:
    check("convert starcd -> binary stl", False, err)

# --- meshio writes ---------------------------------------------------------------------------
pts = np.array([[0.0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]])
tris = np.array([[0, 1, 2], [0, 1, 3], [0, 2, 3], [1, 2, 3]])
for binary in (False, True):
    name = "binary" if binary else "text"
    path = os.path.join(d, f"meshio_{name}.stl")
    meshio.write(path, meshio.Mesh(pts, [("triangle", tris)]), binary=binary)
    rc, counts, text = info(path)
    # Corners are not merged: 4 facets give 12 points (meshio merges them to 4).
    check(f"meshio {name} stl: 12 points, 4 triangles",
          rc == 0 and counts.get("points") == 12 and counts.get("3 -gons") == 4, text)

# A binary file whose header starts with "solid" but has the exact binary size is binary.
path = os.path.join(d, "solid_header.stl")
meshio.write(path, meshio.Mesh(pts, [("triangle", tris)]), binary=True)
with open(path, "r+b") as f:
    f.write(b"solid exported by a CAD tool")
rc, counts, text = info(path)
check("binary with a solid header", rc == 0 and counts.get("points") == 12 and counts.get("3 -gons") == 4, text)

finish()
