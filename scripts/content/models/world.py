"""The world set: buildings, landmarks, nature, street furniture, barriers, roads, ground and the finish.

Each file has one root node named like its key (the helicopter: Body, Rotor_Main, Rotor_Tail),
origin on the ground at the centre of its footprint, front (where it has one) towards +Z.
"""
import math

import gltf
import materials as mt
import textures
from mesh import Mesh, arc, beam, box, cone, cylinder, icosphere, lathe, plane, prism

M = gltf.Material
Node = gltf.Node


def _tex(name, key, fn, *args, colour=(1, 1, 1), roughness=0.85, metallic=0.0, uv_scale=1.0):
    return M(name, colour, metallic=metallic, roughness=roughness, texture=mt.tex(key, fn, *args), uv_scale=uv_scale)


CONCRETE = M("Concrete", (0.68, 0.67, 0.64), roughness=0.9)
DARK_CONCRETE = M("Plinth", (0.45, 0.45, 0.44), roughness=0.9)
ROOF = M("Roof", (0.38, 0.39, 0.41), roughness=0.9)
METAL = M("Metal", (0.6, 0.62, 0.65), metallic=0.7, roughness=0.4)
POLE = M("Pole", (0.34, 0.36, 0.38), metallic=0.6, roughness=0.45)
DOOR = M("Door", (0.32, 0.22, 0.16), roughness=0.7)
WOOD = M("Wood", (0.62, 0.44, 0.26), roughness=0.85)
WOOD_DARK = M("WoodDark", (0.46, 0.31, 0.18), roughness=0.85)
BARK = M("Bark", (0.42, 0.29, 0.18), roughness=0.95)
# the main colour of a model that levels may tint per instance (bodyColor) is its "Body" material:
# walls, cladding, leaves, containers, drums
LEAF = M("Body", (0.32, 0.58, 0.22), roughness=0.9)
LEAF_LIGHT = M("LeavesLight", (0.44, 0.66, 0.26), roughness=0.9)
PINE = M("Body", (0.18, 0.42, 0.24), roughness=0.9)
LAMP = M("Lamp", (1.0, 0.95, 0.8), emissive=(1.0, 0.9, 0.65), roughness=0.3)
ORANGE = M("Orange", (0.98, 0.45, 0.08), roughness=0.6)
YELLOW = M("Yellow", (0.98, 0.78, 0.12), roughness=0.6)
RED = M("Red", (0.85, 0.12, 0.1), roughness=0.6)
GREEN = M("Green", (0.15, 0.68, 0.28), roughness=0.6)
WHITE = M("White", (0.94, 0.94, 0.92), roughness=0.6)
BLACK = M("Black", (0.08, 0.08, 0.09), roughness=0.7)
GLASS = M("Glass", (0.12, 0.17, 0.22), roughness=0.08)
BEACON = M("Beacon", (1.0, 0.1, 0.08), emissive=(1.0, 0.08, 0.05), roughness=0.3)


def _sheet(name, colour, uv_scale, roughness=0.6, metallic=0.3):
    """Corrugated metal (cladding, roller doors, containers) tinted `colour`, one rib pattern every uv_scale m."""
    return _tex(name, "corrugated", textures.corrugated, colour=colour, uv_scale=uv_scale, roughness=roughness,
                metallic=metallic)


def _root(name, mesh):
    return [Node(name, mesh)]


# ---------------------------------------------------------------- buildings

def _facades(m, mat, w, d, y0, storeys, bay=3.0, storey=3.0, sides=(0, 1, 2, 3), margin=0.4):
    """Window-grid quads over the walls of a w x d footprint, from y0 up `storeys` floors.

    The texture holds 4 x 4 bays, so u and v advance by a quarter per bay and per storey;
    each wall starts at a different column so neighbouring walls do not repeat.
    """
    y1 = y0 + storeys * storey
    v0, v1 = 0.0, storeys / 4.0
    hw, hd = w / 2 + 0.02, d / 2 + 0.02
    walls = {0: ((-hw + margin, hd), (hw - margin, hd), (0, 0, 1)),      # +Z
             1: ((hw, hd - margin), (hw, -hd + margin), (1, 0, 0)),      # +X
             2: ((hw - margin, -hd), (-hw + margin, -hd), (0, 0, -1)),   # -Z
             3: ((-hw, -hd + margin), (-hw, hd - margin), (-1, 0, 0))}   # -X
    for side in sides:
        (ax, az), (bx, bz), out = walls[side]
        length = math.hypot(bx - ax, bz - az)
        bays = max(1, round(length / bay))
        u0 = side * 0.25
        u1 = u0 + bays / 4.0
        pts = [(ax, y0, az), (bx, y0, bz), (bx, y1, bz), (ax, y1, az)]
        uvs = [(u0, v1), (u1, v1), (u1, v0), (u0, v0)]
        m.add(pts, mat, uvs=uvs, outward=out)


def _roof_clutter(m, w, d, h, seed, count=3):
    """A parapet round the roof and a few AC units, so the skyline is not a flat box.

    They rise 0.75 m over the walls: a building of the contract's height h has walls of h - 0.75.
    """
    t = 0.3
    for sx, sz, cx, cz in ((w, t, 0, d / 2 - t / 2), (w, t, 0, -d / 2 + t / 2), (t, d - 2 * t, w / 2 - t / 2, 0),
                           (t, d - 2 * t, -w / 2 + t / 2, 0)):
        m.extend(box(sx, 0.6, sz, CONCRETE, center=(cx, h, cz), base=True))
    spots = [(-0.25, 0.2), (0.2, -0.25), (0.25, 0.22), (-0.2, -0.2)]
    for i in range(count):
        fx, fz = spots[(i + seed) % 4]
        x, z = fx * w, fz * d
        m.extend(box(1.4, 0.7, 1.1, METAL, bevel=0.06, center=(x, h, z), base=True))
        m.extend(cylinder(0.4, 0.05, BLACK, segments=8).translate(x, h + 0.7, z))


