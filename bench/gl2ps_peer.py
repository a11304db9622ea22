#!/usr/bin/env python3
"""The VTK side of the vector export benchmark: reads a binary STL, renders it in a window of
the given size and writes it through vtkGL2PSExporter as SVG or PDF (by OUT's ending).

Usage: gl2ps_peer.py FILE.stl WIDTH HEIGHT OUT.svg|OUT.pdf
Prints "export_s <seconds>": the export alone, the first frame already drawn.
"""
import os
import sys
import time


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    path, width, height, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    import vtk

    reader = vtk.vtkSTLReader()
    reader.SetFileName(path)
    mapper = vtk.vtkPolyDataMapper()
    mapper.SetInputConnection(reader.GetOutputPort())
    actor = vtk.vtkActor()
    actor.SetMapper(mapper)
    renderer = vtk.vtkRenderer()
    renderer.AddActor(actor)
    window = vtk.vtkRenderWindow()
    window.SetSize(width, height)
    window.AddRenderer(renderer)
    window.Render()
    exporter = vtk.vtkGL2PSExporter()
    exporter.SetRenderWindow(window)
    stem, ext = os.path.splitext(out)
    exporter.SetFilePrefix(stem)
    exporter.SetFileFormatToSVG() if ext == ".svg" else exporter.SetFileFormatToPDF()
    exporter.CompressOff()
    start = time.time()
    exporter.Write()
    print("export_s %.4f" % (time.time() - start))


if __name__ == "__main__":
    main()
