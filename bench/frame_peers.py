#!/usr/bin/env python3
"""The VTK side of the frame benchmark: reads a binary STL into a vtkPolyDataMapper, renders it
in a window of the given size and reports the wall-clock time at the first finished frame and
the median time of a redraw after a small camera rotation.

Usage: frame_peers.py FILE.stl WIDTH HEIGHT [REDRAWS]
Prints "first_frame_epoch <seconds>" and "redraw_ms <median>", as bench_frame does.
"""
import statistics
import sys
import time


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    redraws = int(sys.argv[4]) if len(sys.argv) == 5 else 30
    import vtk  # part of the measured start-up, as loading Qt is for the viewer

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
    print("first_frame_epoch %.6f" % time.time(), flush=True)

    camera = renderer.GetActiveCamera()
    times = []
    for _ in range(redraws):
        start = time.perf_counter()
        camera.Azimuth(0.5)
        window.Render()
        times.append((time.perf_counter() - start) * 1000)
    print("redraw_ms %.3f" % statistics.median(times))


if __name__ == "__main__":
    main()
