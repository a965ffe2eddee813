#!/usr/bin/env python3
"""Writes data/rainbow.lut, the bundled colour look-up table: 256 red, 256 green, 256 blue bytes,
running from dark blue over cyan, green and yellow to red."""
import os
import sys

# (index, red, green, blue) anchors; linear between them.
ANCHORS = [(0, 0, 0, 128), (48, 0, 0, 255), (96, 0, 255, 255), (144, 0, 255, 0),
           (192, 255, 255, 0), (240, 255, 0, 0), (255, 160, 0, 0)]


def colour(i):
    for (i0, *c0), (i1, *c1) in zip(ANCHORS, ANCHORS[1:]):
        if i0 <= i <= i1:
            t = (i - i0) / (i1 - i0)
            return [round(a + (b - a) * t) for a, b in zip(c0, c1)]
    raise ValueError(i)


def main():
    table = [colour(i) for i in range(256)]
    data = bytes(c[0] for c in table) + bytes(c[1] for c in table) + bytes(c[2] for c in table)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rainbow.lut")
    with open(out + ".tmp", "wb") as f:
        f.write(data)
    os.replace(out + ".tmp", out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
