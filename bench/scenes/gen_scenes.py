#!/usr/bin/env python3
"""Writes the standard benchmark scenes of this folder (plain text, see README.md).

    python3 gen_scenes.py [OUTPUT_FOLDER]     (default: the folder of this script)

Nothing random: every run writes the same bytes. Geometry is computed in doubles and rounded
half up to whole pixels, so the files are the same on every machine with IEEE doubles.
"""
import math
import os
import sys

SCREEN = (320, 240)
CENTRE = (160, 120)
FRAMES = 360
TILT = math.radians(30.0)  # cube and sphere lean their top towards the viewer


def half_up(value):
    return int(math.floor(value + 0.5))


def rgb565(r, g, b):
    """Eight-bit channels to RGB565 by dropping the low bits."""
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


def tilted(point):
    """Turned about X by TILT (y grows down, z away), rounded to whole pixels."""
    x, y, z = point
    c, s = math.cos(TILT), math.sin(TILT)
    return tuple(half_up(v) for v in (x, y * c - z * s, y * s + z * c))


def checker_texture():
    """32x32: white border, red diagonal, 8x8 blocks alternating two colour ramps."""
    white, red = rgb565(255, 255, 255), rgb565(255, 0, 0)
    rows = []
    for v in range(32):
        row = []
        for u in range(32):
            bu, bv = u // 8, v // 8
            if min(u, v) == 0 or max(u, v) == 31:
                row.append(white)
            elif u == v:
                row.append(red)
            elif (bu + bv) % 2 == 1:
                row.append(rgb565(40 + 50 * bu, 200, 40 + 50 * bv))
            else:
                row.append(rgb565(30, 30 + 40 * bv, 120 + 40 * bu))
        rows.append(row)
    return rows


class Triangle:
    def __init__(self, corners, colour, uvs):
        self.corners = list(corners)  # three vertex numbers
        self.colour = colour
        self.uvs = list(uvs)          # three (u, v) texel pairs

    def swap_last_two(self):
        self.corners[1], self.corners[2] = self.corners[2], self.corners[1]
        self.uvs[1], self.uvs[2] = self.uvs[2], self.uvs[1]

    def fields(self):
        out = self.corners + [self.colour]
        for u, v in self.uvs:
            out += [u, v]
        return tuple(out)


def face_outwards(vertices, triangles):
    """Winds each triangle of a convex mesh around the origin so that (p1 - p0) x (p2 - p0)
    points away from the origin (the rounded vertices decide)."""
    for t in triangles:
        p = [vertices[i] for i in t.corners]
        e1 = [p[1][k] - p[0][k] for k in range(3)]
        e2 = [p[2][k] - p[0][k] for k in range(3)]
        n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
             e1[0] * e2[1] - e1[1] * e2[0])
        middle = [(p[0][k] + p[1][k] + p[2][k]) / 3.0 for k in range(3)]
        if sum(n[k] * middle[k] for k in range(3)) < 0:
            t.swap_last_two()


def assert_closed(triangles):
    """Each directed edge once, and its reverse once: a closed, consistently wound surface."""
    seen = {}
    for t in triangles:
        a, b, c = t.corners
        for edge in ((a, b), (b, c), (c, a)):
            seen[edge] = seen.get(edge, 0) + 1
    for (a, b), n in seen.items():
        assert n == 1 and seen.get((b, a)) == 1, (a, b)


def cube_mesh():
    half = 60  # 120-pixel edges
    corners = [(x, y, z) for x in (-half, half) for y in (-half, half) for z in (-half, half)]
    number = {c: i for i, c in enumerate(corners)}
    colours = [rgb565(*c) for c in ((255, 80, 80), (80, 255, 80), (80, 80, 255),
                                    (255, 255, 80), (255, 80, 255), (80, 255, 255))]
    square = [(-half, -half), (half, -half), (half, half), (-half, half)]
    texels = [(0, 0), (32, 0), (32, 32), (0, 32)]
    triangles = []
    face = 0
    for axis in range(3):
        others = [k for k in range(3) if k != axis]
        for side in (-half, half):
            quad = []
            for a, b in square:
                point = [0, 0, 0]
                point[axis], point[others[0]], point[others[1]] = side, a, b
                quad.append(number[tuple(point)])
            for pick in ((0, 1, 2), (0, 2, 3)):
                triangles.append(Triangle([quad[i] for i in pick], colours[face],
                                          [texels[i] for i in pick]))
            face += 1
    vertices = [tilted(c) for c in corners]
    face_outwards(vertices, triangles)
    assert_closed(triangles)
    assert len(triangles) == 12
    return vertices, triangles


