#!/usr/bin/python3
"""Writes the large inputs of the file-format benchmark (bench/bench_formats.sh) into DIR
(default bench/data), skipping files that already exist:

  torus.off                 the closed torus of gen_surface.py (500,000 vertices, 1,000,000 triangles)
  torus.ply, torus.obj      the same surface as ASCII PLY and OBJ
  torus_ascii.stl           as text STL (facet normals computed), and
  torus_binary.stl          as binary STL
  tets.vtk                  about one million tetrahedra (a 55^3 block of cubes, six each) with
                            one vertex function, as legacy VTK UNSTRUCTURED_GRID (ASCII)
  tets.mesh, tets.bb        the same as Medit, with the function in the .bb companion
  grid_point.dat            a 160^3 grid with one function as Tecplot POINT,
  grid_block.dat            as Tecplot BLOCK, and
  grid_points.vtk           as legacy VTK STRUCTURED_POINTS

Usage: gen_datasets.py [DIR]. Needs python3-numpy (run with /usr/bin/python3).
"""
import os
import subprocess
import sys

import numpy as np

from tetblock import tet_block

HERE = os.path.dirname(os.path.abspath(__file__))


def lines(fmt, array):
    """Text of a 2-D array, one formatted row a line; much faster than savetxt row by row."""
    row = fmt + "\n"
    return "".join(row % tuple(r) for r in array.reshape(len(array), -1).tolist())


def write_rows(out, fmt, array, chunk=200000):
    for start in range(0, len(array), chunk):
        out.write(lines(fmt, array[start:start + chunk]))


def read_off(path):
    with open(path) as f:
        assert f.readline().strip() == "OFF"
        nv, nf, _ = (int(x) for x in f.readline().split())
        rest = np.array(f.read().split(), dtype=np.float64)
    vertices = rest[:3 * nv].reshape(nv, 3)
    faces = rest[3 * nv:].reshape(nf, 4)
    assert np.all(faces[:, 0] == 3)
    return vertices, faces[:, 1:].astype(np.int64)


def surface(d):
    off = os.path.join(d, "torus.off")
    if not os.path.exists(off):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_surface.py"), off], check=True)
    v, t = read_off(off)
    n = len(v)

    path = os.path.join(d, "torus.ply")
    if not os.path.exists(path):
        with open(path, "w") as out:
            out.write("ply\nformat ascii 1.0\ncomment benchmark torus\n")
            out.write(f"element vertex {n}\nproperty float x\nproperty float y\nproperty float z\n")
            out.write(f"element face {len(t)}\nproperty list uchar int vertex_indices\nend_header\n")
            write_rows(out, "%.6f %.6f %.6f", v)
            write_rows(out, "3 %d %d %d", t)

    path = os.path.join(d, "torus.obj")
    if not os.path.exists(path):
        with open(path, "w") as out:
            out.write("# benchmark torus\no torus\n")
            write_rows(out, "v %.6f %.6f %.6f", v)
            write_rows(out, "f %d %d %d", t + 1)

    corners = v[t]  # (triangles, 3 corners, xyz)
    normals = np.cross(corners[:, 1] - corners[:, 0], corners[:, 2] - corners[:, 0])
    normals /= np.maximum(np.linalg.norm(normals, axis=1), 1e-30)[:, None]

    path = os.path.join(d, "torus_ascii.stl")
    if not os.path.exists(path):
        facet = ("facet normal %e %e %e\n outer loop\n"
                 "  vertex %e %e %e\n  vertex %e %e %e\n  vertex %e %e %e\n"
                 " endloop\nendfacet")
        with open(path, "w") as out:
            out.write("solid torus\n")
            write_rows(out, facet, np.hstack([normals, corners.reshape(-1, 9)]))
            out.write("endsolid torus\n")

    path = os.path.join(d, "torus_binary.stl")
    if not os.path.exists(path):
        record = np.dtype([("n", "<f4", 3), ("v", "<f4", 9), ("attr", "<u2")])
        facets = np.zeros(len(t), dtype=record)
        facets["n"] = normals
        facets["v"] = corners.reshape(-1, 9)
        with open(path, "wb") as out:
            out.write(b"binary benchmark torus".ljust(80, b" "))
            out.write(np.uint32(len(t)).tobytes())
            out.write(facets.tobytes())


