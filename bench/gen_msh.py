#!/usr/bin/python3
"""The .msh files of bench/bench_msh.sh, written the way gmsh lays out version 4.1.

  gen_msh.py [DIR]   (default bench/data)

  tets41.msh      about one million tetrahedra (a 55^3 block of cubes, six each, the volume
                  of gen_datasets.py), one node block and one element block of one volume
                  entity in a physical group, and a $NodeData scalar; text
  tets41bin.msh   the same, binary (8-byte sizes, little-endian)
  tiny41.msh      one tetrahedron: a peer's start-up cost without the reading

Files that exist are kept.
"""
import os
import sys

import numpy as np

from tetblock import tet_block

HERE = os.path.dirname(os.path.abspath(__file__))


def write(path, points, tets, f, binary):
    n, e = len(points), len(tets)
    with open(path, "wb") as out:
        def text(s):
            out.write(s.encode())

        text(f"$MeshFormat\n4.1 {1 if binary else 0} 8\n")
        if binary:
            out.write(np.array([1], "<i4").tobytes())
            text("\n")
        text('$EndMeshFormat\n$PhysicalNames\n1\n3 1 "block"\n$EndPhysicalNames\n$Entities\n')
        if binary:
            out.write(np.array([0, 0, 0, 1], "<u8").tobytes())
            out.write(np.array([1], "<i4").tobytes() + np.array([0, 0, 0, 1, 1, 1], "<f8").tobytes())
            out.write(np.array([1], "<u8").tobytes() + np.array([1], "<i4").tobytes())
            out.write(np.array([0], "<u8").tobytes())
            text("\n")
        else:
            text("0 0 0 1\n1 0 0 0 1 1 1 1 1 0\n")
        text("$EndEntities\n$Nodes\n")
        tags = np.arange(1, n + 1)
        if binary:
            out.write(np.array([1, n, 1, n], "<u8").tobytes())
            out.write(np.array([3, 1, 0], "<i4").tobytes() + np.array([n], "<u8").tobytes())
            out.write(tags.astype("<u8").tobytes())
            out.write(points.astype("<f8").tobytes())
            text("\n")
        else:
            text(f"1 {n} 1 {n}\n3 1 0 {n}\n")
            np.savetxt(out, tags, fmt="%d")
            np.savetxt(out, points, fmt="%.17g")
        text("$EndNodes\n$Elements\n")
        if binary:
            out.write(np.array([1, e, 1, e], "<u8").tobytes())
            out.write(np.array([3, 1, 4], "<i4").tobytes() + np.array([e], "<u8").tobytes())
            rows = np.column_stack([np.arange(1, e + 1), tets + 1]).astype("<u8")
            out.write(rows.tobytes())
            text("\n")
        else:
            text(f"1 {e} 1 {e}\n3 1 4 {e}\n")
            np.savetxt(out, np.column_stack([np.arange(1, e + 1), tets + 1]), fmt="%d")
        text('$EndElements\n$NodeData\n1\n"f"\n1\n0\n3\n0\n1\n' + f"{n}\n")
        if binary:
            rec = np.zeros(n, dtype=[("tag", "<i4"), ("v", "<f8")])
            rec["tag"], rec["v"] = tags, f
            out.write(rec.tobytes())
            text("\n")
        else:
            np.savetxt(out, np.column_stack([tags, f]), fmt=["%d", "%.17g"])
        text("$EndNodeData\n")


def main():
    d = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "data")
    os.makedirs(d, exist_ok=True)
    points, tets, f = None, None, None
    for name, binary in (("tets41.msh", False), ("tets41bin.msh", True)):
        path = os.path.join(d, name)
        if not os.path.exists(path):
            if points is None:
                points, tets, f = tet_block()
            write(path + ".part", points, tets, f, binary)
            os.replace(path + ".part", path)
        print(f"{name}: {os.path.getsize(path) / 1e6:.1f} MB")
    tiny = os.path.join(d, "tiny41.msh")
    if not os.path.exists(tiny):
        p = np.array([[0.0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]])
        write(tiny, p, np.array([[0, 1, 2, 3]]), np.zeros(4), False)


if __name__ == "__main__":
    main()