def _door(m, x, z, width=1.4, height=2.3, canopy=True):
    m.extend(box(width + 0.3, height + 0.15, 0.16, CONCRETE, center=(x, 0, z), base=True))
    m.extend(box(width, height, 0.2, DOOR, center=(x, 0, z), base=True))
    m.extend(box(0.08, 0.08, 0.06, mt.CHROME, center=(x + width * 0.35, 1.1, z + 0.11)))
    if canopy:
        m.extend(box(width + 0.8, 0.15, 0.9, CONCRETE, bevel=0.03, center=(x, height + 0.3, z + 0.4)))


def _building(w, d, h, wall_rgb, style, storeys, y0=0.6, seed=0, storey=3.0):
    m = Mesh()
    wall = M("Body", wall_rgb, roughness=0.85)
    # the facade texture carries its own glass colours: tint it only lightly, so lit windows stay warm
    tint = tuple(0.3 * c + 0.7 for c in wall_rgb)
    facade = _tex("Facade", "windows_" + style, textures.windows, style, colour=tint, roughness=0.5)
    m.extend(box(w + 0.3, 0.5, d + 0.3, DARK_CONCRETE, center=(0, 0, 0), base=True))
    m.extend(box(w, h, d, wall, bevel=0.08, center=(0, 0, 0), base=True))
    _facades(m, facade, w, d, y0, storeys, storey=storey)
    _roof_clutter(m, w, d, h, seed)
    return m, wall, facade


def building_small():
    m, wall, _ = _building(10, 8, 6.25, (0.86, 0.74, 0.6), "flat", 2, y0=0.5, seed=1, storey=2.8)
    _door(m, 0, 4.0)
    m.extend(box(2.2, 0.75, 2.0, wall, bevel=0.05, center=(2.5, 6.25, -1.5), base=True))
    return _root("building_small", m)


def building_shop():
    w, d, h = 16, 10, 5.25
    m = Mesh()
    wall = M("Body", (0.78, 0.8, 0.84), roughness=0.85)
    upper = _tex("Facade", "windows_flat", textures.windows, "flat", colour=(0.78, 0.8, 0.84), roughness=0.5)
    shop = _tex("ShopFront", "windows_shop", textures.windows, "shop", colour=(0.95, 0.95, 0.95), roughness=0.3)
    m.extend(box(w + 0.3, 0.3, d + 0.3, DARK_CONCRETE, base=True))
    m.extend(box(w, h, d, wall, bevel=0.08, base=True))
    _facades(m, upper, w, d, 3.05, 1, storey=2.1, sides=(0, 1, 2, 3))
    _facades(m, shop, w, d, 0.3, 1, bay=3.2, storey=2.6, sides=(0,), margin=1.0)
    _door(m, 0, 5.0, width=1.8, height=2.4, canopy=False)
    awn = _tex("Awning", "awning", textures.awning, uv_scale=2.0, roughness=0.8)
    m.extend(prism([(5.0, 3.3), (6.4, 2.7), (6.4, 2.5), (5.0, 3.1)], w - 1.0, awn, axis="x", chamfer=0.0))
    sign = _tex("Sign", "sign_market", textures.banner, "MARKET", (40, 90, 160), (250, 250, 240), (250, 200, 40))
    m.add([(-4, 3.5, 5.06), (4, 3.5, 5.06), (4, 4.5, 5.06), (-4, 4.5, 5.06)], sign,
          uvs=[(0, 1), (1, 1), (1, 0), (0, 0)], outward=(0, 0, 1))
    m.extend(box(8.3, 1.2, 0.1, BLACK, center=(0, 3.4, 5.0), base=True))
    _roof_clutter(m, w, d, h, 2, count=4)
    return _root("building_shop", m)


def building_office():
    m, wall, _ = _building(14, 14, 21.5, (0.62, 0.7, 0.78), "glass", 6, y0=2.5, seed=2)
    # a glazed lobby under the curtain wall, with a canopy over the entrance
    m.extend(box(10, 2.3, 0.1, GLASS, center=(0, 0.2, 7.03), base=True))
    _door(m, 0, 7.05, width=2.4, height=2.2)
    m.extend(box(4, 2.5, 4, wall, bevel=0.06, center=(-3, 21.5, -2.5), base=True))
    return _root("building_office", m)


def building_tall():
    w, body_h = 12, 33
    m, wall, facade = _building(w, w, body_h, (0.72, 0.76, 0.82), "glass", 10, y0=2.6, seed=3)
    _door(m, 0, w / 2 + 0.05, width=3.0, height=2.4)
    # the crown: a stepped, lit top and a spire with a red beacon, seen from across the level
    m.extend(box(9.5, 3.5, 9.5, wall, bevel=0.1, center=(0, body_h, 0), base=True))
    crown = Mesh()
    _facades(crown, facade, 9.5, 9.5, body_h + 0.3, 1)
    m.extend(crown)
    m.extend(box(7.5, 0.5, 7.5, LAMP, center=(0, body_h + 3.5, 0), base=True))
    m.extend(box(6.5, 1.5, 6.5, wall, bevel=0.1, center=(0, body_h + 4.0, 0), base=True))
    m.extend(cylinder(0.18, 3.2, METAL, segments=6).translate(0, body_h + 5.5, 0))
    m.extend(icosphere(0.3, BEACON, 0).translate(0, body_h + 8.7, 0))
    return _root("building_tall", m)


