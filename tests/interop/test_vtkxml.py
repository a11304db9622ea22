"""VTK XML interoperability: files written by meshio and by VTK's own XML writers in every
encoding are read by Polyvane with their counts, coordinates and values; Polyvane's .vtu (plain
and zlib) is read back by meshio and by VTK with the same."""
import os
import subprocess

import meshio
import numpy as np
import vtk
from vtk.util.numpy_support import numpy_to_vtk, vtk_to_numpy

from common import CLI, check, convert, finish, info, same_points, tmpdir

d = tmpdir()
P = lambda name: os.path.join(d, name)  # noqa: E731

points = np.array([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [1, 1, 1],
                   [0, 1, 1], [2, 0, 0], [2, 1, 0], [0.5, 0.5, 2]], float)
cells = [("tetra", np.array([[0, 1, 3, 4]])), ("hexahedron", np.array([[0, 1, 2, 3, 4, 5, 6, 7]])),
         ("wedge", np.array([[1, 8, 2, 5, 9, 6]])), ("pyramid", np.array([[4, 5, 6, 7, 10]])),
         ("triangle", np.array([[1, 8, 9], [1, 9, 2]])), ("quad", np.array([[0, 1, 5, 4]]))]
temp = np.arange(11, dtype=float) * 1.5 - 2
vel = np.arange(33, dtype=float).reshape(11, 3) / 4
pressure = [np.array([7.0]), np.array([8.0]), np.array([8.5]), np.array([9.5]), np.array([9.0, 10.0]),
            np.array([11.0])]
material = [np.array([1]), np.array([2]), np.array([3]), np.array([4]), np.array([5, 5]), np.array([6])]
source = meshio.Mesh(points, cells, point_data={"temp": temp, "vel": vel},
                     cell_data={"pressure": pressure, "material": material})
KINDS = {"tetra": "tetrahedrons", "hexahedron": "hexahedrons", "wedge": "prisms", "pyramid": "pyramids",
         "triangle": "3 -gons", "quad": "4 -gons"}
EXPECTED = {KINDS[t]: len(c) for t, c in cells}
EXPECTED["points"] = len(points)


def by_type(mesh, name):
    """Cell values of `name` per cell type, sorted: orders of blocks differ between writers."""
    out = {}
    for block, values in zip(mesh.cells, mesh.cell_data.get(name, [])):
        out.setdefault(block.type, []).extend(float(v) for v in np.ravel(values))
    return {k: sorted(v) for k, v in out.items()}


def check_read(path, label, expected=EXPECTED, materials=True):
    """Polyvane reads `path` with the source's counts; its legacy .vtk output holds the source's
    points and values (meshio reads that back)."""
    rc, counts, text = info(path)
    check(f"{label}: loads", rc == 0, text)
    if rc != 0:
        return
    got = {k: counts.get(k) for k in expected}
    check(f"{label}: counts", got == expected, (got, expected))
    out = path.rsplit(".", 1)[0] + "_out.vtk"
    rc, _, err = convert(path, out)
    check(f"{label}: converts to legacy vtk", rc == 0, err)
    if rc != 0:
        return
    m = meshio.read(out)
    check(f"{label}: coordinates", same_points(m.points, points, 1e-12), m.points)
    order = np.lexsort(m.points.T[::-1])
    src_order = np.lexsort(points.T[::-1])
    check(f"{label}: scalar point data",
          np.allclose(np.ravel(m.point_data["temp"])[order], temp[src_order]), m.point_data.get("temp"))
    check(f"{label}: vector as magnitude and components",
          np.allclose(np.ravel(m.point_data["vel_Y"])[order], vel[src_order, 1]) and
          np.allclose(np.ravel(m.point_data["vel_Magnitude"])[order], np.linalg.norm(vel[src_order], axis=1)),
          list(m.point_data))
    check(f"{label}: cell data", by_type(m, "pressure") == by_type(source, "pressure"), by_type(m, "pressure"))
    if materials:
        check(f"{label}: materials", by_type(m, "material") == by_type(source, "material"),
              by_type(m, "material"))


