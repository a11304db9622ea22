"""Legacy VTK interoperability: Polyvane's .vtk read by meshio, meshio's ASCII and binary .vtk read by
Polyvane."""
import os

import meshio
import numpy as np

from common import check, check_geo_coordinates, convert, cell_count, finish, info, same_points, tmpdir

d = tmpdir()


def write(name, text):
    path = os.path.join(d, name)
    with open(path, "w") as f:
        f.write(text)
    return path


# --- Polyvane writes -------------------------------------------------------------------------
# Coordinates within six significant digits: the writer prints reals that way.
points = np.array([[0, 0, 0], [1.5, 0, 0], [1.5, 2.25, 0], [0, 2.25, -0.125], [0.75, 3.5, 1e-3], [3, 3, 3]])
src = write("surface.off", "OFF\n6 3 0\n" + "".join(f"{p[0]} {p[1]} {p[2]}\n" for p in points)
            + "3 0 1 5 4\n4 0 1 2 3 6\n5 0 1 2 4 3 8\n")
out = os.path.join(d, "surface.vtk")
rc, _, err = convert(src, out)
check("convert off -> vtk", rc == 0 and os.path.exists(out), err)
if rc == 0:
    m = meshio.read(out)
    check("meshio reads our points", same_points(m.points, points, 1e-6), m.points)
    check("triangle and quad", cell_count(m, ["triangle"]) == 1 and cell_count(m, ["quad"]) == 1, m.cells)
    # Polygons of five or more vertices leave as VTK polygons (type 7).
    check("pentagon as a polygon", cell_count(m, ["polygon"]) == 1, m.cells)

# meshio drops all cell data of a file that holds polygons, so the materials are checked on a
# surface without the pentagon.
src = write("tri_quad.off", "OFF\n6 2 0\n" + "".join(f"{p[0]} {p[1]} {p[2]}\n" for p in points)
            + "3 0 1 5 4\n4 0 1 2 3 6\n")
out = os.path.join(d, "tri_quad.vtk")
rc, _, err = convert(src, out)
check("convert off with materials -> vtk", rc == 0, err)
if rc == 0:
    m = meshio.read(out)
    mats = sorted(int(v) for block in m.cell_data.get("material", []) for v in np.ravel(block))
    check("materials as a cell field", mats == [4, 6], m.cell_data)

volume = write("volume.vtk", """# vtk DataFile Version 3.0
volume
ASCII
DATASET UNSTRUCTURED_GRID
POINTS 7 float
0 0 0 1 0 0 0 1 0 0 0 1 1 1 0 1 0 1 0.5 0.5 2
CELLS 3 19
4 0 1 2 3
6 0 1 2 3 5 6
5 1 4 2 0 6
CELL_TYPES 3
10 13 14
POINT_DATA 7
SCALARS temp float 1
LOOKUP_TABLE default
1 2 3 4 5 6 7.25
""")
out = os.path.join(d, "volume_out.vtk")
rc, _, err = convert(volume, out)
check("convert vtk -> vtk", rc == 0, err)
if rc == 0:
    m = meshio.read(out)
    check("tetra, wedge, pyramid",
          [cell_count(m, [t]) for t in ("tetra", "wedge", "pyramid")] == [1, 1, 1], m.cells)
    temp = np.ravel(m.point_data.get("temp", []))
    check("point scalars", np.allclose(temp, [1, 2, 3, 4, 5, 6, 7.25]), m.point_data)

# A structured grid leaves as hexahedra; a grid flat in one axis as quadrilaterals.
for dims, kind, cells in (("3 2 2", "hexahedron", 2), ("3 2 1", "quad", 2)):
    n = np.prod([int(s) for s in dims.split()])
    grid = write("grid.vtk", f"# vtk DataFile Version 3.0\ngrid\nASCII\nDATASET STRUCTURED_POINTS\n"
                 f"DIMENSIONS {dims}\nSPACING 0.5 1 2\nPOINT_DATA {n}\nSCALARS p float\n"
                 "LOOKUP_TABLE default\n" + " ".join(str(i) for i in range(n)) + "\n")
    out = os.path.join(d, "grid_out.vtk")
    rc, _, err = convert(grid, out)
    check(f"convert grid {dims}", rc == 0, err)
    if rc == 0:
        m = meshio.read(out)
        check(f"grid {dims}: {cells} {kind} cells", len(m.points) == n and cell_count(m, [kind]) == cells
              and cell_count(m) == cells, m)
        check(f"grid {dims}: spacing", np.allclose(m.points.max(axis=0), [1.0, 1.0, 2.0 if n == 12 else 0.0]),
              m.points)

check_geo_coordinates(d, ".vtk", meshio.read)

# --- meshio writes ---------------------------------------------------------------------------
pts = np.array([[0.0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 1], [2, 0, 0]])
mesh = meshio.Mesh(
    pts,
    [("line", np.array([[0, 5]])), ("triangle", np.array([[0, 1, 2], [1, 2, 4]])),
     ("tetra", np.array([[0, 1, 2, 3], [1, 2, 3, 4]]))],
    point_data={"temp": np.arange(6, dtype=float)},
    cell_data={"mat": [np.array([9]), np.array([1, 2]), np.array([3, 4])]},
)
for version in ("4.2", "5.1"):
    # 5.1 lists the cells as OFFSETS and CONNECTIVITY arrays; both layouts read alike.
    path = os.path.join(d, f"meshio{version}.vtk")
    meshio.vtk.write(path, mesh, binary=False, fmt_version=version)
    rc, counts, text = info(path)
    check(f"meshio {version}: line skipped, triangles and tetrahedra",
          rc == 0 and counts.get("points") == 6 and counts.get("3 -gons") == 2 and counts.get("tetrahedrons") == 2,
          text)
    check(f"meshio {version}: point and cell data names",
          'Vertex function #0 = "temp"' in text and 'Cell function #0 = "mat"' in text, text)