def building_warehouse():
    w, d, h_wall = 24, 16, 7.2
    m = Mesh()
    cladding = _sheet("Body", (0.55, 0.62, 0.68), 2.0)
    roof = _sheet("RoofSheet", (0.48, 0.5, 0.52), 2.0)
    roller = _sheet("RollerDoor", (0.85, 0.62, 0.2), 1.0)
    m.extend(box(w + 0.3, 0.3, d + 0.3, DARK_CONCRETE, base=True))
    gable = [(-w / 2, 0.3), (w / 2, 0.3), (w / 2, h_wall), (0, 8.8), (-w / 2, h_wall)]
    m.extend(prism(gable, d, cladding, axis="z", chamfer=0.0))
    # roof sheets overhanging the walls a little
    for s in (-1, 1):
        slope = [(0, 8.8), (s * (w / 2 + 0.4), h_wall - 0.15), (s * (w / 2 + 0.4), h_wall + 0.05), (0, 9.0)]
        m.extend(prism(slope, d + 0.6, roof, axis="z"))
    for x in (-7, 0, 7):
        m.extend(box(5.0, 5.2, 0.12, DARK_CONCRETE, center=(x, 0.3, d / 2), base=True))
        hw = 2.2
        pts = [(x - hw, 0.3, d / 2 + 0.07), (x + hw, 0.3, d / 2 + 0.07), (x + hw, 5.0, d / 2 + 0.07),
               (x - hw, 5.0, d / 2 + 0.07)]
        m.add(pts, roller, uvs=[(0, 2.4), (2.2, 2.4), (2.2, 0), (0, 0)], outward=(0, 0, 1))
        m.extend(box(4.6, 0.35, 0.3, DARK_CONCRETE, center=(x, 5.0, d / 2 + 0.1), base=True))
        for sx in (-1, 1):
            m.extend(box(0.3, 1.0, 0.3, YELLOW, center=(x + sx * 2.6, 0.3, d / 2 + 0.25), base=True))
    _door(m, 10.8, d / 2 + 0.03, width=1.0, height=2.2)
    light_box = box(0.5, 0.2, 0.3, LAMP, center=(0, 6.0, d / 2 + 0.2))
    for x in (-7, 0, 7):
        m.extend(light_box.copy().translate(x, 0, 0))
    return _root("building_warehouse", m)


# ---------------------------------------------------------------- landmarks

def crane():
    """A port gantry crane: two portal frames on rails, a boom along Z and a machinery house."""
    m = Mesh()
    paint = M("Body", (0.92, 0.42, 0.1), metallic=0.2, roughness=0.6)
    for x in (-5.5, 5.5):
        for z in (-4.0, 4.0):
            m.extend(box(0.8, 24, 0.8, paint, center=(x, 0, z), base=True))
            m.extend(box(1.2, 0.8, 2.2, DARK_CONCRETE, center=(x, 0, z), base=True))
        m.extend(box(0.8, 0.8, 8.8, paint, center=(x, 12, 0), base=True))
        m.extend(box(0.7, 0.7, 11.0, paint, center=(x, 1.0, 0)).rotate("x", 0))
        for k, (y0, y1) in enumerate(((2.0, 11.5), (13.0, 23.0))):
            length = math.hypot(8.0, y1 - y0)
            ang = math.degrees(math.atan2(y1 - y0, 8.0))
            brace = box(0.35, 0.35, length, paint).rotate("x", -ang if k % 2 else ang)
            m.extend(brace.translate(x, (y0 + y1) / 2, 0))
    m.extend(box(12.0, 1.2, 1.0, paint, center=(0, 22.8, -4.0), base=True))
    m.extend(box(12.0, 1.2, 1.0, paint, center=(0, 22.8, 4.0), base=True))
    # the boom over the quay side, and the machinery house
    m.extend(box(2.6, 1.6, 20.0, paint, bevel=0.1, center=(0, 24.0, 0), base=True))
    m.extend(box(4.0, 3.0, 5.0, WHITE, bevel=0.15, center=(0, 24.0, -5.5), base=True))
    m.extend(box(1.8, 1.6, 2.0, GLASS, bevel=0.08, center=(0, 22.4, 4.5), base=True))
    for z in (-3.0, 3.0):
        m.extend(box(0.5, 5.0, 0.5, paint, center=(0, 25.6, z), base=True))
    m.extend(box(0.6, 0.6, 7.0, paint, center=(0, 29.2, 0)))
    for z0, z1 in ((-3.0, -9.8), (3.0, 9.8)):
        length = math.hypot(z1 - z0, 5.0)
        ang = math.degrees(math.atan2(5.0, z1 - z0))
        stay = box(0.2, 0.2, length, METAL).rotate("x", ang)
        m.extend(stay.translate(0, 27.5, (z0 + z1) / 2))
    m.extend(box(1.4, 1.0, 1.8, DARK_CONCRETE, center=(0, 23.0, 6.0), base=True))
    m.extend(box(0.05, 8.0, 0.05, BLACK, center=(0, 15.0, 6.0), base=True))
    m.extend(box(2.4, 0.5, 6.1, YELLOW, center=(0, 14.5, 6.0), base=True))
    m.extend(icosphere(0.25, BEACON, 0).translate(0, 29.75, 0))
    return _root("crane", m)


def water_tower():
    m = Mesh()
    tank = M("Body", (0.78, 0.82, 0.86), metallic=0.4, roughness=0.5)
    legs = M("Legs", (0.5, 0.52, 0.55), metallic=0.5, roughness=0.5)
    for a in (45, 135, 225, 315):
        x, z = 2.3 * math.cos(math.radians(a)), 2.3 * math.sin(math.radians(a))
        m.extend(box(0.4, 13.5, 0.4, legs, center=(x, 0, z), base=True))
        m.extend(box(0.9, 0.4, 0.9, DARK_CONCRETE, center=(x, 0, z), base=True))
    s = 2.3 / math.sqrt(2)
    for y in (4.5, 9.0, 13.0):
        for (ax, az), (bx, bz) in (((-s, s), (s, s)), ((s, s), (s, -s)), ((s, -s), (-s, -s)), ((-s, -s), (-s, s))):
            length = math.hypot(bx - ax, bz - az)
            beam = box(0.22, 0.22, length, legs)
            yaw = math.degrees(math.atan2(bx - ax, bz - az))
            m.extend(beam.rotate("y", yaw).translate((ax + bx) / 2, y, (az + bz) / 2))
    prof = [(0, 13.2), (2.0, 13.2), (3.0, 14.2), (3.0, 18.0), (3.1, 18.1), (0.4, 19.9), (0, 19.9)]
    m.extend(lathe(prof, tank, 14))
    m.extend(cylinder(0.35, 0.1, legs, segments=6).translate(0, 19.9, 0))
    m.extend(lathe([(3.15, 15.6), (3.15, 16.3)], RED, 14))
    m.extend(cylinder(0.25, 13.5, legs, segments=6))
    return _root("water_tower", m)


