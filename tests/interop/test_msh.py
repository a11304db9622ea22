"""gmsh .msh interoperability: files written by gmsh itself and by meshio, read by Polyvane."""
import os
import shutil
import subprocess

import meshio
import numpy as np

from common import check, convert, cell_count, finish, info, same_points, tmpdir

d = tmpdir()

# The model's outer faces per cell kind, in its own vertex order: outward by the right-hand rule.
FACES = {
    "tetra": [(1, 2, 3), (0, 2, 1), (0, 1, 3), (0, 3, 2)],
    "pyramid": [(0, 1, 4), (1, 2, 4), (2, 3, 4), (3, 0, 4), (0, 3, 2, 1)],
    "wedge": [(0, 1, 2), (5, 4, 3), (0, 2, 5, 3), (2, 1, 4, 5), (1, 0, 3, 4)],
    "hexahedron": [(0, 1, 5, 4), (0, 3, 2, 1), (0, 4, 7, 3), (6, 7, 4, 5), (6, 2, 3, 7), (6, 5, 1, 2)],
}
COUNT_NAMES = {"tetra": "tetrahedrons", "pyramid": "pyramids", "wedge": "prisms", "hexahedron": "hexahedrons"}


def signed_volumes(points, cells, kind):
    """Volume of each cell enclosed by its faces: negative when the faces point inward."""
    vol = np.zeros(len(cells))
    for face in FACES[kind]:
        for k in range(1, len(face) - 1):
            a, b, c = (points[cells[:, face[i]]] for i in (0, k, k + 1))
            vol += np.einsum("ij,ij->i", a, np.cross(b, c)) / 6
    return vol


def volume_cells(mesh):
    return {c.type: c.data for c in mesh.cells if c.type in FACES}


def model_order(mesh):
    """Cells of a VTK file read by meshio, in the order the file (and the model) gives them:
    meshio turns VTK wedges into gmsh's prism order, whose triangles run the other way."""
    cells = volume_cells(mesh)
    if "wedge" in cells:
        cells["wedge"] = cells["wedge"][:, [0, 2, 1, 3, 5, 4]]
    return cells


