#!/usr/bin/env python3
"""Draws the pictures that the planner kit's style sheet names (kit/*.png): the check mark of a
ticked check box, 12 pixels (the size of the kit's indicators). It uses the rasteriser of
make_view_icons.py. Run it after changing a picture:
    python3 make_kit_icons.py
"""
import os

from make_view_icons import HERE, flatten, lines, png, render

WHITE = (255, 255, 255, 255)


def check():
    return lines([(3, 8.5), (6.5, 12), (13, 4.5)], 2.4, WHITE)


ICONS = [("check", check)]
SIZE = 12


def main():
    out = os.path.join(HERE, "kit")
    os.makedirs(out, exist_ok=True)
    for name, draw in ICONS:
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(png(SIZE, render(flatten(draw()), SIZE)))


if __name__ == "__main__":
    main()