def radio_tower():
    """A tapering lattice mast in red and white bands, a beacon on top."""
    m = Mesh()
    bands = 6
    h = 33.5
    base, top = 1.8, 0.35

    def half(y):
        return base + (top - base) * y / h
    for i in range(bands):
        y0, y1 = h * i / bands, h * (i + 1) / bands
        mat = RED if i % 2 == 0 else WHITE
        for sx in (-1, 1):
            for sz in (-1, 1):
                a = (sx * half(y0), y0, sz * half(y0))
                b = (sx * half(y1), y1, sz * half(y1))
                m.extend(beam(a, b, 0.22, mat))
        for (sx0, sz0), (sx1, sz1) in (((-1, 1), (1, 1)), ((1, 1), (1, -1)), ((1, -1), (-1, -1)), ((-1, -1), (-1, 1))):
            a = (sx0 * half(y0), y0, sz0 * half(y0))
            b = (sx1 * half(y1), y1, sz1 * half(y1))
            if i % 2 == 0:
                a, b = (sx0 * half(y1), y1, sz0 * half(y1)), (sx1 * half(y0), y0, sz1 * half(y0))
            m.extend(beam(a, b, 0.1, mat))
    m.extend(box(1.2, 0.2, 1.2, WHITE, center=(0, h, 0), base=True))
    m.extend(cylinder(0.08, 1.2, METAL, segments=5).translate(0, h, 0))
    m.extend(icosphere(0.3, BEACON, 0).translate(0, h + 1.3, 0))
    m.extend(box(4.0, 0.3, 4.0, DARK_CONCRETE, base=True))
    m.extend(box(1.6, 2.2, 1.2, WHITE, bevel=0.05, center=(0, 0.3, 0), base=True))
    return _root("radio_tower", m)


# ---------------------------------------------------------------- nature

def tree_round():
    m = Mesh()
    m.extend(lathe([(0, 0), (0.28, 0), (0.2, 2.4), (0, 2.4)], BARK, 7))
    m.extend(icosphere(1.75, LEAF, 1, jitter=0.1, seed=3).translate(0, 4.15, 0))
    m.extend(icosphere(1.05, LEAF_LIGHT, 1, jitter=0.1, seed=4).translate(0.85, 4.75, 0.6))
    m.extend(icosphere(1.0, LEAF, 1, jitter=0.12, seed=5).translate(-0.9, 3.5, -0.5))
    return _root("tree_round", m)


def tree_pine():
    m = Mesh()
    m.extend(lathe([(0, 0), (0.22, 0), (0.15, 2.0), (0, 2.0)], BARK, 6))
    for y, r, h in ((1.4, 1.5, 3.0), (3.2, 1.2, 2.8), (5.0, 0.85, 3.0)):
        m.extend(cone(r, h, PINE, 8).translate(0, y, 0))
    return _root("tree_pine", m)


def bush():
    m = Mesh()
    m.extend(icosphere(0.62, LEAF, 1, jitter=0.15, seed=7, squash=0.75).scale(1, 1, 1.12).translate(0, 0.45, 0))
    m.extend(icosphere(0.4, LEAF_LIGHT, 1, jitter=0.15, seed=8, squash=0.8).translate(0.3, 0.62, 0.2))
    m.extend(icosphere(0.38, LEAF, 1, jitter=0.15, seed=9, squash=0.8).translate(-0.35, 0.4, -0.15))
    return _root("bush", m)


# ---------------------------------------------------------------- street furniture

def street_lamp():
    m = Mesh()
    m.extend(cylinder(0.25, 0.3, DARK_CONCRETE, segments=8))
    m.extend(lathe([(0, 0.3), (0.1, 0.3), (0.07, 6.0), (0, 6.0)], POLE, 8))
    m.extend(box(0.08, 0.08, 1.5, POLE, center=(0, 5.95, 0.75)))
    m.extend(box(0.34, 0.14, 0.6, POLE, bevel=0.04, center=(0, 5.9, 1.45)))
    m.extend(box(0.26, 0.04, 0.5, LAMP, center=(0, 5.82, 1.45)))
    return _root("street_lamp", m)


def traffic_light():
    m = Mesh()
    amber = M("Amber", (0.55, 0.35, 0.05), roughness=0.4)
    dark_green = M("GreenOff", (0.05, 0.3, 0.1), roughness=0.4)
    m.extend(cylinder(0.2, 0.2, DARK_CONCRETE, segments=8))
    m.extend(cylinder(0.07, 4.8, POLE, segments=8).translate(0, 0.2, 0))
    m.extend(box(0.4, 1.15, 0.3, BLACK, bevel=0.04, center=(0, 3.8, 0.12), base=True))
    for y, mat in ((4.6, BEACON), (4.23, amber), (3.98 - 0.12, dark_green)):
        m.extend(cylinder(0.12, 0.05, mat, segments=10, axis="z").translate(0, y, 0.27))
        m.extend(box(0.3, 0.04, 0.12, BLACK, center=(0, y + 0.15, 0.33)))
    return _root("traffic_light", m)