def write(name, text):
    path = os.path.join(d, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def check_read_back(label, path, expected_volume, material):
    """Polyvane reads `path` with meshio's counts; written back as VTK, its cells keep their
    coordinates, face outward and fill the expected volume."""
    ref = meshio.read(path)
    rc, counts, text = info(path)
    check(f"{label}: read", rc == 0, text)
    if rc != 0:
        return
    ref_cells = volume_cells(ref)
    used = np.unique(np.concatenate([c.ravel() for c in ref_cells.values()]))
    check(f"{label}: vertices", counts.get("points") == len(used), (counts, len(used)))
    for kind, cells in ref_cells.items():
        check(f"{label}: {kind} count", counts.get(COUNT_NAMES[kind]) == len(cells), (counts, len(cells)))
    out = os.path.join(d, "back.vtk")
    rc, _, err = convert(path, out)
    check(f"{label}: convert to vtk", rc == 0, err)
    if rc != 0:
        return
    back = meshio.read(out)
    check(f"{label}: coordinates", same_points(back.points, ref.points[used], 1e-9), back.points[:4])
    total = 0.0
    for kind, cells in model_order(back).items():
        vol = signed_volumes(back.points, cells, kind)
        check(f"{label}: every {kind} faces outward", bool(np.all(vol > 0)), vol[vol <= 0][:5])
        total += vol.sum()
    check(f"{label}: volume", abs(total - expected_volume) < 1e-9, total)
    mats = np.concatenate([np.ravel(b) for b in back.cell_data.get("material", [])])
    check(f"{label}: physical group as material", len(mats) > 0 and bool(np.all(mats == material)),
          np.unique(mats))


# --- gmsh writes ------------------------------------------------------------------------------
GEOMETRIES = {
    # Tetrahedra of a 1 x 2 x 3 box.
    "box": ("""SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 2, 3};
Physical Volume(7) = {1};
Mesh.CharacteristicLengthMax = 0.5;
""", 6.0, 7),
    # Prisms: a triangulated square extruded in layers.
    "prisms": ("""Point(1) = {0, 0, 0, 0.3}; Point(2) = {1, 0, 0, 0.3}; Point(3) = {1, 1, 0, 0.3}; Point(4) = {0, 1, 0, 0.3};
Line(1) = {1, 2}; Line(2) = {2, 3}; Line(3) = {3, 4}; Line(4) = {4, 1};
Curve Loop(1) = {1, 2, 3, 4}; Plane Surface(1) = {1};
Extrude {0, 0, 2} { Surface{1}; Layers{4}; Recombine; }
Physical Volume(3) = {1};
""", 2.0, 3),
    # Hexahedra beside tetrahedra, joined by pyramids.
    "hexahedra and pyramids": ("""SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Box(2) = {1, 0, 0, 1, 1, 1};
BooleanFragments{ Volume{1}; Delete; }{ Volume{2}; Delete; }
Transfinite Curve{:} = 3;
Transfinite Surface{:};
Recombine Surface{:};
Transfinite Volume{1};
Physical Volume(5) = {1, 2};
""", 2.0, 5),
}

gmsh = shutil.which("gmsh")
if not gmsh:
    print("skip: gmsh is not installed; the files gmsh writes are not tested")
else:
    for name, (geo, volume, material) in GEOMETRIES.items():
        src = write("shape.geo", geo)
        for fmt in ("msh2", "msh4"):
            for binary in (False, True):
                label = f"gmsh {name} {fmt}{' binary' if binary else ''}"
                path = os.path.join(d, "shape.msh")
                proc = subprocess.run([gmsh, "-3", src, "-format", fmt, *(["-bin"] if binary else []), "-o", path],
                                      capture_output=True, text=True)
                check(f"{label}: gmsh wrote it", proc.returncode == 0 and os.path.exists(path), proc.stdout[-500:])
                if proc.returncode == 0:
                    check_read_back(label, path, volume, material)
                    os.remove(path)

    # Second order: the corners stay, the other nodes are said to be left out.
    src = write("box2.geo", GEOMETRIES["box"][0])
    for fmt in ("msh2", "msh4"):
        path = os.path.join(d, f"order2_{fmt}.msh")
        proc = subprocess.run([gmsh, "-3", src, "-order", "2", "-format", fmt, "-o", path], capture_output=True,
                              text=True)
        check(f"gmsh order 2 {fmt}: written", proc.returncode == 0, proc.stdout[-500:])
        if proc.returncode != 0:
            continue
        ref = meshio.read(path)
        tets = [c.data for c in ref.cells if c.type == "tetra10"]
        check(f"gmsh order 2 {fmt}: gmsh wrote 10-node tetrahedra", len(tets) == 1, [c.type for c in ref.cells])
        if len(tets) != 1:
            continue
        rc, counts, text = info(path)
        corners = len(np.unique(tets[0][:, :4]))
        check(f"gmsh order 2 {fmt}: corners only",
              rc == 0 and counts.get("tetrahedrons") == len(tets[0]) and counts.get("points") == corners,
              (counts, corners))
        check(f"gmsh order 2 {fmt}: the dropped nodes are named", "higher-order nodes" in text, text)
        out = os.path.join(d, "order2.vtk")
        rc, _, err = convert(path, out)
        if rc == 0:
            back = meshio.read(out)
            vol = signed_volumes(back.points, volume_cells(back)["tetra"], "tetra")
            check(f"gmsh order 2 {fmt}: volume", bool(np.all(vol > 0)) and abs(vol.sum() - 6) < 1e-9, vol.sum())

# --- meshio writes ----------------------------------------------------------------------------
pts = np.array([[0.0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 1], [2, 0, 0]])
tets = np.array([[0, 1, 2, 3], [1, 2, 3, 4]])
mixed = meshio.Mesh(
    pts,
    [("triangle", np.array([[0, 1, 5]])), ("tetra", tets)],
    point_data={"temp": np.arange(6, dtype=float) + 0.5, "velocity": np.tile([3.0, 4.0, 0.0], (6, 1))},
    cell_data={"gmsh:physical": [np.array([2]), np.array([8, 9])],
               "gmsh:geometrical": [np.array([1]), np.array([1, 1])],
               "q": [np.array([0.25]), np.array([1.5, 2.5])]},
)
# 4.1 needs the entity of every node when cells of several types are written: tetrahedra only.
tetra_only = meshio.Mesh(pts[:5], [("tetra", tets)], point_data={"temp": np.arange(5, dtype=float) + 0.5},
                         cell_data={"q": [np.array([1.5, 2.5])]})
for version, mesh in (("2.2", mixed), ("4.1", tetra_only)):
    for binary in (False, True):
        label = f"meshio {version}{' binary' if binary else ''}"
        path = os.path.join(d, f"meshio{version}{'b' if binary else ''}.msh")
        meshio.gmsh.write(path, mesh, fmt_version=version, binary=binary)
        rc, counts, text = info(path)
        check(f"{label}: counts",
              rc == 0 and counts.get("points") == len(mesh.points) and counts.get("tetrahedrons") == 2
              and counts.get("3 -gons", 0) == cell_count(mesh, ["triangle"]), text)
        check(f"{label}: function names", 'Vertex function #0 = "temp"' in text and 'Cell function #0 = "q"' in text,
              text)
        out = os.path.join(d, "meshio_back.vtk")
        rc, _, err = convert(path, out)
        check(f"{label}: convert to vtk", rc == 0, err)
        if rc != 0:
            continue
        back = meshio.read(out)
        check(f"{label}: coordinates", same_points(back.points, mesh.points, 0), back.points)
        check(f"{label}: vertex function", np.allclose(np.ravel(back.point_data.get("temp", [])),
                                                       mesh.point_data["temp"]), back.point_data)
        if version == "2.2":
            check(f"{label}: vector as its length", np.allclose(np.ravel(back.point_data.get("velocity", [])), 5.0),
                  back.point_data)
            check(f"{label}: vector noted", 'vector "velocity"' in text, text)
            mats = sorted(int(v) for b in back.cell_data.get("material", []) for v in np.ravel(b))
            check(f"{label}: physical groups as materials", mats == [2, 8, 9], back.cell_data)

finish()
