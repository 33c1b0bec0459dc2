"""The world's pieces as screen objects: the models of content/models/world/
placed by the footprints of the model contract, with the colliders that
match them, and the runs and rows levels are dressed with (roads, walls,
lamps, building blocks).

Each kind of piece is a prefab (content/prefabs/world/<key>.json: its model
and collider); a placed piece writes only its name, pose and, where a level
tints it, its colour."""
import math

from lib import *

WORLD = "models/world"

# key: (footprint x, footprint z, height, collider)
# collider: None for none, True for the whole footprint, or (center, size) of a part.
PIECES = {
    "building_small": (10, 8, 7, True),
    "building_shop": (16, 10, 6, True),
    "building_office": (14, 14, 24, True),
    "building_tall": (12, 12, 42, True),
    "building_warehouse": (24, 16, 9, True),
    "crane": (12, 20, 30, None),
    "water_tower": (6, 6, 20, ([0, 10, 0], [4, 20, 4])),
    "radio_tower": (4, 4, 35, ([0, 17.5, 0], [3, 35, 3])),
    "tree_round": (4, 4, 6, None),
    "tree_pine": (3, 3, 8, None),
    "bush": (1.5, 1.5, 1, None),
    "street_lamp": (0.3, 0.3, 6, ([0, 3, 0], [0.3, 6, 0.3])),
    "traffic_light": (0.3, 0.3, 5, None),
    "bench": (1.8, 0.6, 0.5, None),
    "cone": (0.4, 0.4, 0.7, None),
    "crate": (1, 1, 1, True),
    "drum": (0.6, 0.6, 0.9, True),
    "container": (2.44, 6.1, 2.6, True),
    "barrier_concrete": (4, 0.6, 0.8, None),
    "fence": (4, 0.1, 2, None),
    "wall": (10, 0.5, 3, None),
    "kerb": (0.3, 10, 0.15, None),
    "ramp": (4, 8, 1.6, None),
    "road_straight": (10, 10, 0.02, None),
    "road_junction": (10, 10, 0.02, None),
    "pavement": (3, 10, 0.15, None),
    "ground_grass": (100, 100, 0, None),
    "ground_concrete": (100, 100, 0, None),
    "ground_sand": (100, 100, 0, None),
    "water": (100, 100, 0, None),
    "checkpoint_arch": (15.5, 1, 5.5, None),
    "finish_arch": (15.5, 1, 5.5, None),
    "hangar": (20, 16, 8, None),
    "door": (8, 0.3, 5, None),
}

# Flat pieces and ground cast no shadow worth drawing.
NO_SHADOW = {"road_straight", "road_junction", "pavement", "kerb", "ground_grass", "ground_concrete", "ground_sand",
             "water"}


def model_file(key):
    return f"{WORLD}/{key}.glb"


# Hard obstacles: a car that hits one takes the rules' obstacle hit (the volume
# round it carries the tag they count, "TrafficLight", with its cool-down), and
# glances off, their slick faces turning a hit at an angle into a scrape.
HARD = {"building_small", "building_shop", "building_office", "building_tall", "building_warehouse", "water_tower",
        "radio_tower", "street_lamp", "container"}
HARD_FRICTION = 0.15
HIT_TAG = "TrafficLight"
HIT_MARGIN = 0.35  # m the volume reaches out past the solid faces


def box(key):
    """The (center, size) of a piece's collider, or None."""
    x, z, h, c = PIECES[key]
    if c is True:
        return [0, h / 2, 0], [x, h, z]
    return (c[0], c[1]) if c else None


def collider(key):
    b = box(key)
    if not b:
        return None
    return comp("BoxCollider", center=b[0], size=b[1], friction=HARD_FRICTION if key in HARD else None)


def hit_zone(center, size):
    """The volume round a hard obstacle that tells the rules the car ran into it."""
    grown = [round(size[0] + 2 * HIT_MARGIN, 3), round(size[1] + HIT_MARGIN, 3), round(size[2] + 2 * HIT_MARGIN, 3)]
    return obj("HitZone", [comp("BoxCollider", isTrigger=True, center=center, size=grown)], tag=HIT_TAG)


def components(key, color=None):
    """A piece's model (recoloured by `color` when given), and its collider where it has one."""
    comps = [comp("ModelRenderer", model=model_file(key), bodyColor=color,
                  castShadows=False if key in NO_SHADOW else None)]
    if collider(key):
        comps.append(collider(key))
    return comps


def r2(v):
    return round(v, 2)


def piece_prefab(key):
    """The prefab of a kind of piece: its model and its collider."""
    zone = [hit_zone(*box(key))] if key in HARD else []
    return prefab(f"prefabs/world/{key}.json", obj(key, components(key), zone))


def piece(key, name, x, z, yaw=0.0, y=0.0, scale=None, color=None, children=()):
    """One placed piece. color recolours the model's "Body" material (containers, traffic)."""
    tint = [comp("ModelRenderer", bodyColor=color)] if color else []
    return instance(piece_prefab(key), name, tint, children, pos=(r2(x), r2(y), r2(z)),
                    rot=(0, r2(yaw), 0) if yaw else None, scale=scale)