def bench():
    m = Mesh()
    for x in (-0.75, 0.75):
        m.extend(box(0.08, 0.42, 0.5, POLE, center=(x, 0, 0), base=True))
        m.extend(box(0.08, 0.5, 0.08, POLE, center=(x, 0.42, -0.24), base=True))
    for k in range(3):
        m.extend(box(1.8, 0.05, 0.15, WOOD, bevel=0.015, center=(0, 0.44, -0.18 + k * 0.17), base=True))
    for k in range(2):
        m.extend(box(1.8, 0.13, 0.05, WOOD, bevel=0.015, center=(0, 0.58 + k * 0.17, -0.27), base=True))
    return _root("bench", m)


def cone_model():
    m = Mesh()
    m.extend(box(0.4, 0.04, 0.4, BLACK, bevel=0.015, base=True))
    m.extend(lathe([(0, 0.04), (0.17, 0.04), (0.04, 0.7), (0, 0.7)], ORANGE, 10))
    # reflective white band
    m.extend(lathe([(0.118, 0.3), (0.076, 0.5)], WHITE, 10).scale(1.02, 1, 1.02))
    return _root("cone", m)


def crate():
    m = Mesh()
    m.extend(box(0.94, 0.94, 0.94, WOOD, bevel=0.02, center=(0, 0.03, 0), base=True))
    for s in (-1, 1):
        for axis in ("x", "z"):
            # a frame of edge planks on each side, so it reads as a crate and not a box
            if axis == "x":
                m.extend(box(0.06, 1.0, 0.12, WOOD_DARK, center=(s * 0.47, 0, 0.44), base=True))
                m.extend(box(0.06, 1.0, 0.12, WOOD_DARK, center=(s * 0.47, 0, -0.44), base=True))
                m.extend(box(0.06, 0.12, 1.0, WOOD_DARK, center=(s * 0.47, 0.0, 0), base=True))
                m.extend(box(0.06, 0.12, 1.0, WOOD_DARK, center=(s * 0.47, 0.88, 0), base=True))
                diag = box(0.05, 1.12, 0.1, WOOD_DARK).rotate("x", 45 * s)
                m.extend(diag.translate(s * 0.48, 0.5, 0))
            else:
                m.extend(box(1.0, 0.12, 0.06, WOOD_DARK, center=(0, 0.0, s * 0.47), base=True))
                m.extend(box(1.0, 0.12, 0.06, WOOD_DARK, center=(0, 0.88, s * 0.47), base=True))
                diag = box(0.1, 1.12, 0.05, WOOD_DARK).rotate("z", 45 * s)
                m.extend(diag.translate(0, 0.5, s * 0.48))
    return _root("crate", m)


def drum():
    m = Mesh()
    paint = M("Body", (0.15, 0.35, 0.72), metallic=0.3, roughness=0.5)
    prof = [(0, 0), (0.28, 0), (0.3, 0.03), (0.3, 0.87), (0.28, 0.9), (0, 0.9)]
    m.extend(lathe(prof, paint, 12))
    for y in (0.3, 0.6):
        m.extend(lathe([(0.31, y - 0.02), (0.31, y + 0.02)], paint, 12))
    m.extend(cylinder(0.04, 0.02, BLACK, segments=6).translate(0.15, 0.9, 0))
    m.extend(lathe([(0.302, 0.4), (0.302, 0.5)], WHITE, 12))
    return _root("drum", m)


def container():
    """A shipping container: corrugated sides in the "Body" colour, doors on -Z, corner castings."""
    w, l, h = 2.44, 6.1, 2.6
    m = Mesh()
    paint = _sheet("Body", (0.2, 0.45, 0.7), 0.6)
    m.extend(box(w - 0.1, h - 0.1, l - 0.1, paint, center=(0, 0.05, 0), base=True))
    frame = M("Frame", (0.25, 0.25, 0.27), metallic=0.4, roughness=0.6)
    for x in (-1, 1):
        for z in (-1, 1):
            m.extend(box(0.16, h, 0.16, frame, center=(x * (w / 2 - 0.08), 0, z * (l / 2 - 0.08)), base=True))
        for y in (0.0, h - 0.15):
            m.extend(box(0.14, 0.15, l, frame, center=(x * (w / 2 - 0.07), y, 0), base=True))
    for z in (-1, 1):
        for y in (0.0, h - 0.15):
            m.extend(box(w, 0.15, 0.14, frame, center=(0, y, z * (l / 2 - 0.07)), base=True))
    for x in (-0.55, -0.15, 0.15, 0.55):
        m.extend(box(0.04, h - 0.4, 0.04, METAL, center=(x, 0.2, -l / 2 - 0.01), base=True))
    m.extend(box(0.02, h - 0.3, 0.02, BLACK, center=(0, 0.15, -l / 2 + 0.0), base=True))
    return _root("container", m)


# ---------------------------------------------------------------- barriers

def barrier_concrete():
    m = Mesh()
    prof = [(-0.3, 0.0), (0.3, 0.0), (0.3, 0.08), (0.15, 0.3), (0.1, 0.8), (-0.1, 0.8), (-0.15, 0.3), (-0.3, 0.08)]
    m.extend(prism([(z, y) for z, y in prof], 3.96, CONCRETE, axis="x", chamfer=0.03))
    stripe = _tex("Hazard", "hazard", textures.hazard, uv_scale=0.5, roughness=0.7)
    for s in (-1, 1):
        pts = [(-1.95, 0.5, s * 0.125), (1.95, 0.5, s * 0.125), (1.95, 0.68, s * 0.11), (-1.95, 0.68, s * 0.11)]
        m.add([(x, y, z + s * 0.012) for x, y, z in pts], stripe, outward=(0, 0, s))
    return _root("barrier_concrete", m)


def fence():
    m = Mesh()
    for x in (-1.95, 1.95):
        m.extend(box(0.1, 2.0, 0.1, POLE, center=(x, 0, 0), base=True))
    for y in (0.15, 1.85):
        m.extend(box(4.0, 0.06, 0.05, POLE, center=(0, y, 0), base=True))
    for k in range(19):
        x = -1.8 + k * 0.2
        m.extend(box(0.025, 1.8, 0.025, METAL, center=(x, 0.1, 0), base=True))
    return _root("fence", m)