# --- meshio writes every encoding it has --------------------------------------------------------
for name, kwargs in [("ascii", dict(binary=False)), ("base64", dict(binary=True, compression=None)),
                     ("zlib", dict(binary=True, compression="zlib")),
                     ("zlib UInt64", dict(binary=True, compression="zlib", header_type="UInt64")),
                     ("base64 UInt64", dict(binary=True, compression=None, header_type="UInt64"))]:
    path = P("meshio_" + name.replace(" ", "_") + ".vtu")
    meshio.vtu.write(path, source, **kwargs)
    check_read(path, "meshio " + name)

# --- VTK writes -----------------------------------------------------------------------------------
reader = vtk.vtkXMLUnstructuredGridReader()
reader.SetFileName(P("meshio_base64.vtu"))
reader.Update()
grid = reader.GetOutput()


def vtk_write(writer, data, path, mode, encode=True, compress=True, uint64=False, big=False):
    writer.SetFileName(path)
    writer.SetInputData(data)
    getattr(writer, "SetDataModeTo" + mode)()
    writer.SetEncodeAppendedData(encode)
    if not compress:
        writer.SetCompressorTypeToNone()
    if uint64:
        writer.SetHeaderTypeToUInt64()
    if big:
        writer.SetByteOrderToBigEndian()
    check(f"VTK writes {os.path.basename(path)}", writer.Write() == 1)


for name, kwargs in [("appended base64 zlib", dict(mode="Appended")),
                     ("appended raw zlib", dict(mode="Appended", encode=False)),
                     ("appended raw", dict(mode="Appended", encode=False, compress=False)),
                     ("appended base64", dict(mode="Appended", compress=False)),
                     ("binary", dict(mode="Binary", compress=False)),
                     ("binary zlib", dict(mode="Binary")),
                     ("ascii", dict(mode="Ascii")),
                     ("appended raw UInt64", dict(mode="Appended", encode=False, uint64=True)),
                     ("appended raw big-endian", dict(mode="Appended", encode=False, big=True, compress=False)),
                     ("binary zlib big-endian UInt64", dict(mode="Binary", big=True, uint64=True))]:
    path = P("vtk_" + name.replace(" ", "_") + ".vtu")
    vtk_write(vtk.vtkXMLUnstructuredGridWriter(), grid, path, **kwargs)
    check_read(path, "VTK " + name)

# Polygonal data: polygons by their size, strips as triangles, lines left out with a note.
poly = vtk.vtkPolyData()
pp = vtk.vtkPoints()
for p in [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0.5, 0), (0, 2, 0), (1, 2, 0)]:
    pp.InsertNextPoint(p)
poly.SetPoints(pp)
polys = vtk.vtkCellArray()
for c in [(0, 1, 2), (0, 1, 2, 3), (1, 4, 2, 6, 5)]:
    polys.InsertNextCell(len(c), c)
strips = vtk.vtkCellArray()
strips.InsertNextCell(4, (3, 2, 5, 6))
lines = vtk.vtkCellArray()
lines.InsertNextCell(2, (0, 4))
poly.SetPolys(polys)
poly.SetStrips(strips)
poly.SetLines(lines)
h = numpy_to_vtk(np.arange(7, dtype=float) * 2)
h.SetName("height")
poly.GetPointData().AddArray(h)
for mode in ("Appended", "Ascii"):
    path = P(f"surface_{mode}.vtp")
    vtk_write(vtk.vtkXMLPolyDataWriter(), poly, path, mode)
    rc, counts, text = info(path)
    check(f"vtp {mode}: polygons, strip triangles",
          rc == 0 and counts.get("3 -gons") == 3 and counts.get("4 -gons") == 1 and counts.get("5 -gons") == 1,
          text)
    check(f"vtp {mode}: the lines are named as left out", "Left out on loading: line cells." in text, text)
    check(f"vtp {mode}: point data", 'Vertex function #0 = "height"' in text, text)

