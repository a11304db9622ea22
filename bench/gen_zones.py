#!/usr/bin/env python3
"""Writes a Tecplot ASCII file of many tiny finite-element zones.

Kinds: "point" gives zones of one vertex and no element, "triangle" zones of one triangle
(three vertices). Each zone sits at its own place so the bounding boxes differ.
Usage: gen_zones.py OUT.dat KIND COUNT
"""
import sys


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in ("point", "triangle"):
        sys.exit(__doc__)
    out, kind, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(out, "w") as f:
        f.write('TITLE = "zones"\nVARIABLES = "X", "Y", "Z"\n')
        chunk = []
        for z in range(count):
            x, y = z % 1000, z // 1000
            if kind == "point":
                chunk.append("ZONE N=1,E=0,ET=TRIANGLE,F=FEPOINT\n%d %d 0\n" % (x, y))
            else:
                chunk.append("ZONE N=3,E=1,ET=TRIANGLE,F=FEPOINT\n"
                             "%d %d 0\n%d.5 %d 0\n%d %d.5 0\n1 2 3\n" % (x, y, x, y, x, y))
            if len(chunk) >= 10000:
                f.writelines(chunk)
                chunk.clear()
        f.writelines(chunk)


if __name__ == "__main__":
    main()
