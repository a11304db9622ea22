#!/usr/bin/env python3
"""Writes a closed torus as OFF: RINGS x SEGMENTS shared vertices, two triangles per grid cell.

The default 1000 x 500 gives 500,000 vertices and 1,000,000 triangles (about 38 MB).
Usage: gen_surface.py OUT.off [RINGS SEGMENTS]
"""
import math
import sys


def main():
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    out = sys.argv[1]
    rings, segments = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (1000, 500)
    big, small = 3.0, 1.0
    with open(out, "w") as f:
        f.write("OFF\n%d %d 0\n" % (rings * segments, 2 * rings * segments))
        lines = []
        for i in range(rings):
            u = 2 * math.pi * i / rings
            cu, su = math.cos(u), math.sin(u)
            for j in range(segments):
                v = 2 * math.pi * j / segments
                r = big + small * math.cos(v)
                lines.append("%.6f %.6f %.6f\n" % (r * cu, r * su, small * math.sin(v)))
            if len(lines) >= 100000:
                f.writelines(lines)
                lines.clear()
        f.writelines(lines)
        lines.clear()
        for i in range(rings):
            i1 = (i + 1) % rings
            for j in range(segments):
                j1 = (j + 1) % segments
                a, b = i * segments + j, i1 * segments + j
                c, d = i1 * segments + j1, i * segments + j1
                lines.append("3 %d %d %d\n3 %d %d %d\n" % (a, b, c, a, c, d))
            if len(lines) >= 100000:
                f.writelines(lines)
                lines.clear()
        f.writelines(lines)


if __name__ == "__main__":
    main()
