"""OBJ interoperability: Polyvane's OBJ read by meshio, meshio's OBJ read by Polyvane."""
import os

import meshio
import numpy as np

from common import check, convert, cell_count, finish, info, same_points, tmpdir

d = tmpdir()

# --- Polyvane writes -------------------------------------------------------------------------
points = np.array([[0, 0, 0], [1.5, 0, 0], [1.5, 2.25, 0], [0, 2.25, -0.125], [0.75, 3.5, 1e-3]])
src = os.path.join(d, "surface.ply")
with open(src, "w") as f:
    f.write("ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
            "element face 3\nproperty list uchar int vertex_index\nend_header\n")
    f.writelines(f"{p[0]} {p[1]} {p[2]}\n" for p in points)
    f.write("3 0 1 2\n3 0 2 3\n4 1 2 4 3\n")
out = os.path.join(d, "surface.obj")
rc, _, err = convert(src, out)
check("convert ply -> obj", rc == 0 and os.path.exists(out), err)
if rc == 0:
    m = meshio.read(out)
    check("meshio reads our points", same_points(m.points, points, 1e-5), m.points)
    check("meshio reads our triangles", cell_count(m, ["triangle"]) == 2, m.cells)
    check("meshio reads our quad", cell_count(m, ["quad"]) == 1, m.cells)
    quads = [c.data for c in m.cells if c.type == "quad"]
    check("quad keeps its vertices", quads and sorted(quads[0][0].tolist()) == [1, 2, 3, 4], quads)

# --- meshio writes ---------------------------------------------------------------------------
pts = np.array([[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [1.0, 1.0, 0.0], [0.0, 1.0, 0.0], [2.0, 0.5, 0.25]])
mesh = meshio.Mesh(pts, [("triangle", np.array([[1, 4, 2], [0, 1, 3]])), ("quad", np.array([[0, 1, 2, 3]]))])
path = os.path.join(d, "meshio.obj")
meshio.write(path, mesh)
rc, counts, text = info(path)
check("meshio obj", rc == 0 and counts.get("points") == 5 and counts.get("3 -gons") == 2 and counts.get("4 -gons") == 1,
      text)

# With normals and texture coordinates meshio adds "vn" and "vt" lines: they add no vertices.
mesh = meshio.Mesh(pts, [("triangle", np.array([[1, 4, 2]]))],
                   point_data={"obj:vn": np.tile([0.0, 0.0, 1.0], (5, 1)), "obj:vt": np.zeros((5, 2))})
path = os.path.join(d, "normals.obj")
meshio.write(path, mesh)
rc, counts, text = info(path)
check("meshio obj with vn and vt", rc == 0 and counts.get("points") == 5 and counts.get("3 -gons") == 1, text)

finish()