# Structured grid and image data: grid zones with their sizes.
sg = vtk.vtkStructuredGrid()
sg.SetDimensions(3, 4, 2)
sp = vtk.vtkPoints()
for k in range(2):
    for j in range(4):
        for i in range(3):
            sp.InsertNextPoint(i * 0.5, j + 0.25 * i, k * 2.0)
sg.SetPoints(sp)
cf = numpy_to_vtk(np.arange(6, dtype=float) + 0.5)
cf.SetName("cellvalue")
sg.GetCellData().AddArray(cf)
vtk_write(vtk.vtkXMLStructuredGridWriter(), sg, P("grid.vts"), "Appended", encode=False)
rc, counts, text = info(P("grid.vts"))
check("vts: a 3x4x2 grid with its cell function",
      rc == 0 and "Grid #0 = 3 4 2" in text and 'Cell function #0 = "cellvalue"' in text, text)
rc, _, err = convert(P("grid.vts"), P("grid_vts.vtk"))
if rc == 0:
    m = meshio.read(P("grid_vts.vtk"))
    check("vts: coordinates", same_points(m.points, vtk_to_numpy(sp.GetData()).astype(float), 1e-6), m.points)

image = vtk.vtkImageData()
image.SetDimensions(3, 3, 2)
image.SetOrigin(1, 2, 3)
image.SetSpacing(0.5, 0.25, 2)
iv = numpy_to_vtk(np.arange(18, dtype=np.float32))
iv.SetName("density")
image.GetPointData().AddArray(iv)
vtk_write(vtk.vtkXMLImageDataWriter(), image, P("image.vti"), "Binary")
rc, counts, text = info(P("image.vti"))
check("vti: a 3x3x2 grid", rc == 0 and "Grid #0 = 3 3 2" in text, text)
rc, _, err = convert(P("image.vti"), P("image_vti.vtk"))
if rc == 0:
    m = meshio.read(P("image_vti.vtk"))
    expect = np.array([[1 + 0.5 * i, 2 + 0.25 * j, 3 + 2.0 * k] for k in range(2) for j in range(3) for i in range(3)])
    check("vti: origin and spacing", same_points(m.points, expect, 1e-12), m.points)
    check("vti: point data", np.allclose(np.sort(np.ravel(m.point_data["density"])), np.arange(18)), m.point_data)

# --- Parallel files: 4 pieces, one zone each --------------------------------------------------------
wavelet = vtk.vtkRTAnalyticSource()
wavelet.SetWholeExtent(0, 8, 0, 8, 0, 8)
tets = vtk.vtkDataSetTriangleFilter()
tets.SetInputConnection(wavelet.GetOutputPort())
pwriter = vtk.vtkXMLPUnstructuredGridWriter()
pwriter.SetInputConnection(tets.GetOutputPort())
pwriter.SetFileName(P("wavelet.pvtu"))
pwriter.SetNumberOfPieces(4)
pwriter.SetStartPiece(0)
pwriter.SetEndPiece(3)
check("VTK writes a .pvtu of 4 pieces", pwriter.Write() == 1)
preader = vtk.vtkXMLPUnstructuredGridReader()
preader.SetFileName(P("wavelet.pvtu"))
preader.Update()
whole = preader.GetOutput()
rc, counts, text = info(P("wavelet.pvtu"))
check("pvtu: 4 zones", rc == 0 and counts.get("zones") == 4, text)
check("pvtu: the points and tetrahedra of all pieces",
      counts.get("points") == whole.GetNumberOfPoints() and counts.get("tetrahedrons") == whole.GetNumberOfCells(),
      (counts, whole.GetNumberOfPoints(), whole.GetNumberOfCells()))
check("pvtu: point data", 'Vertex function #0 = "RTData"' in text, text)