mixed = meshio.Mesh(pts[:5], [("hexahedron", np.array([[0, 1, 4, 2, 3, 1, 4, 2]])),
                              ("wedge", np.array([[0, 1, 2, 3, 4, 1]])), ("pyramid", np.array([[0, 1, 4, 2, 3]])),
                              ("quad", np.array([[0, 1, 4, 2]]))])
path = os.path.join(d, "mixed.vtk")
meshio.vtk.write(path, mixed, binary=False, fmt_version="4.2")
rc, counts, text = info(path)
check("meshio hexahedron, wedge, pyramid, quad",
      rc == 0 and [counts.get(k) for k in ("hexahedrons", "prisms", "pyramids", "4 -gons")] == [1, 1, 1, 1], text)

# Binary files, both layouts: the counts and names, then the values themselves through a
# conversion to ASCII VTK that meshio reads back. The line is skipped with its cell data.
bmesh = meshio.Mesh(
    pts + np.array([0.125, -3.5e-3, 1e5]),
    [("line", np.array([[0, 5]])), ("triangle", np.array([[0, 1, 2], [1, 2, 4]])),
     ("tetra", np.array([[0, 1, 2, 3], [1, 2, 3, 4]])), ("hexahedron", np.array([[0, 1, 4, 2, 3, 5, 4, 2]]))],
    point_data={"temp": np.linspace(-1.5, 2.75, 6), "velocity": np.ones((6, 3))},
    cell_data={"mat": [np.array([9]), np.array([1, 2]), np.array([3, 4]), np.array([5])]},
)
for version in ("4.2", "5.1"):
    path = os.path.join(d, f"binary{version.replace('.', '')}.vtk")
    meshio.vtk.write(path, bmesh, binary=True, fmt_version=version)
    rc, counts, text = info(path)
    check(f"meshio binary {version}: counts",
          rc == 0 and counts.get("points") == 6 and counts.get("3 -gons") == 2 and counts.get("tetrahedrons") == 2
          and counts.get("hexahedrons") == 1, text)
    check(f"meshio binary {version}: point and cell data names",
          'Vertex function #0 = "temp"' in text and 'Cell function #0 = "mat"' in text, text)
    check(f"meshio binary {version}: the vectors are named as left out", "velocity" in text, text)
    out = os.path.join(d, f"binary{version.replace('.', '')}_out.vtk")
    rc, _, err = convert(path, out)
    check(f"convert binary {version} -> ascii vtk", rc == 0, err)
    if rc == 0:
        m = meshio.read(out)
        check(f"binary {version}: coordinates", same_points(m.points, bmesh.points, 1e-9), m.points)
        check(f"binary {version}: cells",
              [cell_count(m, [t]) for t in ("triangle", "tetra", "hexahedron")] == [2, 2, 1], m.cells)
        check(f"binary {version}: point data", np.allclose(np.ravel(m.point_data.get("temp", [])),
                                                           bmesh.point_data["temp"]), m.point_data)
        mats = sorted(float(v) for block in m.cell_data.get("mat", []) for v in np.ravel(block))
        check(f"binary {version}: cell data", mats == [1, 2, 3, 4, 5], m.cell_data)

# VTK's own legacy writer, binary: polygonal data (its polygons as OFFSETS and CONNECTIVITY)
# and the unstructured grid meshio wrote above, read back by VTK and written again.
import vtk  # noqa: E402  (Debian python3-vtk9)

sphere = vtk.vtkSphereSource()
sphere.SetThetaResolution(12)
sphere.SetPhiResolution(8)
sphere.Update()
poly = sphere.GetOutput()
for layout, version in (("5.1", 51), ("4.2", 42)):
    path = os.path.join(d, f"vtk_sphere{version}.vtk")
    w = vtk.vtkPolyDataWriter()
    w.SetFileName(path)
    w.SetInputData(poly)
    w.SetFileTypeToBinary()
    if version == 42:
        w.SetFileVersion(42)
    w.Write()
    rc, counts, text = info(path)
    check(f"vtk binary polydata {layout}: points and triangles",
          rc == 0 and counts.get("points") == poly.GetNumberOfPoints()
          and counts.get("3 -gons") == poly.GetNumberOfPolys(), text)

reader = vtk.vtkUnstructuredGridReader()
reader.SetFileName(os.path.join(d, "binary51.vtk"))
reader.ReadAllScalarsOn()
reader.ReadAllFieldsOn()
reader.Update()
path = os.path.join(d, "vtk_grid.vtk")
w = vtk.vtkUnstructuredGridWriter()
w.SetFileName(path)
w.SetInputData(reader.GetOutput())
w.SetFileTypeToBinary()
w.Write()
rc, counts, text = info(path)
check("vtk binary unstructured grid: counts and function names",
      rc == 0 and counts.get("points") == 6 and counts.get("tetrahedrons") == 2 and counts.get("hexahedrons") == 1
      and 'Vertex function #0 = "temp"' in text, text)

finish()
