"""The HUD map's pictures (content/ui/maps/*.png): the road pieces of each
level, and of the world without a level (free drive), drawn from above as
the gameplay screen places them, north (+z) up, over the square the HUD's
Minimap covers. Made by build.py after the screens, so a level whose roads
move gets its map redrawn with it."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from make_icons import png  # noqa: E402

SIZE = 192
ROAD = (232, 236, 244, 235)
EDGE = (20, 22, 28, 170)
WALL = (255, 255, 255, 60)


def _yaw(o):
    r = o.get("rotation")
    return math.radians(r[1]) if r else 0.0


def _is_road(o):
    p = o.get("prefab", "")
    return "/road" in p or "/bridge" in p


def roads(o, out, x=0.0, z=0.0, yaw=0.0):
    """Every road piece under `o` as (x, z, yaw, width, length), world metres. An instance
    of a prefab (a level kept in a file of its own) is walked as the prefab it places."""
    from lib import PREFABS
    base = PREFABS.get(o.get("prefab", "")) if not _is_road(o) else None
    if base is not None:
        o = dict(base, **{k: v for k, v in o.items() if k != "children"},
                 children=list(base.get("children", [])) + list(o.get("children", [])))
        o.pop("prefab", None)
    px, _, pz = o.get("position", [0, 0, 0])
    # A child's offset turns with its parent (y up, left-handed: +yaw turns +z toward +x).
    wx = x + px * math.cos(yaw) + pz * math.sin(yaw)
    wz = z - px * math.sin(yaw) + pz * math.cos(yaw)
    wyaw = yaw + _yaw(o)
    if _is_road(o):
        sx, _, sz = o.get("scale", [1, 1, 1])
        out.append((wx, wz, wyaw, 10.0 * sx, 10.0 * sz))
    for c in o.get("children", []):
        roads(c, out, wx, wz, wyaw)


def draw(pieces, center, half, area):
    """The picture's rows: roads with a dark rim, the area's boundary faint."""
    px = 2 * half / SIZE  # metres a pixel
    # The nearest distance to any piece: the union of the pieces, with no seam where two meet.
    near = [[float("inf")] * SIZE for _ in range(SIZE)]
    for (x, z, yaw, w, l) in pieces:
        c, s = math.cos(yaw), math.sin(yaw)
        hw, hl = max(w, 3 * px) / 2, l / 2
        reach = math.hypot(hw, hl) + 3 * px
        i0 = max(0, int((x - reach - center[0] + half) / px))
        i1 = min(SIZE - 1, int((x + reach - center[0] + half) / px) + 1)
        j0 = max(0, int((half - (z + reach - center[1])) / px))
        j1 = min(SIZE - 1, int((half - (z - reach - center[1])) / px) + 1)
        for j in range(j0, j1 + 1):
            wz = center[1] + half - (j + 0.5) * px
            for i in range(i0, i1 + 1):
                wx = center[0] - half + (i + 0.5) * px
                dx, dz = wx - x, wz - z
                # Into the piece's frame: across (x) and along (z).
                u, v = dx * c - dz * s, dx * s + dz * c
                near[j][i] = min(near[j][i], max(abs(u) - hw, abs(v) - hl))
    (x0, x1), (z0, z1) = area
    rows = []
    for j in range(SIZE):
        wz = center[1] + half - (j + 0.5) * px
        row = []
        for i in range(SIZE):
            wx = center[0] - half + (i + 0.5) * px
            on_wall = min(abs(wx - x0), abs(wx - x1)) < px and z0 <= wz <= z1 or \
                min(abs(wz - z0), abs(wz - z1)) < px and x0 <= wx <= x1
            base = WALL if on_wall else (0, 0, 0, 0)
            d = near[j][i]
            cover = min(1.0, max(0.0, 0.5 - d / px))
            rim = min(1.0, max(0.0, 0.5 - (d - 1.5 * px) / px))
            layers = [(base, 1.0), (EDGE, rim), (ROAD, cover)]
            r = g = b = a = 0.0
            for (cr, cg, cb, ca), k in layers:
                t = k * ca / 255
                if t <= 0:
                    continue
                na = t + a * (1 - t)
                r, g, b = ((cr * t + r * a * (1 - t)) / na, (cg * t + g * a * (1 - t)) / na,
                           (cb * t + b * a * (1 - t)) / na)
                a = na
            row.append((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))
        rows.append(row)
    return rows


MARGIN = 40.0     # metres of the map round a level's own roads
SMALLEST = 90.0   # the least half side: a small circuit still shows the streets round it


def level_square(level, whole):
    """The square a level's map covers: its own roads and a margin, within the
    whole area's square `whole` ((x, z), half), as (centre, half side)."""
    own = []
    roads(level, own)
    (cx, cz), half = whole
    if not own:
        return whole
    reach = [max(w, l) / 2 for (_, _, _, w, l) in own]
    x0 = min(p[0] - r for p, r in zip(own, reach))
    x1 = max(p[0] + r for p, r in zip(own, reach))
    z0 = min(p[1] - r for p, r in zip(own, reach))
    z1 = max(p[1] + r for p, r in zip(own, reach))
    h = min(half, max(SMALLEST, (x1 - x0) / 2 + MARGIN, (z1 - z0) / 2 + MARGIN))
    # Kept inside the whole square, so the map never shows more than there is.
    mx = min(max((x0 + x1) / 2, cx - half + h), cx + half - h)
    mz = min(max((z0 + z1) / 2, cz - half + h), cz + half - h)
    return (round(mx, 1), round(mz, 1)), round(h, 1)


def pictures(screen, center, half, area):
    """{content path: PNG bytes} of every map of the gameplay screen."""
    roots = {o["name"]: o for o in screen["objects"]}
    shared = []
    if "Environment" in roots:
        roads(roots["Environment"], shared)
    out = {"ui/maps/free.png": png(draw(shared, center, half, area))}
    for folder, stem in (("Levels", "level"), ("ParkourLevels", "chase")):
        for k, level in enumerate(roots.get(folder, {}).get("children", [])):
            own = []
            roads(level, own)
            c, h = level_square(level, (center, half))
            out[f"ui/maps/{stem}{k + 1}.png"] = png(draw(shared + own, c, h, area))
    return out
