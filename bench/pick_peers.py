#!/usr/bin/env python3
"""The VTK side of the pick benchmark: reads a binary STL into a vtkPolyDataMapper in a window of
the given size (camera down -Z, as the viewer starts), then for each model point clicks where it
shows: a vtkCellPicker with a vtkStaticCellLocator (its build timed apart) and a vtkPointPicker,
each pick followed by a render, as a viewer shows what it picked.

Usage: pick_peers.py FILE.stl WIDTH HEIGHT ROUNDS X,Y,Z [X,Y,Z ...]
Prints "locator_ms", "cell_ms <median>", "point_ms <median>", "frame_ms <median>" and one
"hit <kind> <id>" line per point.
"""
import statistics
import sys
import time


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    path, width, height, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    points = [tuple(float(c) for c in p.split(",")) for p in sys.argv[5:]]
    import vtk

    reader = vtk.vtkSTLReader()
    reader.SetFileName(path)
    reader.Update()
    data = reader.GetOutput()
    mapper = vtk.vtkPolyDataMapper()
    mapper.SetInputData(data)
    actor = vtk.vtkActor()
    actor.SetMapper(mapper)
    renderer = vtk.vtkRenderer()
    renderer.AddActor(actor)
    window = vtk.vtkRenderWindow()
    window.SetSize(width, height)
    window.AddRenderer(renderer)
    window.Render()

    start = time.perf_counter()
    locator = vtk.vtkStaticCellLocator()
    locator.SetDataSet(data)
    locator.BuildLocator()
    print("locator_ms %.3f" % ((time.perf_counter() - start) * 1000))
    cell_picker = vtk.vtkCellPicker()
    cell_picker.AddLocator(locator)
    point_picker = vtk.vtkPointPicker()

    at = []
    for p in points:
        renderer.SetWorldPoint(p[0], p[1], p[2], 1.0)
        renderer.WorldToDisplay()
        d = renderer.GetDisplayPoint()
        at.append((round(d[0]), round(d[1])))

    def timed(picker, x, y):
        start = time.perf_counter()
        picker.Pick(x, y, 0, renderer)
        window.Render()
        return (time.perf_counter() - start) * 1000

    cell, point, frame = [], [], []
    for r in range(rounds):
        for x, y in at:
            cell.append(timed(cell_picker, x, y))
            point.append(timed(point_picker, x, y))
            if r == 0:
                print("hit cell %d" % cell_picker.GetCellId())
                print("hit point %d" % point_picker.GetPointId())
            start = time.perf_counter()
            window.Render()
            frame.append((time.perf_counter() - start) * 1000)
    print("cell_ms %.3f" % statistics.median(cell))
    print("point_ms %.3f" % statistics.median(point))
    print("frame_ms %.3f" % statistics.median(frame))


if __name__ == "__main__":
    main()
