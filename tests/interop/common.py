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


def tmpdir():
    return tempfile.mkdtemp(prefix="polyvane-interop-")


def finish():
    print(f"{len(FAILURES)} failed" if FAILURES else "all passed")
    sys.exit(1 if FAILURES else 0)
