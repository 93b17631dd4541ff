#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora under corpus/ (deterministic; run after changing it)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def out(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def model(points, tris, stages=(0, 0, 1, 30, 0, 0), centre=(160, 120), sort=1, cull=0):
    head = struct.pack("<2i6i3i4i", len(points), len(tris), *stages, 0, 0, 0, *centre, sort, cull)
    body = b"".join(struct.pack("<6i", x, y, z, 0, 0, 0) for x, y, z in points)
    for p1, p2, p3, tex, colour in tris:
        body += struct.pack("<9iiHHi", p1, 0, 0, p2, 31, 0, p3, 31, 31, tex >= 0, colour, 0,
                            max(tex, 0))
    return head + body


def settings(alpha_on=0, alpha=50, lens=0, factor=6, bounds=(0, 0, 319, 239), mode=0):
    s = bytes([alpha_on, alpha, lens]) + struct.pack("<h", factor)
    s += struct.pack("<4h", *bounds) + bytes(range(13, 29)) + bytes([mode, 0, 0])
    return s[:32].ljust(32, b"\0")


cube_points = [(x, y, z) for x in (-60, 60) for y in (-60, 60) for z in (-60, 60)]
cube_tris = [(0, 1, 3, 0, 0xF800), (0, 3, 2, -1, 0x07E0), (4, 6, 7, 1, 0x001F),
             (4, 7, 5, -1, 0xFFE0), (0, 4, 5, 2, 0xF81F), (0, 5, 1, -1, 0x07FF),
             (2, 3, 7, 3, 0xFFFF), (2, 7, 6, -1, 0x8410), (0, 2, 6, -1, 0x4208),
             (0, 6, 4, 4, 0xC618), (1, 5, 7, -1, 0x2104), (1, 7, 3, 5, 0xA514)]

out("model", "cube-filled", settings() + model(cube_points, cube_tris))
out("model", "cube-alpha-lens", settings(1, 40, 1, 3) + model(cube_points, cube_tris, cull=1))
out("model", "cube-points", settings(mode=1) + model(cube_points, cube_tris))
out("model", "cube-wire", settings(mode=2) + model(cube_points, cube_tris, centre=(300, 10)))
out("model", "big-triangle", settings(bounds=(-50, -50, 999, 999)) +
    model([(-2000, -30, 0), (2000, 10, 0), (5, 900, 0)], [(0, 1, 2, 7, 0x1234)]))
out("model", "empty", settings() + model([], []))
