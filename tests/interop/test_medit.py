"""Medit interoperability: Polyvane's .mesh read by meshio, meshio's .mesh read by Polyvane."""
import os

import meshio
import numpy as np

from common import check, convert, cell_count, finish, info, same_points, tmpdir

d = tmpdir()

# --- Polyvane writes -------------------------------------------------------------------------
# A surface with a triangle, a quadrilateral and a pentagon: the pentagon has no Medit keyword
# and leaves as a fan of 3 triangles.
points = np.array([[0, 0, 0], [1.5, 0, 0], [1.5, 2.25, 0], [0, 2.25, -0.125], [0.75, 3.5, 1e-3], [3, 3, 3]])
src = os.path.join(d, "surface.off")
with open(src, "w") as f:
    f.write(f"OFF\n{len(points)} 3 0\n")
    f.writelines(f"{p[0]} {p[1]} {p[2]}\n" for p in points)
    f.write("3 0 1 5\n4 0 1 2 3\n5 0 1 2 4 3\n")
out = os.path.join(d, "surface.mesh")
rc, _, err = convert(src, out)
check("convert off -> mesh", rc == 0 and os.path.exists(out), err)
if rc == 0:
    m = meshio.read(out)
    check("meshio reads our points", same_points(m.points, points, 1e-6), m.points)
    check("pentagon as a fan: 4 triangles", cell_count(m, ["triangle"]) == 4, m.cells)
    check("meshio reads our quad", cell_count(m, ["quad"]) == 1, m.cells)

# A hexahedron through the StarCD pair.
cube = os.path.join(d, "cube.vrt")
corners = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0), (0, 0, 1), (1, 0, 1), (0, 1, 1), (1, 1, 1)]
with open(cube, "w") as f:
    for i, (x, y, z) in enumerate(corners):
        f.write(f"{i + 1} {x} {y} {z}\n")
with open(os.path.join(d, "cube.cel"), "w") as f:
    f.write("1 1 2 3 4 5 6 7 8\n")
out = os.path.join(d, "cube.mesh")
rc, _, err = convert(cube, out)
check("convert starcd -> mesh", rc == 0, err)
if rc == 0:
    m = meshio.read(out)
    check("hexahedron kept", len(m.points) == 8 and cell_count(m, ["hexahedron"]) == 1, m)
    check("hexahedron corners", same_points(m.points, np.array(corners, dtype=float), 1e-6), m.points)

# --- meshio writes ---------------------------------------------------------------------------
pts = np.array([[0.0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 1]])
tets = np.array([[0, 1, 2, 3], [1, 2, 3, 4]])
path = os.path.join(d, "tets.mesh")
meshio.write(path, meshio.Mesh(pts, [("triangle", np.array([[0, 1, 2]])), ("tetra", tets)]))
rc, counts, text = info(path)
check("meshio tetrahedra and a triangle (all references 1: no function)",
      rc == 0 and counts.get("points") == 5 and counts.get("3 -gons") == 1 and counts.get("tetrahedrons") == 2
      and "Vertex function" not in text, text)

mesh = meshio.Mesh(pts, [("line", np.array([[0, 1]])), ("quad", np.array([[0, 1, 4, 2]])),
                         ("hexahedron", np.array([[0, 1, 2, 3, 4, 0, 1, 2]]))],
                   point_data={"medit:ref": np.array([1, 1, 2, 2, 3])},
                   cell_data={"medit:ref": [np.array([7]), np.array([8]), np.array([9])]})
path = os.path.join(d, "refs.mesh")
meshio.write(path, mesh)
rc, counts, text = info(path)
check("meshio edges, quad, hexahedron with vertex references",
      rc == 0 and counts.get("points") == 5 and counts.get("4 -gons") == 1 and counts.get("hexahedrons") == 1
      and 'Vertex function #0 = "Material"' in text, text)

# Two-dimensional files hold x y ref: z reads 0.
path = os.path.join(d, "flat.mesh")
meshio.write(path, meshio.Mesh(pts[:3, :2], [("triangle", np.array([[0, 1, 2]]))]))
rc, counts, text = info(path)
check("meshio dimension 2", rc == 0 and counts.get("points") == 3 and counts.get("3 -gons") == 1, text)
back = os.path.join(d, "flat_back.mesh")
rc, _, err = convert(path, back)
if rc == 0:
    m = meshio.read(back)
    check("dimension 2 read with z = 0", same_points(m.points, pts[:3] * [1, 1, 0], 1e-9), m.points)
else:
    check("convert dimension 2 file", False, err)

# meshio writes wedges as "Prisms", which the reader does not know (code 8).
path = os.path.join(d, "prism.mesh")
meshio.write(path, meshio.Mesh(np.vstack([pts, [[2, 2, 2]]]), [("wedge", np.array([[0, 1, 2, 3, 4, 5]]))]))
rc, counts, text = info(path)
check("meshio prisms rejected as an unknown section", rc != 0 and "points" not in counts, text)

finish()