def wall():
    m = Mesh()
    brick = M("Body", (0.72, 0.5, 0.4), roughness=0.9)
    m.extend(box(10, 2.8, 0.4, brick, center=(0, 0, 0), base=True))
    m.extend(box(10.0, 0.2, 0.5, CONCRETE, bevel=0.03, center=(0, 2.8, 0), base=True))
    for x in (-4.75, -1.6, 1.6, 4.75):
        m.extend(box(0.5, 2.8, 0.5, brick, bevel=0.03, center=(x, 0, 0), base=True))
        m.extend(box(0.56, 0.12, 0.56, CONCRETE, bevel=0.02, center=(x, 2.88, 0), base=True))
    return _root("wall", m)


def kerb():
    m = Mesh()
    for k in range(10):
        mat = RED if k % 2 else WHITE
        m.extend(box(0.3, 0.15, 0.98, mat, bevel=0.03, center=(0, 0, -4.5 + k), base=True))
    return _root("kerb", m)


def ramp():
    m = Mesh()
    deck = M("RampDeck", (0.45, 0.5, 0.56), metallic=0.5, roughness=0.5)
    stripe = _tex("Hazard", "hazard", textures.hazard, uv_scale=0.8, roughness=0.7)
    m.extend(prism([(-4, 0), (4, 0), (4, 1.6)], 3.6, deck, axis="x", t0=-1.8))
    for s in (-1, 1):
        m.extend(prism([(-4, 0), (4, 0), (4, 1.6)], 0.2, stripe, axis="x", t0=s * 1.9 - 0.1))
    # chevrons painted on the deck point up the slope (the deck rises 0.2 m a metre towards +Z)
    for k in range(3):
        z = -2.5 + k * 2.2
        for sx in (-1, 1):
            outline = [(0, z + 0.3), (0, z - 0.05), (sx * 1.4, z - 0.75), (sx * 1.4, z - 0.4)]
            m.add([(x, (zz + 4) * 0.2 + 0.012, zz) for x, zz in outline], YELLOW, outward=(0, 1, 0))
    return _root("ramp", m)


# ---------------------------------------------------------------- roads and ground

def _road(name, key, fn):
    m = Mesh()
    top = _tex("Road", key, fn, roughness=0.9)
    m.extend(box(10, 0.02, 10, M("RoadEdge", (0.3, 0.31, 0.33), roughness=0.9), base=True))
    m.faces = [f for f in m.faces if max(p[1] for p in f.pts) < 0.019 or min(p[1] for p in f.pts) < 0.019]
    m.faces = [f for f in m.faces if not all(abs(p[1] - 0.02) < 1e-6 for p in f.pts)]
    m.add([(-5, 0.02, 5), (5, 0.02, 5), (5, 0.02, -5), (-5, 0.02, -5)], top,
          uvs=[(0, 0), (1, 0), (1, 1), (0, 1)], outward=(0, 1, 0))
    return _root(name, m)


def road_straight():
    return _road("road_straight", "road_straight", textures.road_straight)


def road_junction():
    return _road("road_junction", "road_junction", textures.road_junction)


def road_plain():
    """Asphalt without markings, for yards, car parks and the ends of roads."""
    return _road("road_plain", "asphalt", textures.asphalt)


def road_corner():
    return _road("road_corner", "road_corner", textures.road_corner)


def bridge():
    """A 10 m bridge span: the straight road's deck (top at y = 0.02) with kerbs, railings and a pier.

    Spans join end to end along Z like road_straight; the pier reaches 8 m down to the water or valley.
    """
    m = _road("bridge", "road_straight", textures.road_straight)[0].mesh
    girder = M("Girder", (0.58, 0.6, 0.62), metallic=0.3, roughness=0.7)
    rail = M("Railing", (0.85, 0.3, 0.15), metallic=0.5, roughness=0.5)
    m.extend(box(10.0, 0.9, 10.0, girder, center=(0, -0.9, 0), base=True))
    for s in (-1, 1):
        m.extend(box(1.0, 0.25, 10.0, CONCRETE, center=(s * 5.5, -0.9, 0), base=True))
        m.extend(box(1.0, 0.95, 10.0, CONCRETE, center=(s * 5.5, -0.65, 0), base=True))
        for k in range(6):
            m.extend(box(0.12, 1.1, 0.12, rail, center=(s * 5.85, 0.3, -5 + 0.1 + k * 1.96), base=True))
        m.extend(box(0.14, 0.12, 10.0, rail, center=(s * 5.85, 1.28, 0), base=True))
        m.extend(box(0.08, 0.08, 10.0, rail, center=(s * 5.85, 0.8, 0), base=True))
    m.extend(box(7.0, 0.8, 2.2, CONCRETE, bevel=0.1, center=(0, -1.7, 0), base=True))
    for x in (-2.5, 2.5):
        m.extend(box(1.6, 7.0, 1.6, CONCRETE, bevel=0.1, center=(x, -8.0, 0), base=True))
    return _root("bridge", m)


def pavement():
    m = Mesh()
    slabs = _tex("Pavement", "concrete", textures.concrete, colour=(0.95, 0.95, 0.95), roughness=0.9)
    kerb_mat = M("Kerb", (0.6, 0.6, 0.58), roughness=0.9)
    m.extend(box(3, 0.15, 10, kerb_mat, bevel=0.02, base=True))
    m.faces = [f for f in m.faces if not all(abs(p[1] - 0.15) < 1e-6 for p in f.pts)]
    m.add([(-1.48, 0.15, 4.98), (1.48, 0.15, 4.98), (1.48, 0.15, -4.98), (-1.48, 0.15, -4.98)], slabs,
          uvs=[(0, 0), (0.75, 0), (0.75, 2.5), (0, 2.5)], outward=(0, 1, 0))
    return _root("pavement", m)