def volume(d):
    points, tets, f = tet_block()

    path = os.path.join(d, "tets.vtk")
    if not os.path.exists(path):
        with open(path, "w") as out:
            out.write("# vtk DataFile Version 3.0\nbenchmark tetrahedra\nASCII\nDATASET UNSTRUCTURED_GRID\n")
            out.write(f"POINTS {len(points)} float\n")
            write_rows(out, "%.6g %.6g %.6g", points)
            out.write(f"CELLS {len(tets)} {5 * len(tets)}\n")
            write_rows(out, "4 %d %d %d %d", tets)
            out.write(f"CELL_TYPES {len(tets)}\n")
            out.write("10\n" * len(tets))
            out.write(f"POINT_DATA {len(points)}\nSCALARS f float 1\nLOOKUP_TABLE default\n")
            write_rows(out, "%.6g", f[:, None])

    path = os.path.join(d, "tets.mesh")
    if not os.path.exists(path):
        with open(path, "w") as out:
            out.write(f"MeshVersionFormatted 1\nDimension 3\nVertices\n{len(points)}\n")
            write_rows(out, "%.6g %.6g %.6g 0", points)
            out.write(f"Tetrahedra\n{len(tets)}\n")
            write_rows(out, "%d %d %d %d 1", tets + 1)
            out.write("End\n")
        with open(os.path.join(d, "tets.bb"), "w") as out:
            out.write(f"3 1 {len(points)} 2\n")
            write_rows(out, "%.6g", f[:, None])


def grid(d):
    n = 160
    k, j, i = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    c = (n - 1) / 2.0
    # I fastest, as both Tecplot packings and VTK structured points store them.
    f = (np.sqrt((i - c) ** 2 + (j - c) ** 2 + (k - c) ** 2)
         + 6.0 * np.sin(i / 9.0) * np.sin(j / 11.0) * np.sin(k / 7.0)).reshape(-1).astype(np.float32)
    xyz = [(a.reshape(-1) * 0.01) for a in (i, j, k)]

    path = os.path.join(d, "grid_point.dat")
    if not os.path.exists(path):
        with open(path, "w") as out:
            out.write('TITLE = "benchmark grid"\nVARIABLES = "X" "Y" "Z" "F"\n')
            out.write(f'ZONE T="grid", I={n}, J={n}, K={n}, F=POINT\n')
            write_rows(out, "%.6g %.6g %.6g %.6g", np.stack(xyz + [f], axis=1))

    path = os.path.join(d, "grid_block.dat")
    if not os.path.exists(path):
        with open(path, "w") as out:
            out.write('TITLE = "benchmark grid"\nVARIABLES = "X" "Y" "Z" "F"\n')
            out.write(f'ZONE T="grid", I={n}, J={n}, K={n}, F=BLOCK\n')
            for values in xyz + [f]:
                write_rows(out, "%.6g %.6g %.6g %.6g %.6g %.6g %.6g %.6g", values.reshape(-1, 8))

    path = os.path.join(d, "grid_points.vtk")
    if not os.path.exists(path):
        with open(path, "w") as out:
            out.write("# vtk DataFile Version 3.0\nbenchmark grid\nASCII\nDATASET STRUCTURED_POINTS\n")
            out.write(f"DIMENSIONS {n} {n} {n}\nORIGIN 0 0 0\nSPACING 0.01 0.01 0.01\nPOINT_DATA {n ** 3}\n")
            out.write("SCALARS f float 1\nLOOKUP_TABLE default\n")
            write_rows(out, "%.6g", f[:, None])


def main():
    d = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "data")
    os.makedirs(d, exist_ok=True)
    surface(d)
    volume(d)
    grid(d)
    for name in sorted(os.listdir(d)):
        print(f"{name}: {os.path.getsize(os.path.join(d, name)) / 1e6:.1f} MB")


if __name__ == "__main__":
    main()
