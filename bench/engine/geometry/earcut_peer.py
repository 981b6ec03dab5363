#!/usr/bin/python3
"""Earcut's triangles per second on the polygons of bench_geometry's BM_Tessellate* cases.

Needs Debian's python3-mapbox-earcut (the C++ earcut behind a Python binding); only the
triangulation call is timed. Run it in the same session as bench_geometry and compare
the rates: ./earcut_peer.py [seconds per case]. `make bench-report` runs it as
./earcut_peer.py --json <repetitions>: seconds a call, one median per repetition and case.
"""
import json
import math
import statistics
import sys
import time

import mapbox_earcut
import numpy as np


def circle(n, r, cx=0.0, cy=0.0, clockwise=False):
    s = -1.0 if clockwise else 1.0
    return [(cx + r * math.cos(s * 2 * math.pi * i / n), cy + r * math.sin(s * 2 * math.pi * i / n)) for i in range(n)]


def star(n):
    return [((0.5 if i % 2 else 1.0) * math.cos(2 * math.pi * i / n), (0.5 if i % 2 else 1.0) * math.sin(2 * math.pi * i / n))
            for i in range(n)]


def holed(n):
    """An outer circle of n/2 vertices and h = ceil(sqrt(n)/4) round holes sharing the other n/2."""
    h = max(1, math.ceil(math.sqrt(n) / 4))
    rings = [circle(n // 2, 1.0)]
    per = max(3, (n - n // 2) // h)
    side = math.ceil(math.sqrt(h))
    cell = 1.2 / side
    for k in range(h):
        cx = -0.6 + cell * (k % side + 0.5)
        cy = -0.6 + cell * (k // side + 0.5)
        rings.append(circle(per, cell * 0.35, cx, cy, clockwise=True))
    return rings


def rate(rings, seconds):
    verts = np.array([p for ring in rings for p in ring], dtype=np.float64).reshape(-1, 2)
    ends = np.cumsum([len(r) for r in rings]).astype(np.uint32)
    samples = []
    triangles = 0
    deadline = time.thread_time() + seconds
    while time.thread_time() < deadline or len(samples) < 3:
        start = time.thread_time()
        result = mapbox_earcut.triangulate_float64(verts, ends)
        samples.append(time.thread_time() - start)
        triangles = len(result) // 3
    return triangles, statistics.median(samples), len(samples)


SHAPES = {"Convex": lambda n: [circle(n, 1.0)], "Star": lambda n: [star(n)], "Holes": holed}


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--json":
        reps = int(sys.argv[2])
        out = {}
        for rep in range(reps):
            for name, make in SHAPES.items():
                for n in (100, 1000, 10000, 100000):
                    out.setdefault(f"{name}/{n}", []).append(rate(make(n), 0.2)[1])
        print(json.dumps(out))
        return
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 1.0
    shapes = SHAPES
    print(f"earcut (mapbox_earcut {mapbox_earcut.__version__}), median of repeated calls")
    for name, make in shapes.items():
        for n in (100, 1000, 10000, 100000):
            triangles, t, runs = rate(make(n), seconds)
            print(f"{name}/{n}: {triangles} triangles, {t * 1e6:.1f} us, {triangles / t / 1e6:.2f} M triangles/s ({runs} runs)")


if __name__ == "__main__":
    main()
