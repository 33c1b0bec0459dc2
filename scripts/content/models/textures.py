"""Generated textures: small power-of-two PNGs written with zlib, deterministic from fixed seeds."""
import math
import random
import struct
import zlib


def png(width, height, rows, alpha=False):
    """PNG bytes of 8-bit RGB (or RGBA) rows: rows[y][x] is a tuple of 0..255 ints."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw.extend(px[:4] if alpha else px[:3])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def decode_png(data):
    """(width, height, channels, pixel rows) of a PNG made by png(); other filters are also undone."""
    pos = 8
    idat = b""
    width = height = channels = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, _, colour, _, _, _ = struct.unpack(">IIBBBBB", body)
            channels = {2: 3, 6: 4, 0: 1}[colour]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    prev = bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:(x + 1) * channels]) for x in range(width)])
        prev = line
    return width, height, channels, rows


class Canvas:
    """An RGB pixel grid with the few drawing calls the textures need."""

    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = [[tuple(colour) for _ in range(w)] for _ in range(h)]

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            row = self.px[y]
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                row[x] = tuple(colour)

    def speckle(self, rnd, amount, spread, palette=None):
        """Adds per-pixel grain: `amount` of the pixels move by up to `spread` (in steps of 6 so PNG packs well)."""
        for row in self.px:
            for x in range(self.w):
                if rnd.random() < amount:
                    if palette:
                        row[x] = palette[rnd.randrange(len(palette))]
                    else:
                        d = rnd.randint(-spread // 6, spread // 6) * 6
                        r, g, b = row[x]
                        row[x] = (_c(r + d), _c(g + d), _c(b + d))

    def text(self, x, y, s, colour, scale=1):
        for ch in s:
            glyph = FONT.get(ch.upper(), FONT["?"])
            for gy, line in enumerate(glyph):
                for gx, bit in enumerate(line):
                    if bit == "#":
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, colour)
            x += 4 * scale

    def png(self):
        return png(self.w, self.h, self.px)


def _c(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


FONT = {}
_GLYPHS = """
A .#. #.# ### #.# #.#
B ##. #.# ##. #.# ##.
C .## #.. #.. #.. .##
D ##. #.# #.# #.# ##.
E ### #.. ##. #.. ###
F ### #.. ##. #.. #..
G .## #.. #.# #.# .##
H #.# #.# ### #.# #.#
I ### .#. .#. .#. ###
J ..# ..# ..# #.# .#.
K #.# #.# ##. #.# #.#
L #.. #.. #.. #.. ###
M #.# ### ### #.# #.#
N ##. #.# #.# #.# #.#
O .#. #.# #.# #.# .#.
P ##. #.# ##. #.. #..
Q .#. #.# #.# ##. .##
R ##. #.# ##. #.# #.#
S .## #.. .#. ..# ##.
T ### .#. .#. .#. .#.
U #.# #.# #.# #.# ###
V #.# #.# #.# #.# .#.
W #.# #.# ### ### #.#
X #.# #.# .#. #.# #.#
Y #.# #.# .#. .#. .#.
Z ### ..# .#. #.. ###
0 ### #.# #.# #.# ###
1 .#. ##. .#. .#. ###
2 ##. ..# .#. #.. ###
3 ##. ..# .#. ..# ##.
4 #.# #.# ### ..# ..#
5 ### #.. ##. ..# ##.
6 .## #.. ### #.# ###
7 ### ..# .#. .#. .#.
8 ### #.# ### #.# ###
9 ### #.# ### ..# ##.
- ... ... ### ... ...
_ ... ... ... ... ###
. ... ... ... ... .#.
? ##. ..# .#. ... .#.
"""
for _line in _GLYPHS.strip().splitlines():
    _k, *_rows = _line.split()
    FONT[_k] = _rows
FONT[" "] = ["...", "...", "...", "...", "..."]


# ---------------------------------------------------------------- the game's textures

ASPHALT = (92, 95, 100)
WHITE_PAINT = (236, 236, 228)


def asphalt_canvas(size, seed):
    c = Canvas(size, size, ASPHALT)
    rnd = random.Random(seed)
    c.speckle(rnd, 0.35, 0, palette=[(80, 83, 88), (104, 107, 112), (86, 89, 94), (112, 114, 118)])
    return c


def asphalt():
    return asphalt_canvas(256, 11).png()


def road_straight():
    """The whole 10 x 10 m straight piece (4 cm a pixel): solid edge lines 0.25 m in, a dashed centre line.

    Texture u runs along glTF +X (across the road), v along -Z; the dashes repeat every 5 m so pieces join.
    """
    size = 256
    ppm = size / 10.0
    c = asphalt_canvas(size, 12)
    line = 0.15 * ppm
    for edge in (0.25, 10 - 0.25 - 0.15):
        c.rect(edge * ppm, 0, edge * ppm + line, size, WHITE_PAINT)
    for start in (1.25, 6.25):
        c.rect(5 * ppm - line / 2, start * ppm, 5 * ppm + line / 2 + 0.5, (start + 2.5) * ppm, WHITE_PAINT)
    return c.png()


def road_corner():
    """A quarter turn over the 10 x 10 m piece: in at the -Z edge, out at the +X edge.

    The turn's centre is the (+X, -Z) corner of the piece, so the centre line is the arc of radius
    5 m and the edge lines lie 0.25 m inside radii 0 and 10; the corner beyond the road is pavement grey.
    """
    size = 256
    ppm = size / 10.0
    c = asphalt_canvas(size, 14)
    line = 0.15
    for py in range(size):
        for px in range(size):
            # texel centre in metres from the turn's centre: u runs along +X, v along -Z
            x = 10.0 - (px + 0.5) / ppm
            z = 10.0 - (py + 0.5) / ppm
            r = (x * x + z * z) ** 0.5
            angle = math.degrees(math.atan2(z, x))
            if r > 10.0:
                c.px[py][px] = (150, 148, 142)
            elif 9.6 <= r <= 9.6 + line or 0.25 <= r <= 0.25 + line:
                c.px[py][px] = WHITE_PAINT
            elif 5 - line / 2 <= r <= 5 + line / 2 and int(angle // 15) % 2 == 0:
                c.px[py][px] = WHITE_PAINT
    return c.png()


def road_junction():
    """The 10 x 10 m junction square: no centre line, a stop line across the incoming lane of each side."""
    size = 256
    ppm = size / 10.0
    c = asphalt_canvas(size, 13)
    w = 0.4 * ppm
    inner = 0.6 * ppm
    # each side: the lane on one half gets a stop line just inside the edge
    c.rect(0.5 * ppm, inner, 5 * ppm, inner + w, WHITE_PAINT)                  # top edge, left half
    c.rect(5 * ppm, size - inner - w, 9.5 * ppm, size - inner, WHITE_PAINT)    # bottom edge, right half
    c.rect(inner, 5 * ppm, inner + w, 9.5 * ppm, WHITE_PAINT)                  # left edge, lower half
    c.rect(size - inner - w, 0.5 * ppm, size - inner, 5 * ppm, WHITE_PAINT)    # right edge, upper half
    return c.png()


def grass():
    size = 256
    rnd = random.Random(21)
    c = Canvas(size, size, (104, 150, 70))
    # soft patches of lighter and darker green so the 4 m repeat does not read as a grid
    for _ in range(40):
        x, y, r = rnd.randrange(size), rnd.randrange(size), rnd.randint(10, 34)
        col = rnd.choice([(96, 142, 64), (112, 158, 76), (100, 146, 66), (118, 160, 80)])
        for yy in range(y - r, y + r):
            for xx in range(x - r, x + r):
                if (xx - x) ** 2 + (yy - y) ** 2 < r * r:
                    c.px[yy % size][xx % size] = col
    c.speckle(rnd, 0.22, 0, palette=[(88, 134, 58), (124, 166, 84), (106, 152, 70)])
    return c.png()


def concrete():
    """Four 2 m slabs (a 4 m repeat) with dark joints and a little grain."""
    size = 256
    rnd = random.Random(31)
    c = Canvas(size, size, (178, 176, 170))
    for i, (x0, y0) in enumerate([(0, 0), (128, 0), (0, 128), (128, 128)]):
        shade = [(178, 176, 170), (172, 170, 164), (182, 180, 174), (175, 173, 167)][i]
        c.rect(x0, y0, x0 + 128, y0 + 128, shade)
    c.speckle(rnd, 0.18, 0, palette=[(166, 164, 158), (186, 184, 178), (170, 168, 162)])
    for k in (0, 128):
        c.rect(k, 0, k + 3, size, (120, 118, 114))
        c.rect(0, k, size, k + 3, (120, 118, 114))
    return c.png()


def sand():
    size = 256
    rnd = random.Random(41)
    c = Canvas(size, size, (214, 192, 140))
    for _ in range(30):
        y = rnd.randrange(size)
        c.rect(0, y, size, y + rnd.randint(1, 3), (206, 184, 132))
    c.speckle(rnd, 0.25, 0, palette=[(204, 182, 130), (222, 202, 152), (196, 174, 124)])
    return c.png()


def windows(style):
    """A 4 x 4 cell facade (one cell a window bay of one storey), wall near white so the material tints it.

    style "flat": framed windows in a wall; "glass": curtain wall with thin mullions; "shop": big panes.
    """
    size = 256
    cell = size // 4
    rnd = random.Random({"flat": 51, "glass": 52, "shop": 53}[style])
    wall = (236, 232, 224)
    c = Canvas(size, size, wall)
    for row in range(4):
        for col in range(4):
            x0, y0 = col * cell, row * cell
            lit = rnd.random() < (0.12 if style == "glass" else 0.22)
            glass = (255, 236, 176) if lit else rnd.choice([(70, 98, 130), (78, 108, 140), (64, 90, 122)])
            if style == "glass":
                # curtain walls by day: panes reflect the sky, a few catch the sun
                sky = rnd.choice([(84, 118, 156), (96, 132, 170), (78, 110, 148)])
                c.rect(x0, y0, x0 + cell, y0 + cell, (170, 200, 228) if lit else sky)
                c.rect(x0, y0, x0 + cell, y0 + 4, (200, 204, 210))
                c.rect(x0, y0, x0 + 3, y0 + cell, (200, 204, 210))
                if not lit:
                    c.rect(x0 + 8, y0 + 8, x0 + 22, y0 + 30, (130, 160, 190))
            elif style == "shop":
                c.rect(x0 + 4, y0 + 6, x0 + cell - 4, y0 + cell - 2, (40, 40, 44))
                c.rect(x0 + 8, y0 + 10, x0 + cell - 8, y0 + cell - 2, glass)
            else:
                c.rect(x0 + 14, y0 + 12, x0 + cell - 14, y0 + cell - 12, (150, 146, 140))  # frame
                c.rect(x0 + 18, y0 + 16, x0 + cell - 18, y0 + cell - 18, glass)
                c.rect(x0 + cell // 2 - 1, y0 + 16, x0 + cell // 2 + 1, y0 + cell - 18, (150, 146, 140))
                c.rect(x0 + 12, y0 + cell - 16, x0 + cell - 12, y0 + cell - 12, (200, 196, 188))  # sill
                if rnd.random() < 0.5:
                    c.rect(x0 + 18, y0 + 16, x0 + cell - 18, y0 + 22, (226, 226, 230))  # blind
    return c.png()


def chequer():
    size = 128
    c = Canvas(size, size, (245, 245, 245))
    sq = size // 8
    for y in range(8):
        for x in range(8):
            if (x + y) % 2:
                c.rect(x * sq, y * sq, (x + 1) * sq, (y + 1) * sq, (24, 24, 28))
    return c.png()


def hazard():
    """Diagonal yellow and black stripes (the ramp's edge, barriers)."""
    size = 128
    c = Canvas(size, size, (245, 196, 30))
    for y in range(size):
        for x in range(size):
            if ((x + y) // 32) % 2:
                c.px[y][x] = (30, 30, 32)
    return c.png()


def plate(text="THR 07"):
    """A number plate, 128 x 32: white with a blue band and black letters."""
    c = Canvas(128, 32, (242, 240, 232))
    c.rect(0, 0, 128, 2, (40, 40, 40))
    c.rect(0, 30, 128, 32, (40, 40, 40))
    c.rect(0, 0, 12, 32, (30, 70, 170))
    c.text(18, 6, text, (20, 20, 24), scale=4)
    return c.png()


def corrugated():
    """Vertical ribs for container and roller-door sides, grey-white so the material's colour shows."""
    size = 128
    c = Canvas(size, size, (230, 230, 230))
    for x in range(size):
        k = x % 16
        shade = 230 if k < 6 else 200 if k < 8 else 250 if k < 14 else 210
        c.rect(x, 0, x + 1, size, (shade, shade, shade))
    return c.png()


def banner(text, background, foreground, stripe):
    """A 256 x 32 banner with centred block letters between two stripes (arches, shop signs)."""
    c = Canvas(256, 32, background)
    c.rect(0, 0, 256, 3, stripe)
    c.rect(0, 29, 256, 32, stripe)
    scale = 4 if len(text) * 16 <= 240 else 3
    width = len(text) * 4 * scale - scale
    c.text((256 - width) // 2, 16 - 5 * scale // 2, text, foreground, scale=scale)
    return c.png()


def awning():
    """Broad stripes for the shop awning."""
    c = Canvas(128, 128, (240, 240, 236))
    for k in range(0, 128, 32):
        c.rect(k, 0, k + 16, 128, (210, 60, 50))
    return c.png()
