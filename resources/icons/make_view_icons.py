#!/usr/bin/env python3
"""Draws the images of the view window's button bar and menus.

Each picture is a list of filled shapes on a 16 x 16 grid (y downwards), rasterised with 8 x 8
samples a pixel. Two image lists are drawn from the same pictures:
  view/*.png          the engine's, at 16 and 32 pixels (the second as name@2x.png);
  planner-view/*.png  the planner's own (CvP's 22-pixel bar), in the planner's colours at 20 and
                      40 pixels.
Run it after changing a picture:
    python3 make_view_icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

INK = (48, 48, 48, 255)
GREY = (150, 150, 150, 255)
PALE = (200, 206, 214, 255)
BLUE = (32, 96, 192, 255)
BLUE_LIGHT = (120, 170, 235, 255)
BLUE_DARK = (20, 60, 130, 255)
ORANGE = (235, 165, 18, 255)
ORANGE_LIGHT = (250, 205, 110, 255)
ORANGE_DARK = (190, 120, 10, 255)
GREEN = (40, 150, 60, 255)


def alpha(c, a):
    return (c[0], c[1], c[2], int(c[3] * a))


# --- shapes: (contours, colour); contours are closed point lists, filled even-odd ------------

def poly(points, colour):
    return ([list(points)], colour)


def rect(x0, y0, x1, y1, colour):
    return poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour)


def circle_points(cx, cy, r, n=40, a0=0.0, a1=2 * math.pi):
    return [(cx + r * math.cos(a0 + (a1 - a0) * k / n), cy + r * math.sin(a0 + (a1 - a0) * k / n))
            for k in range(n + 1)]


def disc(cx, cy, r, colour):
    return poly(circle_points(cx, cy, r)[:-1], colour)


def ring(cx, cy, r, w, colour):
    return ([circle_points(cx, cy, r + w / 2)[:-1], circle_points(cx, cy, r - w / 2)[:-1]], colour)


def segment(p, q, w, colour):
    dx, dy = q[0] - p[0], q[1] - p[1]
    n = math.hypot(dx, dy) or 1.0
    ux, uy = dx / n * w / 2, dy / n * w / 2
    # Square caps: the ends reach half the width past the points.
    a = (p[0] - ux - uy, p[1] - uy + ux)
    b = (q[0] + ux - uy, q[1] + uy + ux)
    c = (q[0] + ux + uy, q[1] + uy - ux)
    d = (p[0] - ux + uy, p[1] - uy - ux)
    return poly([a, b, c, d], colour)


def lines(points, w, colour, closed=False):
    pts = list(points) + ([points[0]] if closed else [])
    return [segment(pts[i], pts[i + 1], w, colour) for i in range(len(pts) - 1)]


def dashed(p, q, w, colour, dash=1.5, gap=1.2):
    length = math.hypot(q[0] - p[0], q[1] - p[1])
    out, t = [], 0.0
    while t < length:
        t1 = min(t + dash, length)
        a = (p[0] + (q[0] - p[0]) * t / length, p[1] + (q[1] - p[1]) * t / length)
        b = (p[0] + (q[0] - p[0]) * t1 / length, p[1] + (q[1] - p[1]) * t1 / length)
        out.append(segment(a, b, w, colour))
        t = t1 + gap
    return out


# --- the cube seen obliquely: front face, top and right side ---------------------------------

F = [(2, 5.5), (10.5, 5.5), (10.5, 14), (2, 14)]
T = [(2, 5.5), (5.5, 2), (14, 2), (10.5, 5.5)]
R = [(10.5, 5.5), (14, 2), (14, 10.5), (10.5, 14)]
# Hidden faces, behind the three above.
BOTTOM = [(2, 14), (5.5, 10.5), (14, 10.5), (10.5, 14)]
BACK = [(5.5, 2), (14, 2), (14, 10.5), (5.5, 10.5)]
LEFT = [(2, 5.5), (5.5, 2), (5.5, 10.5), (2, 14)]
OUTLINE = [(2, 5.5), (5.5, 2), (14, 2), (14, 10.5), (10.5, 14), (2, 14)]
INNER = [[(2, 5.5), (10.5, 5.5)], [(10.5, 5.5), (14, 2)], [(10.5, 5.5), (10.5, 14)]]
HIDDEN = [[(5.5, 2), (5.5, 10.5)], [(5.5, 10.5), (2, 14)], [(5.5, 10.5), (14, 10.5)]]


def cube_edges(w=1.0, colour=None):
    colour = colour or INK
    out = lines(OUTLINE, w, colour, closed=True)
    for e in INNER:
        out += lines(e, w, colour)
    return out


def shade():
    return [poly(F, BLUE), poly(T, BLUE_LIGHT), poly(R, BLUE_DARK)] + cube_edges()


def wireframe():
    out = []
    for e in HIDDEN:
        out += lines(e, 0.8, GREY)
    return out + cube_edges()


def hidden_lines():
    out = []
    for e in HIDDEN:
        out += dashed(e[0], e[1], 0.8, GREY)
    return [poly(F, (255, 255, 255, 255)), poly(T, (255, 255, 255, 255)), poly(R, (255, 255, 255, 255))] + \
        out + cube_edges()


def parallel():
    # Front and back squares of one size, joined by parallel edges.
    front = [(1.5, 5.5), (10.5, 5.5), (10.5, 14.5), (1.5, 14.5)]
    back = [(5.5, 1.5), (14.5, 1.5), (14.5, 10.5), (5.5, 10.5)]
    out = lines(back, 0.9, BLUE_LIGHT, closed=True)
    for a, b in zip(front, back):
        out += lines([a, b], 0.9, BLUE)
    return out + lines(front, 1.1, BLUE_DARK, closed=True)


def perspective():
    # A near square and a small far one: the edges meet towards the distance.
    front = [(1.5, 1.5), (14.5, 1.5), (14.5, 14.5), (1.5, 14.5)]
    back = [(5.5, 5.5), (10.5, 5.5), (10.5, 10.5), (5.5, 10.5)]
    out = [rect(5.5, 5.5, 10.5, 10.5, alpha(BLUE_LIGHT, 0.6))]
    out += lines(back, 0.9, BLUE, closed=True)
    for a, b in zip(front, back):
        out += lines([a, b], 0.9, BLUE)
    return out + lines(front, 1.1, BLUE_DARK, closed=True)


def cube_with(face, visible):
    """A pale cube with one face in orange; a hidden face shows through the others."""
    out = []
    if not visible:
        out.append(poly(face, ORANGE))
        for e in HIDDEN:
            out += dashed(e[0], e[1], 0.7, ORANGE_DARK)
    a = 0.45 if not visible else 1.0
    out += [poly(F, alpha(PALE, a)), poly(T, alpha(PALE, a)), poly(R, alpha(PALE, a))]
    if visible:
        out.append(poly(face, ORANGE))
    return out + cube_edges()


def orient_custom():
    out = [poly(F, PALE), poly(T, PALE), poly(R, PALE)] + cube_edges(0.9, GREY)
    # An orbit round the cube with its arrow head.
    arc = circle_points(8, 8, 6.5, 24, math.radians(200), math.radians(480))
    out += lines(arc, 1.3, BLUE)
    end = arc[-1]
    out.append(poly([(end[0] - 2.6, end[1] - 2.2), (end[0] + 1.8, end[1] - 0.6), (end[0] - 1.2, end[1] + 2.6)], BLUE))
    return out


def orient_iso():
    return [poly(F, ORANGE), poly(T, ORANGE_LIGHT), poly(R, ORANGE_DARK)] + cube_edges()


def settings():
    # A gear: eight teeth round a ring with a hole.
    teeth, outer, inner = 8, 7.2, 5.2
    pts = []
    for k in range(teeth):
        a = 2 * math.pi * k / teeth
        for da, r in ((-0.22, inner), (-0.13, outer), (0.13, outer), (0.22, inner)):
            pts.append((8 + r * math.cos(a + da), 8 + r * math.sin(a + da)))
    # Ring between the teeth' foot and the hole, filled even-odd with the hole.
    return [([pts, circle_points(8, 8, 2.2)[:-1]], GREY)] + \
        [([pts], (0, 0, 0, 0))] + lines(pts, 0.7, INK, closed=True) + [ring(8, 8, 2.2, 0.7, INK)]


def corners(x0, y0, x1, y1, n, w, colour):
    out = []
    for (cx, cy, sx, sy) in ((x0, y0, 1, 1), (x1, y0, -1, 1), (x1, y1, -1, -1), (x0, y1, 1, -1)):
        out += lines([(cx + sx * n, cy), (cx, cy), (cx, cy + sy * n)], w, colour)
    return out


def zoom_window():
    out = []
    box = [(1.5, 1.5), (10.5, 1.5), (10.5, 8.5), (1.5, 8.5)]
    for i in range(4):
        out += dashed(box[i], box[(i + 1) % 4], 0.9, INK, 1.4, 1.0)
    out += [disc(9.5, 9.5, 3.4, alpha(BLUE_LIGHT, 0.5)), ring(9.5, 9.5, 3.4, 1.2, BLUE_DARK)]
    out.append(segment((12, 12), (14.6, 14.6), 2.0, BLUE_DARK))
    return out


def fit_all():
    return corners(1, 1, 15, 15, 4, 1.2, INK) + [
        disc(6, 6.5, 2.4, BLUE), poly([(8.5, 12.5), (11, 7.5), (13.3, 12.5)], GREEN),
        rect(3.5, 10, 7, 12.8, BLUE_DARK)]


def fit_selection():
    out = corners(1, 1, 15, 15, 4, 1.2, INK)
    out += [rect(4.5, 4.5, 11.5, 11.5, ORANGE)] + lines([(4.5, 4.5), (11.5, 4.5), (11.5, 11.5), (4.5, 11.5)],
                                                        0.8, ORANGE_DARK, closed=True)
    return out


def turn_arrow(mirror):
    # Half a turn over the top, the head at the left end pointing down.
    arc = circle_points(8.5, 10, 5, 20, math.radians(10), math.radians(-180))
    head = [(1.0, 8.8), (7.0, 8.8), (3.5, 13.6)]
    out = lines(arc, 1.8, BLUE) + [poly(head, BLUE)]
    if mirror:
        out = [([[(16 - x, y) for (x, y) in c] for c in contours], col) for contours, col in out]
    return out


def saved_views():
    # A camera: body, lens and the viewfinder on top.
    return [rect(4.5, 3, 9, 5.5, INK), rect(1, 5, 15, 13.5, GREY)] + \
        lines([(1, 5), (15, 5), (15, 13.5), (1, 13.5)], 0.9, INK, closed=True) + \
        [disc(8, 9.2, 3.1, BLUE_LIGHT), ring(8, 9.2, 3.1, 1.1, INK), disc(12.8, 7, 0.8, ORANGE)]


# The image list in order: index 0 .. 19.
ICONS = [
    ("shade", shade),
    ("wireframe", wireframe),
    ("hidden_lines", hidden_lines),
    ("parallel", parallel),
    ("perspective", perspective),
    ("orient_custom", orient_custom),
    ("orient_top", lambda: cube_with(T, True)),
    ("orient_bottom", lambda: cube_with(BOTTOM, False)),
    ("orient_front", lambda: cube_with(F, True)),
    ("orient_back", lambda: cube_with(BACK, False)),
    ("orient_left", lambda: cube_with(LEFT, False)),
    ("orient_right", lambda: cube_with(R, True)),
    ("orient_iso", orient_iso),
    ("settings", settings),
    ("zoom_window", zoom_window),
    ("fit_all", fit_all),
    ("fit_selection", fit_selection),
    ("view_previous", lambda: turn_arrow(False)),
    ("view_next", lambda: turn_arrow(True)),
    ("saved_views", saved_views),
]


# --- raster ----------------------------------------------------------------------------------

SS = 8  # samples a pixel along each axis


def coverage(contours, size):
    """Fraction of each pixel's samples inside the shape (even-odd), as a size x size list."""
    k = size / 16.0
    edges = []
    for c in contours:
        for i in range(len(c)):
            (x0, y0), (x1, y1) = c[i], c[(i + 1) % len(c)]
            if y0 != y1:
                edges.append((x0 * k, y0 * k, x1 * k, y1 * k))
    cov = [[0] * size for _ in range(size)]
    n = size * SS
    for sy in range(n):
        y = (sy + 0.5) / SS
        xs = []
        for (x0, y0, x1, y1) in edges:
            if (y0 <= y < y1) or (y1 <= y < y0):
                xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
        xs.sort()
        row = cov[sy // SS]
        for i in range(0, len(xs) - 1, 2):
            a = max(0, int(math.ceil(xs[i] * SS - 0.5)))
            b = min(n - 1, int(math.floor(xs[i + 1] * SS - 0.5)))
            for sx in range(a, b + 1):
                row[sx // SS] += 1
    full = SS * SS
    return [[v / full for v in r] for r in cov]


def render(shapes, size):
    px = [[[0.0, 0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]
    for contours, colour in shapes:
        if colour[3] == 0:
            continue
        cov = coverage(contours, size)
        for y in range(size):
            for x in range(size):
                a = cov[y][x] * colour[3] / 255.0
                if a <= 0:
                    continue
                d = px[y][x]
                # Premultiplied "over".
                for i in range(3):
                    d[i] = colour[i] / 255.0 * a + d[i] * (1 - a)
                d[3] = a + d[3] * (1 - a)
    out = bytearray()
    for row in px:
        out.append(0)  # filter: none
        for r, g, b, a in row:
            if a > 0:
                r, g, b = r / a, g / a, b / a
            out += bytes(int(round(min(1.0, v) * 255)) for v in (r, g, b, a))
    return bytes(out)


def png(size, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def flatten(shapes):
    out = []
    for s in shapes:
        if isinstance(s, list):
            out += flatten(s)
        else:
            out.append(s)
    return out


# The planner's colours: the dark slate of its windows and its blue, orange and green.
PLANNER_PALETTE = {
    "INK": (51, 54, 69, 255),
    "GREY": (128, 132, 150, 255),
    "PALE": (214, 220, 232, 255),
    "BLUE": (63, 154, 255, 255),
    "BLUE_LIGHT": (150, 200, 255, 255),
    "BLUE_DARK": (34, 100, 190, 255),
    "ORANGE": (235, 165, 40, 255),
    "ORANGE_LIGHT": (250, 210, 130, 255),
    "ORANGE_DARK": (185, 115, 20, 255),
    "GREEN": (60, 170, 90, 255),
}

# (folder, sizes with their name suffixes, colours replacing the module's defaults)
SETS = [
    ("view", ((16, ""), (32, "@2x")), {}),
    ("planner-view", ((20, ""), (40, "@2x")), PLANNER_PALETTE),
]


def main():
    defaults = {k: globals()[k] for k in PLANNER_PALETTE}
    for folder, sizes, palette in SETS:
        out = os.path.join(HERE, folder)
        os.makedirs(out, exist_ok=True)
        globals().update(defaults)
        globals().update(palette)
        for name, draw in ICONS:
            shapes = flatten(draw())
            for size, suffix in sizes:
                with open(os.path.join(out, name + suffix + ".png"), "wb") as f:
                    f.write(png(size, render(shapes, size)))
    globals().update(defaults)


if __name__ == "__main__":
    main()
