#!/usr/bin/python3
"""Writes the VTK XML inputs of bench/bench_vtkxml.sh into DIR (default bench/data), skipping
files that already exist. The volume is the one of gen_datasets.py: about one million
tetrahedra (a 55^3 block of cubes, six each) with one vertex function, written by VTK's own
XML writer:

  tets_raw.vtu              appended raw binary, uncompressed
  tets_zlib.vtu             appended raw binary, zlib-compressed
  tets4.pvtu, tets4_N.vtu   four slabs of the block as pieces (appended raw, uncompressed)

Usage: gen_vtkxml.py [DIR]. Needs python3-numpy and python3-vtk9 (run with /usr/bin/python3).
"""
import os
import sys

import numpy as np

import vtk
from vtk.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray

from tetblock import tet_block

M = 55


def grid(points, tets, f):
    g = vtk.vtkUnstructuredGrid()
    pts = vtk.vtkPoints()
    pts.SetData(numpy_to_vtk(points, deep=True))
    g.SetPoints(pts)
    cells = vtk.vtkCellArray()
    offsets = numpy_to_vtkIdTypeArray(np.arange(0, 4 * len(tets) + 1, 4, dtype=np.int64), deep=True)
    conn = numpy_to_vtkIdTypeArray(tets.astype(np.int64).ravel(), deep=True)
    cells.SetData(offsets, conn)
    g.SetCells(vtk.VTK_TETRA, cells)
    a = numpy_to_vtk(f, deep=True)
    a.SetName("f")
    g.GetPointData().AddArray(a)
    return g


def write(g, path, compress):
    w = vtk.vtkXMLUnstructuredGridWriter()
    w.SetFileName(path)
    w.SetInputData(g)
    w.SetDataModeToAppended()
    w.EncodeAppendedDataOff()
    w.SetHeaderTypeToUInt64()
    if not compress:
        w.SetCompressorTypeToNone()
    assert w.Write() == 1


def main():
    d = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
    os.makedirs(d, exist_ok=True)
    whole = None
    for name, compress in (("tets_raw.vtu", False), ("tets_zlib.vtu", True)):
        path = os.path.join(d, name)
        if not os.path.exists(path):
            whole = whole or grid(*tet_block(M, 0, M))
            write(whole, path, compress)
    index = os.path.join(d, "tets4.pvtu")
    if not os.path.exists(index):
        cuts = [0, 14, 28, 42, M]
        for n in range(4):
            write(grid(*tet_block(M, cuts[n], cuts[n + 1])), os.path.join(d, f"tets4_{n}.vtu"), False)
        with open(index, "w") as out:
            out.write('<?xml version="1.0"?>\n<VTKFile type="PUnstructuredGrid" version="1.0" '
                      'byte_order="LittleEndian" header_type="UInt64">\n  <PUnstructuredGrid GhostLevel="0">\n'
                      '    <PPointData><PDataArray type="Float64" Name="f"/></PPointData>\n'
                      '    <PPoints><PDataArray type="Float64" NumberOfComponents="3"/></PPoints>\n')
            out.writelines(f'    <Piece Source="tets4_{n}.vtu"/>\n' for n in range(4))
            out.write("  </PUnstructuredGrid>\n</VTKFile>\n")


if __name__ == "__main__":
    main()
