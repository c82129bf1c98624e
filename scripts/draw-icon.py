#!/usr/bin/env python3
"""Draws the program's icon, frontend/Trivane.ico: a shaded cube (a model)
turning into a flat sheet (its scene file), at 16, 32 and 48 pixels.

The shapes are polygons in a 0..1 square, sampled 8x8 times per pixel so that
the edges are smooth; the icon holds 32-bit images with alpha and an AND mask.
Run it from the repository's top folder after changing the drawing."""

import struct
import sys

# (fill colour RGB, polygon) in drawing order; later shapes cover earlier ones.
SHEET = [
    ((232, 236, 240), [(0.46, 0.30), (0.94, 0.30), (0.94, 0.96), (0.46, 0.96)]),
    ((54, 70, 92), [(0.54, 0.46), (0.86, 0.46), (0.86, 0.52), (0.54, 0.52)]),
    ((54, 70, 92), [(0.54, 0.62), (0.86, 0.62), (0.86, 0.68), (0.54, 0.68)]),
    ((54, 70, 92), [(0.54, 0.78), (0.78, 0.78), (0.78, 0.84), (0.54, 0.84)]),
]
CUBE = [
    ((120, 196, 238), [(0.33, 0.06), (0.60, 0.19), (0.33, 0.32), (0.06, 0.19)]),
    ((40, 124, 196), [(0.06, 0.19), (0.33, 0.32), (0.33, 0.66), (0.06, 0.53)]),
    ((22, 78, 140), [(0.33, 0.32), (0.60, 0.19), (0.60, 0.53), (0.33, 0.66)]),
]
OUTLINE = (24, 36, 52)
SIZES = (16, 32, 48)
SAMPLES = 8


def inside(polygon, x, y):
    result = False
    j = len(polygon) - 1
    for i, (xi, yi) in enumerate(polygon):
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def near_edge(polygon, x, y, distance):
    for i, (ax, ay) in enumerate(polygon):
        bx, by = polygon[i - 1]
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        if (ax + t * dx - x) ** 2 + (ay + t * dy - y) ** 2 < distance * distance:
            return True
    return False


def colour_at(x, y, size):
    # A dark rim of about one pixel around the page and around the cube.
    rim = 1.0 / size
    found = None
    for rimmed, shapes in ((SHEET[:1], SHEET), (CUBE, CUBE)):
        if any(near_edge(polygon, x, y, rim) for _, polygon in rimmed):
            found = OUTLINE
        for rgb, polygon in shapes:
            if inside(polygon, x, y):
                found = rgb
    return found


def image(size):
    pixels = []
    for row in range(size):
        for col in range(size):
            r = g = b = hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((col + (sx + 0.5) / SAMPLES) / size, (row + (sy + 0.5) / SAMPLES) / size, size)
                    if c:
                        r, g, b, hits = r + c[0], g + c[1], b + c[2], hits + 1
            if hits:
                pixels.append((r // hits, g // hits, b // hits, 255 * hits // (SAMPLES * SAMPLES)))
            else:
                pixels.append((0, 0, 0, 0))
    return pixels


def dib(size, pixels):
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    mask_stride = (size + 31) // 32 * 4
    for row in reversed(range(size)):  # bottom-up
        bits = bytearray(mask_stride)
        for col in range(size):
            r, g, b, a = pixels[row * size + col]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[col // 8] |= 0x80 >> (col % 8)
        mask += bits
    return header + colour + mask


def main(path):
    images = [dib(size, image(size)) for size in SIZES]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'frontend/Trivane.ico')