def along(a, b, step, offset=0.0, margin=0.0):
    """Points every `step` metres on the line a->b, `offset` metres to its right,
    keeping `margin` metres from either end; each with the line's heading."""
    length = math.dist(a, b)
    yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
    ux, uz = (b[0] - a[0]) / length, (b[1] - a[1]) / length
    rx, rz = uz, -ux
    out = []
    n = int((length - 2 * margin) // step)
    for i in range(n + 1):
        d = margin + i * step + (length - 2 * margin - n * step) / 2
        out.append((a[0] + ux * d + rx * offset, a[1] + uz * d + rz * offset, yaw))
    return out


def road(name, a, b, width=10.0, y=0.0, piece_length=10.0, extra=0.0):
    """Road pieces from a to b (lengthened by `extra` at both ends), stretched to
    fit whole; width stretches them across. Returns the list of pieces."""
    length = math.dist(a, b) + 2 * extra
    n = max(1, round(length / piece_length))
    each = length / n
    yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
    ux, uz = (b[0] - a[0]) / math.dist(a, b), (b[1] - a[1]) / math.dist(a, b)
    sx, sz = a[0] - ux * extra, a[1] - uz * extra
    return [piece("road_straight", f"{name}_{i}", sx + ux * each * (i + 0.5), sz + uz * each * (i + 0.5), yaw, y=y,
                  scale=(r2(width / 10), 1, round(each / 10, 3))) for i in range(n)]


def pavements(name, a, b, offset, y=0.0):
    """A pavement strip on each side of the line a->b, `offset` metres out, one stretched piece each."""
    length = math.dist(a, b)
    yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
    mx, mz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    ux, uz = (b[0] - a[0]) / length, (b[1] - a[1]) / length
    rx, rz = uz, -ux
    return [piece("pavement", f"{name}{side}", mx + rx * offset * s, mz + rz * offset * s, yaw, y=y,
                  scale=(1, 1, round(length / 10, 3)))
            for side, s in (("R", 1), ("L", -1))]


def kerbs(name, a, b, offset, y=0.0):
    """Red and white kerbs along both edges of the line a->b, `offset` metres out, one stretched piece each."""
    length = math.dist(a, b)
    yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
    mx, mz = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    ux, uz = (b[0] - a[0]) / length, (b[1] - a[1]) / length
    return [piece("kerb", f"{name}{side}", mx + uz * offset * s, mz - ux * offset * s, yaw, y=y,
                  scale=(1, 1, round(length / 10, 3)))
            for side, s in (("R", 1), ("L", -1))]


def lamps(name, points, facing_right=True):
    """Street lamps at (x, z, road heading) points, the arm reaching over the road."""
    out = []
    for i, (x, z, yaw) in enumerate(points):
        # The arm points along the lamp's +Z: turn it towards the road.
        arm = yaw - 90 if facing_right else yaw + 90
        out.append(piece("street_lamp", f"{name}{i}", x, z, arm))
    return out


def run(key, name, a, b, stretch=1.0):
    """A straight run of a barrier piece (its length along X) from a to b."""
    length_each = PIECES[key][0] * stretch
    total = math.dist(a, b)
    n = max(1, round(total / length_each))
    sx = total / n / PIECES[key][0]
    yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1])) - 90
    return [piece(key, f"{name}{i}", a[0] + (b[0] - a[0]) * (i + 0.5) / n, a[1] + (b[1] - a[1]) * (i + 0.5) / n, yaw,
                  scale=(round(sx, 3), 1, 1)) for i in range(n)]


def wall_collider(name, a, b, height, thickness=0.6):
    """One invisible box along a straight run, so a long wall is one body, not many."""
    length = math.dist(a, b)
    yaw = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
    center, size = [0, height / 2, 0], [thickness, height, r2(length)]
    return obj(name, [comp("BoxCollider", center=center, size=size, friction=HARD_FRICTION)],
               [hit_zone(center, size)], pos=(r2((a[0] + b[0]) / 2), 0, r2((a[1] + b[1]) / 2)), rot=(0, r2(yaw), 0))


def row(name, kinds, a, b, front=1, gap=4.0, seed=0):
    """Buildings side by side along the line a->b, fronts on the line facing to
    its right (front=1) or left (-1), bodies behind it. kinds is cycled from seed."""
    length = math.dist(a, b)
    heading = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
    ux, uz = (b[0] - a[0]) / length, (b[1] - a[1]) / length
    fx_dir, fz_dir = uz * front, -ux * front  # the way the fronts face
    out, d, i = [], 0.0, 0
    while True:
        key = kinds[(seed + i) % len(kinds)]
        width, depth = PIECES[key][0], PIECES[key][1]
        if d + width > length:
            break
        c = d + width / 2
        x = a[0] + ux * c - fx_dir * depth / 2
        z = a[1] + uz * c - fz_dir * depth / 2
        out.append(piece(key, f"{name}{i}", x, z, heading + 90 * front))
        d += width + gap
        i += 1
    return out


def is_model(o, key):
    """Whether a placed object draws the piece `key`."""
    return o.get("prefab") == piece_prefab(key)
