#!/usr/bin/python3
"""Inputs and VTK timings for the derived-view benchmark (bench/bench_derived.sh).

  derived_peers.py generate GRID.vtk TETS.vtk
      A 160^3 legacy VTK STRUCTURED_POINTS grid with a smooth scalar field, and a legacy VTK
      UNSTRUCTURED_GRID of about one million tetrahedra (a 55^3 block of cubes, six each).
  derived_peers.py iso GRID.vtk COUNT RUNS
      vtkContourFilter and vtkFlyingEdges3D at COUNT values spaced as the isosurface panel
      spaces them; median filter time (the read is not timed) and output polygon counts.
  derived_peers.py cut TETS.vtk X,Y,Z NX,NY,NZ RUNS
      vtkExtractGeometry keeping whole cells on the positive side of the plane, then
      vtkDataSetSurfaceFilter; median time of both filters and the surface polygon count.

Needs the Debian python3-vtk9 and python3-numpy (run with /usr/bin/python3).
"""
import statistics
import sys
import time


def generate(grid_path, tets_path):
    import numpy as np

    n = 160
    c = (n - 1) / 2.0
    z, y, x = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    # A sphere-like field with ripples: several separate and nested sheets per level.
    f = np.sqrt((x - c) ** 2 + (y - c) ** 2 + (z - c) ** 2) + 6.0 * np.sin(x / 9.0) * np.sin(y / 11.0) * np.sin(z / 7.0)
    with open(grid_path, "w") as out:
        out.write("# vtk DataFile Version 3.0\nbenchmark grid\nASCII\nDATASET STRUCTURED_POINTS\n")
        out.write(f"DIMENSIONS {n} {n} {n}\nORIGIN 0 0 0\nSPACING 1 1 1\nPOINT_DATA {n ** 3}\n")
        out.write("SCALARS f float 1\nLOOKUP_TABLE default\n")
        np.savetxt(out, f.astype(np.float32).reshape(-1), fmt="%.6g")

    m = 55
    p = m + 1
    k, j, i = np.meshgrid(np.arange(p), np.arange(p), np.arange(p), indexing="ij")
    points = np.stack([i, j, k], axis=-1).reshape(-1, 3)
    ci, cj, ck = np.meshgrid(np.arange(m), np.arange(m), np.arange(m), indexing="ij")
    ci, cj, ck = ci.reshape(-1), cj.reshape(-1), ck.reshape(-1)

    def v(di, dj, dk):
        return (ci + di) + p * ((cj + dj) + p * (ck + dk))

    # Six tetrahedra around the cube diagonal 0-6: conforming between neighbouring cubes.
    c0, c1, c2, c3 = v(0, 0, 0), v(1, 0, 0), v(1, 1, 0), v(0, 1, 0)
    c4, c5, c6, c7 = v(0, 0, 1), v(1, 0, 1), v(1, 1, 1), v(0, 1, 1)
    tets = np.concatenate([
        np.stack(t, axis=1)
        for t in ((c0, c1, c2, c6), (c0, c2, c3, c6), (c0, c3, c7, c6), (c0, c7, c4, c6), (c0, c4, c5, c6), (c0, c5, c1, c6))
    ])
    with open(tets_path, "w") as out:
        out.write("# vtk DataFile Version 3.0\nbenchmark tetrahedra\nASCII\nDATASET UNSTRUCTURED_GRID\n")
        out.write(f"POINTS {len(points)} float\n")
        np.savetxt(out, points, fmt="%d")
        out.write(f"CELLS {len(tets)} {5 * len(tets)}\n")
        np.savetxt(out, np.hstack([np.full((len(tets), 1), 4), tets]), fmt="%d")
        out.write(f"CELL_TYPES {len(tets)}\n")
        np.savetxt(out, np.full(len(tets), 10), fmt="%d")
    print(f"{grid_path}: {n}^3 points; {tets_path}: {len(points)} points, {len(tets)} tetrahedra")


def timed(make, runs):
    times, out = [], None
    for _ in range(runs):
        flt = make()
        t = time.perf_counter()
        flt.Update()
        times.append(time.perf_counter() - t)
        out = flt.GetOutput()
    return statistics.median(times), out


def iso(grid_path, count, runs):
    import numpy as np
    import vtk

    reader = vtk.vtkStructuredPointsReader()
    reader.SetFileName(grid_path)
    reader.Update()
    image = reader.GetOutput()
    a, b = image.GetPointData().GetScalars().GetRange()
    a, b = np.float32(a), np.float32(b)
    values = [float(a + abs(b - a) * np.float32(i + 1) / np.float32(count + 1)) for i in range(count)]

    def filter_of(cls):
        def make():
            flt = cls()
            flt.SetInputData(image)
            for i, value in enumerate(values):
                flt.SetValue(i, value)
            return flt
        return make

    for name, cls in (("vtkContourFilter", vtk.vtkContourFilter), ("vtkFlyingEdges3D", vtk.vtkFlyingEdges3D)):
        t, out = timed(filter_of(cls), runs)
        print(f"{name} {t:.4f} {out.GetNumberOfCells()}")


def cut(tets_path, point, normal, runs):
    import vtk

    reader = vtk.vtkUnstructuredGridReader()
    reader.SetFileName(tets_path)
    reader.Update()
    grid = reader.GetOutput()
    plane = vtk.vtkPlane()
    plane.SetOrigin(*point)
    plane.SetNormal(*normal)

    def make():
        extract = vtk.vtkExtractGeometry()
        extract.SetInputData(grid)
        extract.SetImplicitFunction(plane)
        extract.ExtractInsideOff()  # the positive side, as Polyvane's mesh cut keeps
        extract.ExtractBoundaryCellsOff()  # whole cells only
        surface = vtk.vtkDataSetSurfaceFilter()
        surface.SetInputConnection(extract.GetOutputPort())
        return surface

    t, out = timed(make, runs)
    print(f"vtkExtractGeometry+vtkDataSetSurfaceFilter {t:.4f} {out.GetNumberOfCells()}")


def floats(text):
    return [float(x) for x in text.split(",")]


if __name__ == "__main__":
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if mode == "generate" and len(sys.argv) == 4:
        generate(sys.argv[2], sys.argv[3])
    elif mode == "iso" and len(sys.argv) == 5:
        iso(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif mode == "cut" and len(sys.argv) == 6:
        cut(sys.argv[2], floats(sys.argv[3]), floats(sys.argv[4]), int(sys.argv[5]))
    else:
        sys.exit(__doc__)
