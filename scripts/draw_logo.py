#!/usr/bin/env python3
"""Draws the program's own splash logo (a stylised beam over a bed) as a PNG."""
import struct, sys, zlib

W, H = 292, 40

def pixel(x, y):
    # Dark rounded plate with a red beam and a glowing spot.
    r = 8
    inside = True
    for cx, cy in ((r, r), (W - r - 1, r), (r, H - r - 1), (W - r - 1, H - r - 1)):
        if (x < r or x > W - r - 1) and (y < r or y > H - r - 1):
            if (x - cx) ** 2 + (y - cy) ** 2 > r * r and abs(x - cx) <= r and abs(y - cy) <= r:
                inside = False
    if not inside:
        return (0, 0, 0, 0)
    col = (38, 50, 56, 255)
    if abs(x - 40 - (y * 0.6)) < 2.2 and y < 30:
        col = (229, 57, 53, 255)
    d = (x - 58) ** 2 + (y - 30) ** 2
    if d < 30:
        col = (255, 138, 101, 255)
    if 80 <= x <= 270 and (y in (13, 14) or y in (25, 26)):
        col = (25, 118, 210, 255)
    return col

rows = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *pixel(x, y)) for x in range(W)) for y in range(H))
def chunk(t, d):
    c = struct.pack(">I", len(d)) + t + d
    return c + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
