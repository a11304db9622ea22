#!/usr/bin/env python3
"""The VTK side of the mass-selection benchmark: reads a binary STL, renders it with a parallel
camera in a window of the given size, then ROUNDS times selects the cells inside a frustum over
the whole window (vtkAreaPicker for the frustum, vtkExtractSelectedFrustum for the cells), shows
them as a second actor and renders, timing from the pick to the finished frame.

Usage: vtk_frustum.py FILE.stl WIDTH HEIGHT [ROUNDS]
Prints "select_ms <median>" and "selected <cells>", as bench_massselect does.
"""
import statistics
import sys
import time


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rounds = int(sys.argv[4]) if len(sys.argv) == 5 else 5
    import vtk

    reader = vtk.vtkSTLReader()
    reader.SetFileName(path)
    reader.Update()
    mapper = vtk.vtkPolyDataMapper()
    mapper.SetInputConnection(reader.GetOutputPort())
    actor = vtk.vtkActor()
    actor.SetMapper(mapper)
    renderer = vtk.vtkRenderer()
    renderer.AddActor(actor)
    window = vtk.vtkRenderWindow()
    window.SetSize(width, height)
    window.AddRenderer(renderer)
    renderer.GetActiveCamera().ParallelProjectionOn()
    renderer.ResetCamera()
    window.Render()

    extract = vtk.vtkExtractSelectedFrustum()
    extract.SetInputConnection(reader.GetOutputPort())
    selected = vtk.vtkDataSetMapper()
    selected.SetInputConnection(extract.GetOutputPort())
    selected.ScalarVisibilityOff()
    highlight = vtk.vtkActor()
    highlight.SetMapper(selected)
    highlight.GetProperty().SetColor(1, 1, 1)
    renderer.AddActor(highlight)
    picker = vtk.vtkAreaPicker()

    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        picker.AreaPick(0, 0, width - 1, height - 1, renderer)
        extract.SetFrustum(picker.GetFrustum())
        extract.Modified()
        window.Render()
        times.append((time.perf_counter() - start) * 1000)
    print("select_ms %.3f" % statistics.median(times))
    print("selected %d" % extract.GetOutput().GetNumberOfCells())


if __name__ == "__main__":
    main()
