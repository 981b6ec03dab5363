#!/usr/bin/env python3
"""Writes the seeds of fuzz_standin_k3mb_store: small store files of every part of the format."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_standin_k3mb_store")


def text(s):
    b = s.encode("utf-8")
    return struct.pack("<H", len(b)) + b


def node(nid, parent, attrs=(), meshes=(), polygons=(), axes=()):
    out = struct.pack("<iiH", nid, parent, len(attrs))
    for k, v in attrs:
        out += text(k) + text(v)
    out += struct.pack("<I", len(meshes))
    for verts, faces in meshes:
        out += struct.pack("<I", len(verts)) + b"".join(struct.pack("<3d", *v) for v in verts)
        out += struct.pack("<I", len(faces))
        for f in faces:
            out += struct.pack("<H", len(f)) + b"".join(struct.pack("<I", i) for i in f)
    out += struct.pack("<I", len(polygons))
    for z, pts in polygons:
        out += struct.pack("<dI", z, len(pts)) + b"".join(struct.pack("<2d", *p) for p in pts)
    out += struct.pack("<I", len(axes))
    for a in axes:
        out += struct.pack("<6d", *a)
    return out


def store(nodes):
    return b"K3MB" + struct.pack("<HHI", 1, 0, len(nodes)) + b"".join(nodes)


box = ([(x, y, z) for z in (0, 900) for y in (0, 800) for x in (0, 1000)],
       [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)])
seeds = {
    "empty": store([]),
    "room": store([
        node(1, 0, [("CLASS", "ROOM"), ("NAME", "Помещение")], polygons=[(0.0, [(0, 0), (4000, 0), (4000, 3000)])]),
        node(2, 1, [("CLASS", "PumpEquipment")], meshes=[box]),
        node(3, 1, [("CLASS", "Pipeline")], axes=[(0, 0, 500, 3000, 0, 500)]),
    ]),
    # a chain as deep as a file may be, and one level deeper (refused)
    "chain": store([node(i, i - 1, meshes=[box] if i == 64 else []) for i in range(1, 65)]),
    "chain_too_deep": store([node(i, i - 1) for i in range(1, 66)]),
}
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name + ".k3mb"), "wb") as f:
        f.write(data)