pieces = sorted(f for f in os.listdir(P("wavelet")) if f.endswith(".vtu")) if os.path.isdir(P("wavelet")) else \
    sorted(f for f in os.listdir(d) if f.startswith("wavelet_") and f.endswith(".vtu"))
folder = P("wavelet") if os.path.isdir(P("wavelet")) else d
os.remove(os.path.join(folder, pieces[1]))
rc, counts, text = info(P("wavelet.pvtu"))
check("pvtu with a missing piece opens with the other three", rc == 0 and counts.get("zones") == 3, text)
check("the missing piece is named", f"Piece {os.path.relpath(os.path.join(folder, pieces[1]), d)} not loaded" in text,
      text)
for p in pieces:
    if os.path.exists(os.path.join(folder, p)):
        os.remove(os.path.join(folder, p))
rc, counts, text = info(P("wavelet.pvtu"))
check("pvtu with no piece fails", rc != 0, text)

image_source = vtk.vtkRTAnalyticSource()
image_source.SetWholeExtent(0, 6, 0, 6, 0, 6)
to_points = vtk.vtkImageDataToPointSet()
to_points.SetInputConnection(image_source.GetOutputPort())
swriter = vtk.vtkXMLPStructuredGridWriter()
swriter.SetInputConnection(to_points.GetOutputPort())
swriter.SetFileName(P("wavelet.pvts"))
swriter.SetNumberOfPieces(4)
swriter.SetStartPiece(0)
swriter.SetEndPiece(3)
check("VTK writes a .pvts of 4 pieces", swriter.Write() == 1)
rc, counts, text = info(P("wavelet.pvts"))
check("pvts: 4 grid zones", rc == 0 and counts.get("zones") == 4 and "Grid #3 = " in text, text)

# --- Polyvane writes .vtu -----------------------------------------------------------------------
src = P("meshio_base64.vtu")
for flags, label in (([], "plain"), (["--compress"], "zlib")):
    out = P(f"ours_{label}.vtu")
    rc, _, err = convert(src, out, *flags)
    check(f"convert -> vtu ({label})", rc == 0 and os.path.exists(out), err)
    if rc != 0:
        continue
    with open(out, "rb") as f:
        head = f.read(400)
    check(f"{label}: appended raw{' zlib' if flags else ''}",
          b'encoding="raw"' in open(out, "rb").read() and (b"vtkZLibDataCompressor" in head) == bool(flags))
    m = meshio.read(out)
    check(f"meshio reads our {label} vtu: points", same_points(m.points, points, 0), m.points)
    got = {KINDS[c.type]: len(c.data) for c in m.cells}
    check(f"meshio reads our {label} vtu: cells", got == {k: v for k, v in EXPECTED.items() if k != "points"}, got)
    order, src_order = np.lexsort(m.points.T[::-1]), np.lexsort(points.T[::-1])
    check(f"meshio reads our {label} vtu: point data",
          np.array_equal(m.point_data["temp"][order], temp[src_order]), m.point_data)
    check(f"meshio reads our {label} vtu: cell data and materials",
          by_type(m, "pressure") == by_type(source, "pressure") and
          by_type(m, "material") == by_type(source, "material"), m.cell_data)
    r = vtk.vtkXMLUnstructuredGridReader()
    r.SetFileName(out)
    r.Update()
    g = r.GetOutput()
    check(f"VTK reads our {label} vtu: counts",
          g.GetNumberOfPoints() == len(points) and g.GetNumberOfCells() == 7, (g.GetNumberOfPoints(), g.GetNumberOfCells()))
    check(f"VTK reads our {label} vtu: values",
          same_points(vtk_to_numpy(g.GetPoints().GetData()), points, 0) and
          sorted(vtk_to_numpy(g.GetCellData().GetArray("pressure"))) == sorted(np.concatenate(pressure)) and
          sorted(vtk_to_numpy(g.GetPointData().GetArray("vel_X"))) == sorted(vel[:, 0]), "values differ")
    # And Polyvane reads its own file back the same.
    check_read(out, f"Polyvane reads its own {label} vtu")

finish()