def _ground(name, key, fn, colour=(1, 1, 1)):
    mat = _tex(name.split("_")[-1].capitalize(), key, fn, colour=colour, roughness=0.95)
    return _root(name, plane(100, 100, mat, 25, 25))


def ground_grass():
    return _ground("ground_grass", "grass", textures.grass)


def ground_concrete():
    return _ground("ground_concrete", "concrete", textures.concrete)


def ground_sand():
    return _ground("ground_sand", "sand", textures.sand)


def water():
    mat = M("Water", (0.16, 0.42, 0.62, 1.0), metallic=0.1, roughness=0.05)
    return _root("water", plane(100, 100, mat, y=-0.3))


# ---------------------------------------------------------------- level furniture and the finish

def _arch(name, post_mat, banner_mat, trim, banner_repeat=(1, 1)):
    m = Mesh()
    for x in (-7.5, 7.5):
        m.extend(box(1.2, 0.3, 1.2, DARK_CONCRETE, bevel=0.04, center=(x, 0, 0), base=True))
        m.extend(box(0.6, 5.3, 0.6, post_mat, bevel=0.06, center=(x, 0, 0), base=True))
        m.extend(box(0.8, 0.2, 0.8, trim, bevel=0.04, center=(x, 5.3, 0), base=True))
    m.extend(box(15.6, 1.3, 0.5, trim, bevel=0.06, center=(0, 4.0, 0), base=True))
    for s in (-1, 1):
        z = s * 0.26
        pts = [(-7.1, 4.1, z), (7.1, 4.1, z), (7.1, 5.2, z), (-7.1, 5.2, z)]
        ur, vr = banner_repeat
        uvs = [(0, vr), (ur, vr), (ur, 0), (0, 0)] if s > 0 else [(ur, vr), (0, vr), (0, 0), (ur, 0)]
        m.add(pts, banner_mat, uvs=uvs, outward=(0, 0, s))
    return _root(name, m)


def checkpoint_arch():
    banner = _tex("Banner", "banner_checkpoint", textures.banner, "CHECKPOINT", (250, 200, 30), (40, 30, 20),
                  (240, 110, 20), roughness=0.6)
    return _arch("checkpoint_arch", YELLOW, banner, ORANGE)


def finish_arch():
    chequer = _tex("Banner", "chequer", textures.chequer, roughness=0.6, uv_scale=2.0)
    # squares of about 0.28 m: four down the banner's 1.1 m
    return _arch("finish_arch", GREEN, chequer, M("FinishTrim", (0.1, 0.5, 0.2), roughness=0.6),
                 banner_repeat=(14.2 / 1.1 * 0.5, 0.5))


def helicopter():
    paint = M("Body", (0.95, 0.95, 0.96), metallic=0.2, roughness=0.4)
    stripe = M("Stripe", (0.1, 0.55, 0.25), roughness=0.5)
    body = Mesh()
    # the cabin's nose is one glass canopy over a painted tub
    tub = [(4.2, 1.0), (4.6, 1.6), (2.3, 1.85), (2.3, 3.0), (-1.0, 3.0), (-1.8, 2.5), (-1.8, 1.2), (-0.5, 0.8),
           (3.0, 0.8)]
    body.extend(prism(tub, 2.2, paint, axis="x", chamfer=0.35))
    canopy = [(4.6, 1.6), (4.1, 2.5), (2.8, 3.0), (2.3, 3.0), (2.3, 1.85)]
    body.extend(prism(canopy, 2.2, GLASS, axis="x", chamfer=0.35))
    for s in (-1, 1):
        win = [(0.4, 1.8), (2.0, 1.8), (2.0, 2.6), (0.4, 2.6)]
        body.add([(s * 1.102, y, z) for z, y in win], GLASS, outward=(s, 0, 0))
    body.extend(box(2.24, 0.25, 4.0, stripe, center=(0, 1.35, 1.4)))
    boom = [(-1.6, 1.8), (-1.6, 2.7), (-7.0, 2.6), (-7.0, 2.25)]
    body.extend(prism(boom, 0.6, paint, axis="x", chamfer=0.1))
    fin = [(-6.2, 2.4), (-6.9, 2.4), (-7.4, 3.9), (-6.9, 3.9)]
    body.extend(prism(fin, 0.12, stripe, axis="x", chamfer=0.03))
    body.extend(prism([(-5.6, 2.45), (-6.2, 2.45), (-6.3, 2.55), (-5.7, 2.55)], 2.0, paint, axis="x"))
    body.extend(box(1.2, 0.6, 2.0, paint, bevel=0.2, center=(0, 3.0, -0.3), base=True))
    for s in (-1, 1):
        body.extend(box(0.12, 0.12, 4.2, POLE, bevel=0.04, center=(s * 1.2, 0.06, 0.6)))
        for z in (-0.5, 1.9):
            body.extend(beam((s * 1.2, 0.06, z), (s * 0.8, 0.9, z), 0.1, POLE))
    body.extend(box(0.2, 0.25, 0.12, BEACON, center=(0, 0.78, -0.8)))
    rotor = Mesh()
    rotor.extend(cylinder(0.3, 0.35, POLE, segments=8).translate(0, -0.2, 0))
    for k in range(4):
        blade = box(5.6, 0.06, 0.35, BLACK, center=(2.9, 0.1, 0))
        rotor.extend(blade.rotate("y", 90 * k + 45))
    tail = Mesh()
    tail.extend(cylinder(0.12, 0.2, POLE, segments=6, axis="x").translate(-0.1, 0, 0))
    for k in range(2):
        blade = box(0.04, 0.8, 0.16, BLACK, center=(0.05, 0.45, 0))
        tail.extend(blade.rotate("x", 180 * k))
    return [Node("Body", body), Node("Rotor_Main", rotor, translation=(0, 3.75, -0.3)),
            Node("Rotor_Tail", tail, translation=(0.42, 3.2, -6.9))]


