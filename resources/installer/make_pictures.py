#!/usr/bin/env python3
"""Draws the installer's own pictures: the login background and the two database logos (plain PNG, no libraries)."""
import math
import struct
import zlib


def png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def inside_round(x, y, l, t, r, b, rad):
    cx = min(max(x, l + rad), r - rad)
    cy = min(max(y, t + rad), b - rad)
    return (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad


def login(x, y):
    # dark slate gradient, a lighter card behind the two fields, an orange rule under the title area
    top, bottom = (38, 50, 64), (18, 24, 32)
    c = mix(top, bottom, y / 344)
    if inside_round(x, y, 60, 146, 290, 236, 10):
        c = mix(c, (90, 110, 130), 0.55)
    if 40 <= y <= 43 and 20 <= x <= 314:
        c = (232, 128, 32)
    # a ring mark in the title area
    d = math.hypot(x - 52, y - 86)
    if 18 <= d <= 24:
        c = (232, 128, 32)
    if d < 9:
        c = (200, 210, 220)
    if x >= 300 and y <= 28:  # the close spot, clear of the edges
        if abs((x - 313) - (y - 14)) <= 1 or abs((x - 313) + (y - 14)) <= 1:
            if abs(x - 313) <= 6 and abs(y - 14) <= 6:
                c = (230, 230, 230)
    return (*c, 255)


def logo(colour):
    def pixel(x, y):
        d = math.hypot(x - 20, y - 20)
        if d <= 19:
            inner = d <= 12
            c = (255, 255, 255) if inner and abs(x - 20) <= 3 else colour
            return (*c, 255)
        return (0, 0, 0, 0)
    return pixel


if __name__ == "__main__":
    png("login.png", 335, 345, login)
    png("logo_pg.png", 40, 40, logo((51, 103, 145)))
    png("logo_ora.png", 40, 40, logo((199, 70, 52)))