def sphere_mesh():
    radius, slices, stacks = 90, 16, 9  # 2 x 16 caps + 2 x 16 x 7 bands = 256 triangles
    points = [(0.0, -radius, 0.0)]      # the top pole (y grows down)
    for i in range(1, stacks):
        theta = math.pi * i / stacks
        for j in range(slices):
            phi = 2 * math.pi * j / slices
            points.append((radius * math.sin(theta) * math.cos(phi), -radius * math.cos(theta),
                           radius * math.sin(theta) * math.sin(phi)))
    points.append((0.0, radius, 0.0))   # the bottom pole
    top, bottom = 0, len(points) - 1

    def ring(i, j):
        return 1 + (i - 1) * slices + j % slices

    def texel(i, j):
        return (2 * j, half_up(32.0 * i / stacks))

    def colour(i, j, second):
        # Hue around the slices, brighter towards the equator; a band's second half darker.
        hue = (j / slices) * 6.0
        sector, f = int(hue) % 6, hue - int(hue)
        level = 0.45 + 0.55 * (1.0 - abs(i - stacks / 2.0) / (stacks / 2.0))
        if second:
            level *= 0.8
        r, g, b = ((1, f, 0), (1 - f, 1, 0), (0, 1, f), (0, 1 - f, 1), (f, 0, 1),
                   (1, 0, 1 - f))[sector]
        return rgb565(int(255 * r * level), int(255 * g * level), int(255 * b * level))

    triangles = []
    for j in range(slices):
        triangles.append(Triangle([top, ring(1, j), ring(1, j + 1)], colour(0, j, False),
                                  [(2 * j + 1, 0), texel(1, j), texel(1, j + 1)]))
    for i in range(1, stacks - 1):
        for j in range(slices):
            a, b, c, d = ring(i, j), ring(i, j + 1), ring(i + 1, j + 1), ring(i + 1, j)
            ta, tb, tc, td = texel(i, j), texel(i, j + 1), texel(i + 1, j + 1), texel(i + 1, j)
            triangles.append(Triangle([a, b, c], colour(i, j, False), [ta, tb, tc]))
            triangles.append(Triangle([a, c, d], colour(i, j, True), [ta, tc, td]))
    last = stacks - 1
    for j in range(slices):
        triangles.append(Triangle([ring(last, j), bottom, ring(last, j + 1)],
                                  colour(last, j, True),
                                  [texel(last, j), (2 * j + 1, 32), texel(last, j + 1)]))
    vertices = [tilted(p) for p in points]
    face_outwards(vertices, triangles)
    assert_closed(triangles)
    assert len(triangles) == 256
    return vertices, triangles


def fullscreen_mesh():
    vertices = [(-160, -120, 0), (160, -120, 0), (160, 120, 0), (-160, 120, 0)]
    blue = rgb565(40, 90, 200)
    # Front faces run counter-clockwise on the y-down screen.
    triangles = [Triangle([0, 3, 2], blue, [(0, 0), (0, 32), (32, 32)]),
                 Triangle([0, 2, 1], blue, [(0, 0), (32, 32), (32, 0)])]
    for t in triangles:
        p = [vertices[i] for i in t.corners]
        assert (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - \
            (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]) < 0
    return vertices, triangles


def scene_text(name, description, spin, cull, fill, mesh, texture):
    vertices, triangles = mesh
    lines = ["S3DSCENE 1", "# " + description,
             "# generated by gen_scenes.py; format: see README.md",
             "name " + name, "screen %d %d" % SCREEN, "centre %d %d" % CENTRE,
             "frames %d" % FRAMES, "spin %d" % spin, "cull %d" % cull, "fill " + fill,
             "vertices %d" % len(vertices)]
    lines += ["%d %d %d" % v for v in vertices]
    lines.append("triangles %d" % len(triangles))
    lines += ["%d %d %d 0x%04X %d %d %d %d %d %d" % t.fields() for t in triangles]
    if texture:
        lines.append("texture 32 32")
        lines += [" ".join("0x%04X" % c for c in row) for row in texture]
    else:
        lines.append("texture 0 0")
    lines.append("end")
    return "\n".join(lines) + "\n"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    texture = checker_texture()
    sphere = sphere_mesh()
    scenes = {
        "cube.scene": scene_text(
            "cube", "textured cube, edge 120 px, tilted 30 deg about X, 12 triangles",
            1, 1, "textured", cube_mesh(), texture),
        "sphere256.scene": scene_text(
            "sphere256", "UV sphere r=90 (180 px across), 16x9, 256 triangles, tilted 30 deg, "
            "flat colour per triangle", 1, 1, "flat", sphere, None),
        "sphere256tex.scene": scene_text(
            "sphere256tex", "same mesh as sphere256, one 32x32 texture, per-corner UVs",
            1, 1, "textured", sphere, texture),
        "fullscreen.scene": scene_text(
            "fullscreen", "2 flat triangles covering exactly 320x240; static (spin 0), see "
            "README", 0, 0, "flat", fullscreen_mesh(), None),
    }
    os.makedirs(folder, exist_ok=True)
    for file_name, text in scenes.items():
        with open(os.path.join(folder, file_name), "w", newline="\n") as out:
            out.write(text)


if __name__ == "__main__":
    main()
