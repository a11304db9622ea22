"""Shared helpers of the interoperability tests: drive polyvane-cli and meshio side by side."""
import os
import re
import subprocess
import sys
import tempfile

import meshio
import numpy as np

CLI = os.environ.get("POLYVANE_CLI", "polyvane-cli")
FAILURES = []


def info(path):
    """Runs `polyvane-cli info` and returns (exit code, dict of report counts, text)."""
    proc = subprocess.run([CLI, "info", path], capture_output=True, text=True)
    counts = {}
    for line in proc.stdout.splitlines():
        m = re.match(r"Count of (.+?) = (\d+)$", line.strip())
        if m:
            counts[m.group(1)] = int(m.group(2))
    return proc.returncode, counts, proc.stdout + proc.stderr


def convert(src, dst, *flags):
    proc = subprocess.run([CLI, "convert", "--force", *flags, src, dst], capture_output=True, text=True)
    return proc.returncode, proc.stdout.strip(), proc.stderr


def check(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else ": " + str(detail)))
    if not condition:
        FAILURES.append(name)


def same_points(a, b, tol):
    """Both point arrays hold the same points (compared after sorting rows), within tol."""
    if a.shape != b.shape:
        return False
    ka = a[np.lexsort(a.T[::-1])]
    kb = b[np.lexsort(b.T[::-1])]
    return bool(np.allclose(ka, kb, atol=tol, rtol=tol))


def cell_count(mesh, types=None):
    return sum(len(c.data) for c in mesh.cells if types is None or c.type in types)


def check_geo_coordinates(d, ext, read):
    """Geo-referenced coordinates converted from OBJ to `ext` leave as doubles and arrive
    unchanged, to the last bit, when `read` (meshio's reader of that format) loads them."""
    geo = np.array([[6378137.123, 4510023.456, 12.5], [6378138.123, 4510023.456, 12.5],
                    [6378137.123, 4510024.75, 1e-310]])
    src = os.path.join(d, "geo.obj")
    with open(src, "w") as f:
        f.writelines(f"v {float(p[0])!r} {float(p[1])!r} {float(p[2])!r}\n" for p in geo)
        f.write("f 1 2 3\n")
    out = os.path.join(d, "geo" + ext)
    rc, _, err = convert(src, out)
    check(f"convert geo obj -> {ext}", rc == 0, err)
    if rc == 0:
        m = read(out)
        check(f"meshio reads our geo coordinates exactly ({ext})",
              m.points.dtype == np.float64 and np.array_equal(m.points, geo), m.points)


def tmpdir():
    return tempfile.mkdtemp(prefix="polyvane-interop-")


def finish():
    print(f"{len(FAILURES)} failed" if FAILURES else "all passed")
    sys.exit(1 if FAILURES else 0)
