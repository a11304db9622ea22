"""The benchmark volume every generator writes: a block of cubes, six tetrahedra each, with one
vertex function. Shared so that every format holds exactly the same model."""
import numpy as np


def tet_block(m=55, k0=0, k1=None):
    """Points (scaled to the unit cube), tetrahedra (0-based) and function of the cubes with
    k in [k0, k1) of an m^3 block; the whole block by default (about 6 m^3 tetrahedra)."""
    if k1 is None:
        k1 = m
    p = m + 1
    layers = k1 - k0 + 1
    k, j, i = np.meshgrid(np.arange(k0, k1 + 1), np.arange(p), np.arange(p), indexing="ij")
    points = np.stack([i, j, k], axis=-1).reshape(-1, 3) / float(m)
    ci, cj, ck = (a.reshape(-1) for a in
                  np.meshgrid(np.arange(m), np.arange(m), np.arange(layers - 1), indexing="ij"))

    def at(di, dj, dk):
        return (ci + di) + p * ((cj + dj) + p * (ck + dk))

    # Six tetrahedra around the cube diagonal 0-6: conforming between neighbouring cubes.
    c0, c1, c2, c3 = at(0, 0, 0), at(1, 0, 0), at(1, 1, 0), at(0, 1, 0)
    c4, c5, c6, c7 = at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1)
    tets = np.concatenate([
        np.stack(q, axis=1)
        for q in ((c0, c1, c2, c6), (c0, c2, c3, c6), (c0, c3, c7, c6), (c0, c7, c4, c6), (c0, c4, c5, c6), (c0, c5, c1, c6))
    ])
    f = np.sin(3 * points[:, 0]) * np.cos(2 * points[:, 1]) + points[:, 2]
    return points, tets, f
