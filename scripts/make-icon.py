#!/usr/bin/env python3
"""The program's Windows icon (.ico) drawn from its SVG icon, at the sizes Windows asks for.

    python3 scripts/make-icon.py resources/quorel.svg OUT.ico

The SVG is the program's own: rectangles with an optional corner radius, fill and stroke. Each
size is drawn with 4 x 4 samples per pixel and kept as a PNG inside the .ico (Windows Vista and
later read those). Nothing outside Python's standard library is needed.
"""
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 128, 256)
SAMPLES = 4


def colour(text):
    if not text or text == "none":
        return None
    text = text.lstrip("#")
    if len(text) != 6:
        raise SystemExit("make-icon.py: colour %r is not #RRGGBB" % text)
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def inside(px, py, x, y, w, h, r):
    """Whether (px, py) is inside the rectangle with round corners of radius r."""
    if px < x or py < y or px > x + w or py > y + h:
        return False
    r = max(0.0, min(r, w / 2, h / 2))
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def shapes(svg):
    root = ET.parse(svg).getroot()
    view = [float(v) for v in root.get("viewBox", "0 0 64 64").split()]
    out = []
    for rect in root.iter():
        if rect.tag.rsplit("}", 1)[-1] != "rect":
            continue
        g = {k: float(rect.get(k, "0")) for k in ("x", "y", "width", "height", "rx")}
        out.append((g, colour(rect.get("fill", "#000000")), colour(rect.get("stroke")),
                    float(rect.get("stroke-width", "1"))))
    if not out:
        raise SystemExit("make-icon.py: %s holds no rectangle" % svg)
    return view, out


def draw(view, rects, size):
    vx, vy, vw, vh = view
    pixels = bytearray()
    for row in range(size):
        pixels.append(0)  # PNG filter: none
        for col in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied RGB, alpha
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = vx + (col + (sx + 0.5) / SAMPLES) * vw / size
                    py = vy + (row + (sy + 0.5) / SAMPLES) * vh / size
                    rgb = None
                    for g, fill, stroke, width in rects:  # painter's order: later on top
                        x, y, w, h, r = g["x"], g["y"], g["width"], g["height"], g["rx"]
                        if fill and inside(px, py, x, y, w, h, r):
                            rgb = fill
                        if stroke:
                            half = width / 2
                            if inside(px, py, x - half, y - half, w + width, h + width, r + half) \
                                    and not inside(px, py, x + half, y + half, w - width,
                                                   h - width, max(0.0, r - half)):
                                rgb = stroke
                    if rgb:
                        acc[0] += rgb[0]
                        acc[1] += rgb[1]
                        acc[2] += rgb[2]
                        acc[3] += 1
            n = acc[3]
            if n:
                pixels += bytes(round(acc[i] / n) for i in range(3))
                pixels.append(round(255 * n / SAMPLES ** 2))
            else:
                pixels += b"\0\0\0\0"
    return bytes(pixels)


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: make-icon.py ICON.svg OUT.ico")
    view, rects = shapes(sys.argv[1])
    images = [png(s, draw(view, rects, s)) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[2], "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
