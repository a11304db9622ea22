#!/usr/bin/python3
"""Writes the binary inputs of bench/bench_binary.sh into DIR (default bench/data), skipping
files that already exist:

  torus_binary.ply     a closed torus of 1000 x 500 vertices and 1,000,000 triangles as binary
                       little-endian PLY (float x y z, uchar/int index lists), as scanners and
                       exporters write it
  tets_binary.vtk      about one million tetrahedra (a 55^3 block of cubes, six each) with one
                       vertex function, as BINARY legacy VTK 5.1 (OFFSETS/CONNECTIVITY int64, the
                       layout VTK 9 and meshio write)
  tets_binary42.vtk    the same in the older layout (CELLS of 32-bit counts and indices)

Usage: gen_binary.py [DIR]. Needs python3-numpy (run with /usr/bin/python3).
"""
import os
import sys

import numpy as np

from tetblock import tet_block


def torus(rings=1000, segments=500):
    u = 2 * np.pi * np.arange(rings) / rings
    v = 2 * np.pi * np.arange(segments) / segments
    uu, vv = np.meshgrid(u, v, indexing="ij")
    r = 3.0 + np.cos(vv)
    points = np.stack([r * np.cos(uu), r * np.sin(uu), np.sin(vv)], axis=-1).reshape(-1, 3)
    i, j = (a.reshape(-1) for a in np.meshgrid(np.arange(rings), np.arange(segments), indexing="ij"))
    a = i * segments + j
    b = ((i + 1) % rings) * segments + j
    c = ((i + 1) % rings) * segments + (j + 1) % segments
    d = i * segments + (j + 1) % segments
    triangles = np.concatenate([np.stack([a, b, c], axis=1), np.stack([a, c, d], axis=1)])
    return points.astype("<f4"), triangles


def write_ply(path):
    points, triangles = torus()
    face = np.dtype([("n", "u1"), ("v", "<i4", 3)])
    records = np.empty(len(triangles), dtype=face)
    records["n"] = 3
    records["v"] = triangles
    with open(path, "wb") as out:
        out.write(b"ply\nformat binary_little_endian 1.0\ncomment benchmark torus\n")
        out.write(f"element vertex {len(points)}\nproperty float x\nproperty float y\nproperty float z\n".encode())
        out.write(f"element face {len(triangles)}\nproperty list uchar int vertex_indices\nend_header\n".encode())
        out.write(points.tobytes())
        out.write(records.tobytes())


def write_vtk(path, layout):
    points, tets, f = tet_block()
    n = len(tets)
    with open(path, "wb") as out:
        version = "5.1" if layout == "5.1" else "4.2"
        out.write(f"# vtk DataFile Version {version}\nbenchmark tetrahedra\nBINARY\nDATASET UNSTRUCTURED_GRID\n".encode())
        out.write(f"POINTS {len(points)} float\n".encode())
        out.write(points.astype(">f4").tobytes() + b"\n")
        if layout == "5.1":
            out.write(f"CELLS {n + 1} {4 * n}\nOFFSETS vtktypeint64\n".encode())
            out.write((4 * np.arange(n + 1)).astype(">i8").tobytes() + b"\n")
            out.write(b"CONNECTIVITY vtktypeint64\n")
            out.write(tets.astype(">i8").tobytes() + b"\n")
        else:
            out.write(f"CELLS {n} {5 * n}\n".encode())
            out.write(np.hstack([np.full((n, 1), 4), tets]).astype(">i4").tobytes() + b"\n")
        out.write(f"CELL_TYPES {n}\n".encode())
        out.write(np.full(n, 10, dtype=">i4").tobytes() + b"\n")
        out.write(f"POINT_DATA {len(points)}\nSCALARS f float 1\nLOOKUP_TABLE default\n".encode())
        out.write(f.astype(">f4").tobytes() + b"\n")


def main():
    d = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
    os.makedirs(d, exist_ok=True)
    for name, write in (("torus_binary.ply", write_ply), ("tets_binary.vtk", lambda p: write_vtk(p, "5.1")),
                        ("tets_binary42.vtk", lambda p: write_vtk(p, "4.2"))):
        path = os.path.join(d, name)
        if not os.path.exists(path):
            write(path)
        print(f"{name}: {os.path.getsize(path) / 1e6:.1f} MB")


if __name__ == "__main__":
    main()
