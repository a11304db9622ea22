#!/usr/bin/python3
"""Peer readers of the file-format benchmark (bench/bench_formats.sh), one read per process.

  format_peers.py read PEER FILE
      Reads FILE with PEER (a VTK reader class name, or "meshio") and prints
      "read SECONDS POINTS CELLS": the read alone (time.perf_counter around it) and what it
      holds, so a reader that silently returns nothing shows, then "cpu SECONDS": the CPU time
      of the read (time.process_time, every thread). Exits 2 when PEER cannot read it.
  format_peers.py work READER FILE
      The work of a whole `polyvane-cli info` run done with VTK: read, outer surface
      (vtkDataSetSurfaceFilter), edges of that surface (vtkExtractEdges). Prints
      "work SECONDS SURFACE_CELLS EDGES".

Needs the Debian python3-vtk9 and python3-meshio (run with /usr/bin/python3).
"""
import sys
import time


def vtk_reader(name, path):
    import vtk

    reader = getattr(vtk, name)()
    reader.SetFileName(path)
    if name == "vtkUnstructuredGridReader" or name == "vtkStructuredPointsReader":
        reader.ReadAllScalarsOn()
    return reader


def output_of(reader):
    out = reader.GetOutputDataObject(0)
    # vtkTecplotReader gives a multiblock of zones.
    if out.IsA("vtkMultiBlockDataSet"):
        import vtk

        merge = vtk.vtkAppendFilter()
        it = out.NewIterator()
        it.InitTraversal()
        while not it.IsDoneWithTraversal():
            merge.AddInputData(it.GetCurrentDataObject())
            it.GoToNextItem()
        merge.Update()
        return merge.GetOutput()
    return out


def read(peer, path):
    if peer == "meshio":
        import meshio

        t, c = time.perf_counter(), time.process_time()
        try:
            mesh = meshio.read(path)
        except Exception as e:  # a reader that refuses the file is reported, not timed
            print(f"meshio cannot read {path}: {type(e).__name__}: {e}", file=sys.stderr)
            sys.exit(2)
        elapsed, cpu = time.perf_counter() - t, time.process_time() - c
        points, cells = len(mesh.points), sum(len(block.data) for block in mesh.cells)
    else:
        import vtk

        vtk.vtkObject.GlobalWarningDisplayOff()
        reader = vtk_reader(peer, path)
        t, c = time.perf_counter(), time.process_time()
        reader.Update()
        elapsed, cpu = time.perf_counter() - t, time.process_time() - c
        out = output_of(reader)
        points, cells = out.GetNumberOfPoints(), out.GetNumberOfCells()
    if points == 0:
        print(f"{peer} read no point from {path}", file=sys.stderr)
        sys.exit(2)
    print(f"read {elapsed:.4f} {points} {cells}")
    print(f"cpu {cpu:.4f}")


def work(reader_name, path):
    import vtk

    vtk.vtkObject.GlobalWarningDisplayOff()
    t = time.perf_counter()
    reader = vtk_reader(reader_name, path)
    reader.Update()
    surface = vtk.vtkDataSetSurfaceFilter()
    surface.SetInputData(output_of(reader))
    edges = vtk.vtkExtractEdges()
    edges.SetInputConnection(surface.GetOutputPort())
    edges.Update()
    elapsed = time.perf_counter() - t
    print(f"work {elapsed:.4f} {surface.GetOutput().GetNumberOfCells()} {edges.GetOutput().GetNumberOfCells()}")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("read", "work"):
        sys.exit(__doc__)
    (read if sys.argv[1] == "read" else work)(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
