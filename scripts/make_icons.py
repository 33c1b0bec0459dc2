#!/usr/bin/env python3
"""Draws the game's interface pictures into content/ui/*.png.

Every icon, the speedometer's face and needle, the pointer's arrow, the mode
pictures and the game's mark are drawn here from signed distance shapes, so
the game ships no pictures of unknown origin and every edge is smooth at any
window size. Most are white with a dark rim: the screen tints them with the
Image's colour and the rim keeps them readable on any background. Run it
again after changing a drawing; the output is deterministic.

    python3 scripts/make_icons.py            # writes content/ui/
    python3 scripts/make_icons.py --check    # fails when content/ui/ differs from what this draws
"""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "ui")

# ------------------------------------------------------------------ shapes
# A shape is a function of a point (x right, y up, the picture spanning
# -1..1 on both axes) giving its signed distance: negative inside.


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w


def box(cx, cy, hw, hh, round_=0.0):
    def d(x, y):
        qx, qy = abs(x - cx) - hw + round_, abs(y - cy) - hh + round_
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - round_
    return d


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def polygon(points):
    n = len(points)

    def d(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def half_plane(nx, ny, c):
    """Inside where nx * x + ny * y < c."""
    return lambda x, y: nx * x + ny * y - c


def star_points(cx, cy, outer, inner, n=5, turn=90.0):
    pts = []
    for i in range(2 * n):
        a = math.radians(turn + i * 180.0 / n)
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ------------------------------------------------------------------ painting

WHITE = (255, 255, 255, 255)
RIM = (20, 22, 28, 200)


def hexcol(h, a=255):
    return (int(h[1:3], 16), int(h[3:5], 16), int(h[5:7], 16), a)


def paint(size, layers):
    """Pixels of `layers` ((shape, colour) bottom first) over transparency, each edge
    anti-aliased over one pixel."""
    px = 2.0 / size
    rows = []
    for j in range(size):
        y = 1 - (j + 0.5) * px
        row = []
        for i in range(size):
            x = -1 + (i + 0.5) * px
            r = g = b = a = 0.0
            for shape, (cr, cg, cb, ca) in layers:
                cover = max(0.0, min(1.0, 0.5 - shape(x, y) / px)) * ca / 255
                if cover <= 0:
                    continue
                # Straight alpha "over".
                na = cover + a * (1 - cover)
                r = (cr * cover + r * a * (1 - cover)) / na
                g = (cg * cover + g * a * (1 - cover)) / na
                b = (cb * cover + b * a * (1 - cover)) / na
                a = na
            row.append((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))
        rows.append(row)
    return rows


def outlined(shape, width=0.07, fill=WHITE, rim=RIM):
    """A white shape with a dark rim round it."""
    return [(lambda x, y: shape(x, y) - width, rim), (shape, fill)]


def png(rows):
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for p in row:
            raw.extend(p)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(
        b"IEND", b"")


# ------------------------------------------------------------------ the pictures

def heart():
    s = union(circle(-0.33, 0.22, 0.38), circle(0.33, 0.22, 0.38),
              polygon([(-0.68, 0.08), (0.68, 0.08), (0, -0.78)]))
    return outlined(s)


def target():
    s = union(ring(0, 0, 0.58, 0.09), circle(0, 0, 0.16),
              *[capsule(math.cos(a) * 0.4, math.sin(a) * 0.4, math.cos(a) * 0.86, math.sin(a) * 0.86, 0.08)
                for a in (0, math.pi / 2, math.pi, 3 * math.pi / 2)])
    return outlined(s)


def fuel():
    body = minus(box(-0.22, -0.08, 0.4, 0.74, 0.12), box(-0.22, 0.32, 0.25, 0.2, 0.05))
    hose = union(capsule(0.18, 0.38, 0.52, 0.38, 0.08), capsule(0.52, 0.38, 0.6, 0.18, 0.08),
                 capsule(0.6, 0.18, 0.6, -0.46, 0.08), capsule(0.6, -0.46, 0.4, -0.6, 0.08))
    base = box(-0.22, -0.86, 0.52, 0.08, 0.03)
    return outlined(union(body, hose, base))


def nitro():
    bolt = polygon([(0.18, 0.92), (-0.52, -0.08), (-0.06, -0.08), (-0.22, -0.92), (0.55, 0.18), (0.08, 0.18)])
    return outlined(bolt)


def lock():
    shackle = intersect(ring(0, 0.22, 0.36, 0.11), half_plane(0, -1, -0.1))
    legs = union(capsule(-0.36, 0.22, -0.36, -0.1, 0.11), capsule(0.36, 0.22, 0.36, -0.1, 0.11))
    body = box(0, -0.38, 0.6, 0.45, 0.1)
    hole = union(circle(0, -0.3, 0.12), box(0, -0.5, 0.05, 0.18))
    return outlined(minus(union(shackle, legs, body), hole))


def star():
    return outlined(polygon(star_points(0, -0.04, 0.95, 0.42)))


def star_empty():
    return [(lambda x, y: polygon(star_points(0, -0.04, 0.95, 0.42))(x, y) - 0.05, (20, 22, 28, 150)),
            (polygon(star_points(0, -0.04, 0.95, 0.42)), (255, 255, 255, 70))]


def clock():
    s = union(ring(0, 0, 0.7, 0.11), capsule(0, 0, 0, 0.46, 0.08), capsule(0, 0, 0.34, -0.18, 0.08))
    return outlined(s)


def coin():
    s = minus(circle(0, 0, 0.82), ring(0, 0, 0.58, 0.05))
    return outlined(s)


def gem():
    """A cut stone: the table, the crown's facets and the point."""
    stone = polygon([(-0.82, 0.3), (-0.45, 0.72), (0.45, 0.72), (0.82, 0.3), (0.0, -0.85)])
    facets = union(capsule(-0.82, 0.3, 0.82, 0.3, 0.035), capsule(-0.3, 0.3, 0.0, -0.85, 0.035),
                   capsule(0.3, 0.3, 0.0, -0.85, 0.035), capsule(-0.45, 0.72, -0.3, 0.3, 0.035),
                   capsule(0.45, 0.72, 0.3, 0.3, 0.035))
    return outlined(stone) + [(intersect(facets, stone), (20, 22, 28, 110))]


def arrow():
    """The edge pointer, pointing right: a dart the screen turns toward the target."""
    return outlined(polygon([(0.92, 0.0), (-0.62, 0.72), (-0.28, 0.0), (-0.62, -0.72)]), 0.09)


def chevron():
    """The marker over the target: a solid arrow pointing down at it."""
    return outlined(polygon([(-0.8, 0.55), (0.8, 0.55), (0.0, -0.75)]), 0.09)


def dot():
    return outlined(circle(0, 0, 0.7), 0.12)


def flag():
    """A chequered flag on its pole."""
    pole = capsule(-0.7, -0.9, -0.7, 0.86, 0.07)
    cloth = polygon([(-0.64, 0.84), (0.84, 0.84), (0.84, -0.02), (-0.64, -0.02)])

    def squares(x, y):
        # Dark squares of the cloth, four by three.
        i, j = math.floor((x + 0.64) / 0.37), math.floor((y + 0.02) / 0.2866)
        return -1.0 if (i + j) % 2 == 0 else 1.0
    dark = intersect(cloth, squares)
    return [(lambda x, y: union(pole, cloth)(x, y) - 0.07, RIM), (union(pole, cloth), WHITE),
            (dark, (30, 32, 40, 255))]


def wheel():
    """A steering wheel: free driving."""
    s = union(ring(0, 0, 0.72, 0.13), circle(0, 0, 0.2), capsule(-0.72, 0.05, 0.72, 0.05, 0.1),
              capsule(0, 0, 0, -0.72, 0.1))
    return outlined(s)


def takedown():
    """A car in the cross-hairs: wear the target down."""
    car = union(box(0, -0.22, 0.62, 0.15, 0.08), polygon([(-0.34, -0.08), (-0.19, 0.17), (0.26, 0.17), (0.41, -0.08)]),
                circle(-0.36, -0.4, 0.13), circle(0.36, -0.4, 0.13))
    glass = polygon([(-0.24, -0.07), (-0.14, 0.1), (0.22, 0.1), (0.31, -0.07)])
    cross = union(ring(0, -0.08, 0.76, 0.05), capsule(0, 0.56, 0, 0.9, 0.05), capsule(0, -0.72, 0, -0.9, 0.05),
                  capsule(-0.9, -0.08, -0.6, -0.08, 0.05), capsule(0.6, -0.08, 0.9, -0.08, 0.05))
    return [(lambda x, y: union(car, cross)(x, y) - 0.06, RIM), (minus(car, glass), WHITE), (cross, WHITE)]


def dial():
    """The speedometer's face: a dark disc, a rim, ticks round a 240 degree sweep
    (from 210 degrees at rest clockwise to -30 at full speed) and a red end."""
    layers = [(circle(0, 0, 0.98), (16, 18, 26, 215)), (ring(0, 0, 0.93, 0.035), (255, 255, 255, 230))]
    for k in range(25):
        a = math.radians(210 - 240 * k / 24)
        major = k % 4 == 0
        r0 = 0.66 if major else 0.74
        colour = (227, 52, 47, 255) if k >= 20 else (255, 255, 255, 235 if major else 160)
        layers.append((capsule(math.cos(a) * r0, math.sin(a) * r0, math.cos(a) * 0.84, math.sin(a) * 0.84,
                               0.03 if major else 0.016), colour))
    red = intersect(ring(0, 0, 0.88, 0.03), lambda x, y: -1.0 if math.atan2(y, x) < math.radians(10) and
                    math.atan2(y, x) > math.radians(-30) else 1.0)
    layers.append((red, (227, 52, 47, 255)))
    return layers


def needle():
    """The speedometer's needle about the picture's centre, pointing right: the screen turns it."""
    n = polygon([(-0.16, 0.045), (0.8, 0.012), (0.8, -0.012), (-0.16, -0.045)])
    return [(lambda x, y: n(x, y) - 0.02, (20, 22, 28, 180)), (n, (255, 80, 60, 255)),
            (circle(0, 0, 0.1), (40, 44, 60, 255)), (ring(0, 0, 0.1, 0.02), (255, 255, 255, 200))]


def mark():
    """The game's mark: a tyre round an orange disc, a bold T and two speed streaks."""
    tread = lambda x, y: -1.0 if (math.degrees(math.atan2(y, x)) % 20) < 10 else 1.0
    tyre = union(ring(0, 0, 0.82, 0.13), intersect(ring(0, 0, 0.97, 0.04), tread))
    t = union(box(0.04, 0.34, 0.5, 0.12, 0.03), box(0.04, -0.12, 0.13, 0.42, 0.03))
    streaks = union(capsule(-0.62, 0.1, -0.3, 0.1, 0.045), capsule(-0.56, -0.1, -0.3, -0.1, 0.045),
                    capsule(-0.5, -0.3, -0.3, -0.3, 0.045))
    return [(circle(0, 0, 0.99), (20, 22, 28, 255)), (circle(0, 0, 0.7), hexcol("#FFB400")),
            (tyre, (58, 62, 76, 255)), (ring(0, 0, 0.7, 0.02), (255, 255, 255, 120)),
            (lambda x, y: union(t, streaks)(x, y) - 0.05, (20, 22, 28, 255)), (union(t, streaks), WHITE)]


# name: (drawing, size in pixels)
PICTURES = {
    "heart": (heart, 96), "target": (target, 96), "fuel": (fuel, 96), "nitro": (nitro, 96), "lock": (lock, 128),
    "star": (star, 96), "star_empty": (star_empty, 96), "clock": (clock, 96), "coin": (coin, 96), "gem": (gem, 96),
    "arrow": (arrow, 128), "chevron": (chevron, 96), "dot": (dot, 48), "flag": (flag, 192), "wheel": (wheel, 192),
    "takedown": (takedown, 192), "dial": (dial, 256), "needle": (needle, 256), "mark": (mark, 384),
}


def main(argv):
    check = "--check" in argv
    os.makedirs(OUT, exist_ok=True)
    stale = []
    for name, (draw, size) in PICTURES.items():
        data = png(paint(size, draw()))
        path = os.path.join(OUT, name + ".png")
        if check:
            if not os.path.exists(path) or open(path, "rb").read() != data:
                stale.append(path)
        else:
            with open(path, "wb") as f:
                f.write(data)
    extra = sorted(set(f[:-4] for f in os.listdir(OUT) if f.endswith(".png")) - set(PICTURES))
    if check:
        for name in extra:
            stale.append(os.path.join(OUT, name + ".png") + " (no drawing makes it)")
        for s in stale:
            print("make_icons: out of date:", s, file=sys.stderr)
        return 1 if stale else 0
    for name in extra:
        os.remove(os.path.join(OUT, name + ".png"))
    print(f"make_icons: {len(PICTURES)} pictures in content/ui/")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
