#!/usr/bin/env python3
"""Writes the drawing-file fixtures of tests/engine/app into tests/data/engine/app.

Each file is one zlib stream of blocks: i32 33777, i32 name length, name, i32 description
length, description, i32 version, i32 data size, data (little-endian). Run it again after
changing it; the tests read the files it leaves.
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "engine", "app")


def block(name, version, data=b"", marker=33777, size=None):
    n = name.encode("cp1251")
    return (struct.pack("<ii", marker, len(n)) + n + struct.pack("<i", 0) +
            struct.pack("<ii", version, len(data) if size is None else size) + data)


def header(last_id=0, ftype=1, version=1):
    return block("FILE HEADER", version, struct.pack("<BBi6d", ftype, 2, last_id, 0, 0, 0, 0, 0, 0))


def levels_v2():
    name = b"Level 0"
    return block("LEVELS INFO", 2, struct.pack("<HH", 0, 1) + bytes([len(name)]) + name + b"\0" +
                 struct.pack("<H", 0) + bytes([1, 0, 1]) + bytes([1] * 8))


def levels_v1(existing):
    data = struct.pack("<i", 3) + bytes(256)
    for i in range(256):
        name = ("L%d" % i).encode()
        data += struct.pack("<i", len(name)) + name + struct.pack("<i", 0)
        data += bytes([i, 1 if i in existing else 0, 0, 1]) + bytes([1] * 8)
    return block("LEVELS INFO", 1, data)


COLORS = block("COLOR TABLE", 1, bytes((i * 7) % 256 for i in range(768)))


def store(last_id=0, idc=b"", mnc=b"", atc=b"", mnc_version=14):
    return block("IDC", 1, idc) + block("MNC", mnc_version, mnc) + block("ATC", 1, atc)


def record(size=90, complex_id=0):
    """A 90-byte element header only: enough for the store's own checks."""
    r = bytearray(90)
    r[4] = 2  # line
    struct.pack_into("<i", r, 6, complex_id)
    struct.pack_into("<i", r, 12, size)
    return bytes(r)


def styles(skip=()):
    out = b""
    for n in ("TEXT STYLES", "DIMENSION STYLES", "CALLOUT STYLES", "TABLE STYLES",
              "TABLE CELL STYLES", "VALUE FORMATS"):
        if n not in skip:
            out += block(n, 14)
    return out


def drawing(parts):
    return b"".join(parts)


def minimal_parts(**kw):
    parts = {
        "header": header(kw.get("last_id", 0), version=kw.get("header_version", 1)),
        "units": b"",
        "levels": levels_v2(),
        "colors": COLORS,
        "styles": styles(kw.get("skip_styles", ())),
        "varlist": block("VARLIST", 1, b""),
        "reflist": block("REFLIST", 1, b""),
        "store": store(kw.get("last_id", 0), kw.get("idc", b""), kw.get("mnc", b""), kw.get("atc", b""),
                       kw.get("mnc_version", 14)),
    }
    return parts


def write(name, image):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(zlib.compress(image, 6))


def main():
    os.makedirs(OUT, exist_ok=True)
    order = ["header", "levels", "colors", "units", "styles", "varlist", "reflist", "store"]
    base = minimal_parts()
    write("minimal.qvdr", drawing(base[k] for k in order))
    write("unknown_block.qvdr", drawing([base[k] for k in order] + [block("ZZZ", 3, b"kept as it is")]))
    write("no_header.qvdr", drawing(base[k] for k in order if k != "header"))
    write("no_levels.qvdr", drawing(base[k] for k in order if k != "levels"))
    write("no_colors.qvdr", drawing(base[k] for k in order if k != "colors"))
    write("no_table_styles.qvdr",
          drawing(minimal_parts(skip_styles=("TABLE STYLES",))[k] for k in order))
    for missing in ("IDC", "MNC", "ATC"):
        s = b"".join(block(n, 14 if n == "MNC" else 1) for n in ("IDC", "MNC", "ATC") if n != missing)
        write("no_%s.qvdr" % missing.lower(), drawing([base[k] for k in order if k != "store"] + [s]))
    write("header_v2.qvdr", drawing(minimal_parts(header_version=2)[k] for k in order))
    write("mnc_v15.qvdr", drawing(minimal_parts(mnc_version=15)[k] for k in order))
    write("levels_v1.qvdr", drawing([base["header"], levels_v1({0, 3, 7})] +
                                    [base[k] for k in order[2:]]))
    # A bad marker in the third block: the two before it are read, the rest is lost.
    bad = [base[k] for k in order]
    bad[2] = block("COLOR TABLE", 1, bytes(768), marker=12345)
    write("bad_marker.qvdr", drawing(bad))
    image = drawing(base[k] for k in order)
    with open(os.path.join(OUT, "truncated.qvdr"), "wb") as f:
        z = zlib.compress(image, 6)
        f.write(z[: len(z) // 2])
    # A block announcing more data than the file holds.
    write("block_too_long.qvdr", drawing([base[k] for k in order] + [block("ZZZ", 1, b"abc", size=1 << 30)]))
    # Inconsistent element store sizes.
    write("lastid_beyond_idc.qvdr",
          drawing(minimal_parts(last_id=5, idc=struct.pack("<ii", 0, -777), mnc=record())[k] for k in order))
    write("record_beyond_mnc.qvdr",
          drawing(minimal_parts(last_id=1, idc=struct.pack("<ii", 0, -777), mnc=record()[:40])[k] for k in order))
    write("record_size_beyond_mnc.qvdr",
          drawing(minimal_parts(last_id=1, idc=struct.pack("<ii", 0, -777), mnc=record(size=5000))[k]
                  for k in order))
    write("segment_size_zero.qvdr",
          drawing(minimal_parts(last_id=1, idc=struct.pack("<ii", 0, 0), mnc=record(),
                                atc=struct.pack("<iiii", 24, 1, 0, 7) + bytes(8))[k] for k in order))
    write("blob_beyond_atc.qvdr",
          drawing(minimal_parts(last_id=1, idc=struct.pack("<ii", 0, 4), mnc=record(),
                                atc=struct.pack("<ii", 64, 0))[k] for k in order))
    # 8 MiB of zeros in a file of a few KiB; the tests cap inflation at 1 MiB.
    write("zlib_bomb.qvdr", drawing([block("ZZZ", 1, bytes(8 << 20))] + [base[k] for k in order]))


if __name__ == "__main__":
    main()
