"""PLY interoperability: Polyvane's PLY read by meshio, meshio's ASCII and binary PLY read by Polyvane."""
import os

import meshio
import numpy as np

from common import check, check_geo_coordinates, convert, cell_count, finish, info, same_points, tmpdir

d = tmpdir()


def read_ours(path):
    """meshio (5.0) finds face lists only under the name "vertex_indices"; our writer names the
    list "vertex_index" as its format rule says, so meshio reads a copy with the list renamed.
    Everything else in the file is what we wrote."""
    with open(path) as f:
        text = f.read()
    check("our header names the list vertex_index", "property list uchar int vertex_index\n" in text, text[:300])
    copy = path + ".renamed.ply"
    with open(copy, "w") as f:
        f.write(text.replace("property list uchar int vertex_index\n", "property list uchar int vertex_indices\n"))
    return meshio.read(copy)


# --- Polyvane writes -------------------------------------------------------------------------
points = np.array([[0, 0, 0], [1.5, 0, 0], [1.5, 2.25, 0], [0, 2.25, -0.125], [0.75, 3.5, 1e-3]])
src = os.path.join(d, "surface.obj")
with open(src, "w") as f:
    f.writelines(f"v {p[0]} {p[1]} {p[2]}\n" for p in points)
    f.write("f 1 2 3\nf 1 3 4\nf 2 3 5 4\n")
out = os.path.join(d, "surface.ply")
rc, _, err = convert(src, out)
check("convert obj -> ply", rc == 0 and os.path.exists(out), err)
if rc == 0:
    m = read_ours(out)
    check("meshio reads our points", same_points(m.points, points, 1e-5), m.points)
    check("meshio reads our triangles", cell_count(m, ["triangle"]) == 2, m.cells)
    check("meshio reads our quad", cell_count(m, ["quad"]) == 1, m.cells)

# A hexahedron leaves as its six quadrilateral faces (PLY has no volume cells).
cube = os.path.join(d, "cube.vrt")
with open(cube, "w") as f:
    for i, (x, y, z) in enumerate([(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0), (0, 0, 1), (1, 0, 1), (0, 1, 1), (1, 1, 1)]):
        f.write(f"{i + 1} {x} {y} {z}\n")
with open(os.path.join(d, "cube.cel"), "w") as f:
    f.write("1 1 2 3 4 5 6 7 8\n")
out = os.path.join(d, "cube_faces.ply")
rc, _, err = convert(cube, out)
check("convert starcd -> ply", rc == 0, err)
if rc == 0:
    m = read_ours(out)
    check("hexahedron as 6 quads", len(m.points) == 8 and cell_count(m, ["quad"]) == 6, m)

check_geo_coordinates(d, ".ply", read_ours)

# --- meshio writes ---------------------------------------------------------------------------
pts = np.array([[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [1.0, 1.0, 0.0], [0.0, 1.0, 0.0], [2.0, 0.5, 0.25]])
mesh = meshio.Mesh(pts, [("triangle", np.array([[1, 4, 2]])), ("quad", np.array([[0, 1, 2, 3]]))],
                   point_data={"temperature": np.array([1.0, 2.0, 3.0, 4.0, 5.0])})
path = os.path.join(d, "meshio.ply")
meshio.write(path, mesh, binary=False)
rc, counts, text = info(path)
check("meshio ply with a point-data property",
      rc == 0 and counts.get("points") == 5 and counts.get("3 -gons") == 1 and counts.get("4 -gons") == 1, text)

# meshio writes "line" cells as 2-entry faces: stored as segments, which the report does not count
# as polygons; the triangle is still read.
mesh = meshio.Mesh(pts[:3], [("line", np.array([[0, 1]])), ("triangle", np.array([[0, 1, 2]]))])
path = os.path.join(d, "lines.ply")
meshio.write(path, mesh, binary=False)
rc, counts, text = info(path)
check("meshio line cells read as segments",
      rc == 0 and counts.get("points") == 3 and counts.get("3 -gons") == 1 and "2 -gons" not in counts, text)

# meshio writes "vertex" cells as 1-entry faces; a face of fewer than 2 vertices is code 5.
mesh = meshio.Mesh(pts[:3], [("vertex", np.array([[0]])), ("triangle", np.array([[0, 1, 2]]))])
path = os.path.join(d, "vertex_cells.ply")
meshio.write(path, mesh, binary=False)
rc, counts, text = info(path)
check("meshio vertex cells rejected as faces of 1 vertex", rc != 0 and "points" not in counts, text)

# Binary PLY in the machine's byte order, with a point-data property between the coordinates and
# the faces: the counts, and the coordinates to the last bit (converted to PLY, read by meshio).
for dtype in (np.float32, np.float64):
    bpts = np.array([[0.1, -2.5, 3.0], [1e-3, 0, 7.25], [4, 5, 6], [-1, 1e5, 0.5], [2, 2, 2]], dtype=dtype)
    mesh = meshio.Mesh(bpts, [("triangle", np.array([[1, 4, 2], [0, 2, 3]])), ("quad", np.array([[0, 1, 2, 3]]))],
                       point_data={"temperature": np.arange(5, dtype=np.float64)})
    path = os.path.join(d, f"binary_{np.dtype(dtype).name}.ply")
    meshio.write(path, mesh, binary=True)
    rc, counts, text = info(path)
    check(f"meshio binary ply ({np.dtype(dtype).name}): counts",
          rc == 0 and counts.get("points") == 5 and counts.get("3 -gons") == 2 and counts.get("4 -gons") == 1, text)
    out = os.path.join(d, f"binary_{np.dtype(dtype).name}_out.ply")
    rc, _, err = convert(path, out)
    check(f"convert binary ply ({np.dtype(dtype).name})", rc == 0, err)
    if rc == 0:
        m = read_ours(out)
        check(f"binary ply ({np.dtype(dtype).name}): coordinates exact",
              np.array_equal(m.points, bpts.astype(np.float64)), m.points)
        check(f"binary ply ({np.dtype(dtype).name}): faces",
              sorted(map(tuple, m.cells_dict.get("triangle", []).tolist())) == [(0, 2, 3), (1, 4, 2)]
              and m.cells_dict.get("quad", np.zeros((0, 4))).tolist() == [[0, 1, 2, 3]], m.cells)

finish()