def door():
    """The hangar door: 8 m wide, 5 m high, 0.3 m deep, origin at its bottom centre."""
    m = Mesh()
    sheet = _sheet("DoorPanel", (0.7, 0.74, 0.78), 1.0, roughness=0.55, metallic=0.4)
    m.extend(box(8.0, 5.0, 0.3, M("DoorFrame", (0.3, 0.32, 0.35), metallic=0.5, roughness=0.5), base=True))
    for s in (-1, 1):
        z = s * 0.151
        pts = [(-3.85, 0.35, z), (3.85, 0.35, z), (3.85, 4.85, z), (-3.85, 4.85, z)]
        m.add(pts, sheet, uvs=[(0, 4.5), (7.7, 4.5), (7.7, 0), (0, 0)], outward=(0, 0, s))
    m.extend(box(8.0, 0.35, 0.3, YELLOW, center=(0, 0.0, 0), base=True))
    for x in (-2.0, 2.0):
        m.extend(box(1.4, 0.4, 0.31, GLASS, center=(x, 3.6, 0), base=True))
    return _root("door", m)


def hangar():
    """A barrel-roofed hangar 20 x 16 m, 8 m high, with an 8 x 5 m opening in its +Z wall."""
    w, d, h_wall, h = 20.0, 16.0, 5.5, 8.0
    m = Mesh()
    shell = _sheet("Body", (0.62, 0.66, 0.6), 2.0)
    roof = _sheet("RoofSheet", (0.55, 0.56, 0.58), 2.0)
    t = 0.3
    # the roof: an arc of slabs from eave to eave
    r = (w * w / 4 + (h - h_wall) ** 2) / (2 * (h - h_wall))
    cy = h - r
    a0 = math.degrees(math.asin((w / 2) / r))
    pts = arc(0, cy, r, 90 + a0, 90 - a0, 10)
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        seg = [(x0, y0), (x1, y1), (x1 * (1 - t / r), cy + (y1 - cy) * (1 - t / r)),
               (x0 * (1 - t / r), cy + (y0 - cy) * (1 - t / r))]
        m.extend(prism(seg, d + 0.4, roof, axis="z"))
    for s in (-1, 1):
        m.extend(box(t, h_wall, d, shell, center=(s * (w / 2 - t / 2), 0, 0), base=True))
    gable = [(-w / 2, 0)] + [(x, y) for x, y in pts[::-1]][::-1] + [(w / 2, 0)]
    gable = [(-w / 2, 0), (w / 2, 0)] + [(x, y - 0.05) for x, y in reversed(pts)][0:0] + [(x, y - 0.05) for x, y in pts[::-1]]
    m.extend(prism(gable, t, shell, axis="z", t0=-d / 2))
    # the front: the gable above the opening and the walls either side of it
    upper = [(-w / 2, 5.0), (w / 2, 5.0)] + [(x, y - 0.05) for x, y in pts[::-1]]
    m.extend(prism(upper, t, shell, axis="z", t0=d / 2 - t))
    for s in (-1, 1):
        m.extend(box(w / 2 - 4.0, 5.0, t, shell, center=(s * (4.0 + (w / 2 - 4.0) / 2), 0, d / 2 - t / 2),
                     base=True))
    frame = M("Frame", (0.95, 0.75, 0.15), roughness=0.6)
    for s in (-1, 1):
        m.extend(box(0.3, 5.3, 0.5, frame, center=(s * 4.15, 0, d / 2), base=True))
    m.extend(box(8.6, 0.3, 0.5, frame, center=(0, 5.0, d / 2), base=True))
    m.extend(box(w - 0.4, 0.02, d - 0.4, DARK_CONCRETE, base=True))
    sign = _tex("Sign", "sign_hangar", textures.banner, "HANGAR 7", (30, 60, 110), (250, 250, 240), (250, 200, 40))
    m.add([(-3.5, 5.6, d / 2 + 0.01), (3.5, 5.6, d / 2 + 0.01), (3.5, 6.5, d / 2 + 0.01), (-3.5, 6.5, d / 2 + 0.01)],
          sign, uvs=[(0, 1), (1, 1), (1, 0), (0, 0)], outward=(0, 0, 1))
    return _root("hangar", m)


BUILDING = 1500
PROP = 1000
WORLD = {
    "building_small": (building_small, BUILDING), "building_shop": (building_shop, BUILDING),
    "building_office": (building_office, BUILDING), "building_tall": (building_tall, BUILDING),
    "building_warehouse": (building_warehouse, BUILDING),
    "crane": (crane, PROP), "water_tower": (water_tower, PROP), "radio_tower": (radio_tower, PROP),
    "tree_round": (tree_round, PROP), "tree_pine": (tree_pine, PROP), "bush": (bush, PROP),
    "street_lamp": (street_lamp, PROP), "traffic_light": (traffic_light, PROP), "bench": (bench, PROP),
    "cone": (cone_model, PROP), "crate": (crate, PROP), "drum": (drum, PROP), "container": (container, PROP),
    "barrier_concrete": (barrier_concrete, PROP), "fence": (fence, PROP), "wall": (wall, PROP),
    "kerb": (kerb, PROP), "ramp": (ramp, PROP),
    "road_straight": (road_straight, PROP), "road_junction": (road_junction, PROP), "pavement": (pavement, PROP),
    "road_plain": (road_plain, PROP), "road_corner": (road_corner, PROP), "bridge": (bridge, PROP),
    "ground_grass": (ground_grass, PROP), "ground_concrete": (ground_concrete, PROP),
    "ground_sand": (ground_sand, PROP), "water": (water, PROP),
    "checkpoint_arch": (checkpoint_arch, PROP), "finish_arch": (finish_arch, PROP),
    "helicopter": (helicopter, 3000), "door": (door, PROP), "hangar": (hangar, BUILDING),
}
