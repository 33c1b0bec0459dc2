"""The gameplay screen: the vehicles in garage order, the numbered and chase
levels, the shared world, the HUD and every panel."""
import math

from lib import *
import effects
import levels
import glb
import minimap
import vehicles
import world

GC = "Controller:GameController"
NITRO = "Canvas/HUD:nitro"
HUD = "Canvas/HUD"


def pose_marker(name, x, z, yaw):
    return obj(name, [], pos=(x, 0.6, z), rot=(0, yaw, 0))


def heading(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


# ------------------------------------------------------------------ world

# The playable area every level shares, closed on all four sides: a wall with
# buildings behind it to the west and south, a fence with the highway beyond
# it to the east, a barrier at the quay with the harbour water to the north.
AREA_X = (-210.0, 210.0)
AREA_Z = (-220.0, 240.0)
GROUND = ((-250.0, 250.0), (-240.0, 260.0))  # the ground tiles and their collider: the area and a margin
HIGHWAY_X = 230.0
TRAFFIC = ["sedan", "hatch", "van", "bus"]
TRAFFIC_COLOURS = ["#3490DC", "#F6993F", "#9561E2", "#4DC0B5", "#F6F6F6", "#22292F", "#E3342F", "#FFED4A"]
BUILDINGS_LOW = ["building_small", "building_shop", "building_small", "building_warehouse"]
BUILDINGS_CITY = ["building_office", "building_shop", "building_small", "building_office", "building_tall"]


def traffic_model(key):
    return f"models/traffic/{key}.glb"


def bounds_area():
    """World bounds a little outside the walls: a car against a wall is still in."""
    cx, cz = (AREA_X[0] + AREA_X[1]) / 2, (AREA_Z[0] + AREA_Z[1]) / 2
    return [cx, 0, cz], [(AREA_X[1] - AREA_X[0]) / 2 + 2, (AREA_Z[1] - AREA_Z[0]) / 2 + 2]


def environment():
    (gx0, gx1), (gz0, gz1) = GROUND
    tiles = []
    for i, x in enumerate(range(int(gx0) + 50, int(gx1), 100)):
        for j, z in enumerate(range(int(gz0) + 50, int(gz1), 100)):
            # The north row is the concrete of the quay; a strip of sand by the highway.
            kind = "ground_concrete" if z + 50 >= gz1 else "ground_sand" if x + 50 >= gx1 else "ground_grass"
            tiles.append(world.piece(kind, f"Tile{i}_{j}", x, z))
    water = [world.piece("water", f"Water{i}", x, gz1 + 50) for i, x in enumerate(range(int(gx0) + 50, int(gx1), 100))]
    ground = obj("Ground", [comp("BoxCollider", center=[(gx0 + gx1) / 2, -1, (gz0 + gz1) / 2],
                                 size=[gx1 - gx0, 2, gz1 - gz0])], [*tiles, *water], tag="Grass")  # grass throws dust
    (x0, x1), (z0, z1) = AREA_X, AREA_Z
    sw, se, nw, ne = (x0, z0), (x1, z0), (x0, z1), (x1, z1)
    edges = obj("Edges", [], [
        *world.run("wall", "West", sw, nw), world.wall_collider("WestBody", sw, nw, 3),
        *world.run("wall", "South", sw, se), world.wall_collider("SouthBody", sw, se, 3),
        *world.run("fence", "East", se, ne, stretch=2.5), world.wall_collider("EastBody", se, ne, 2, 0.2),
        *world.run("barrier_concrete", "North", nw, ne, stretch=2.5), world.wall_collider("NorthBody", nw, ne, 0.8),
    ])
    # Beyond the walls: rows of buildings facing in, the highway, the port.
    beyond = obj("Beyond", [], [
        *world.row("WestRow", BUILDINGS_CITY, (x0 - 5, z1 - 4), (x0 - 5, z0 - 16), front=-1, gap=3),
        *world.row("SouthRow", BUILDINGS_LOW, (x1 - 4, z0 - 5), (x0 - 30, z0 - 5), front=1, gap=3, seed=1),
        *world.road("Highway", (HIGHWAY_X, gz0), (HIGHWAY_X, gz1), piece_length=20),
        *[world.piece("tree_pine" if i % 3 else "tree_round", f"Tree{i}", HIGHWAY_X + 13, gz0 + 10 + 20 * i)
          for i in range(25)],
        world.piece("crane", "Crane0", -70, z1 + 12, 90),
        world.piece("crane", "Crane1", 40, z1 + 12, 90),
        *[world.piece("container", f"Quay{i}", -150 + 14 * i + (i // 4) * 30, z1 + 12, 90,
                      y=2.6 * (i % 2), color=TRAFFIC_COLOURS[i % len(TRAFFIC_COLOURS)]) for i in range(12)],
        world.piece("radio_tower", "RadioTower", 170, z1 + 14),
    ])
    # Ambient traffic: cars on the highway (constant-velocity movers) and
    # three loops of spline traffic around the yard.
    traffic = [highway_car(i) for i in range(20)]
    loops = [spline_loop(f"Loop{i}", r, TRAFFIC[i]) for i, r in enumerate((135, 150, 165))]
    centre, half = bounds_area()
    keeper = obj("Bounds", [comp("WorldBounds", center=centre, halfSize=half, floor=-10.0,
                                 spawn="Environment/Bounds/FreeDriveSpawn",
                                 others=[f"Levels/Level{i + 1}/Enemy" for i in range(len(levels.NUMBERED))],
                                 message=f"Canvas/{BACK_ON_TRACK}")],
                 [pose_marker("FreeDriveSpawn", 0, -20, 0)])
    return obj("Environment", [], [
        ground,
        obj("Sun", [comp("Light", color="#FFF4E0", intensity=1.0, ambient="#5A6478")], rot=(45, -35, 0)),
        edges,
        beyond,
        obj("Traffic", [], traffic),
        obj("Loops", [], loops),
        keeper,
    ], active=False)


HIGHWAY_SPEED = 7.0  # m/s
HIGHWAY_ENDS = (GROUND[1][0] - 10, GROUND[1][1] + 10)  # where a car leaves the road for the other end, in the fog


def highway_car(i):
    """A car on the highway beyond the east fence, in its lane for ever: it drives
    from where it starts to the far end of the road, then comes in again at the
    near end (a looping Animator), so the highway never empties."""
    lane = -1 if i % 2 else 1
    z = -180 + 18 * i
    x = HIGHWAY_X + 1.75 * lane  # keeping to the right
    near, far = HIGHWAY_ENDS if lane > 0 else HIGHWAY_ENDS[::-1]
    length = abs(far - near)
    to_far = abs(far - z) / HIGHWAY_SPEED
    keys = [{"time": 0.0, "position": [x, 0, z]},
            {"time": round(to_far, 3), "position": [x, 0, far]},
            {"time": round(to_far + 0.001, 3), "position": [x, 0, near]},
            {"time": round(length / HIGHWAY_SPEED + 0.001, 3), "position": [x, 0, z]}]
    return instance(highway_prefab(TRAFFIC[i % 4]), f"Traffic{i}", [
        comp("ModelRenderer", bodyColor=TRAFFIC_COLOURS[i % len(TRAFFIC_COLOURS)]), comp("Animator", keys=keys)],
        pos=(x, 0, z), rot=(0, 0 if lane > 0 else 180, 0))


def highway_prefab(kind):
    """A highway car of one kind: its model, and the looping Animator whose keys each car sets."""
    return prefab(f"prefabs/traffic/{kind}.json", obj(kind, [
        comp("ModelRenderer", model=traffic_model(kind)), comp("Animator", loop=True, animateRotation=False),
        comp("TrafficData")]))


BACK_ON_TRACK = "BackOnTrack"


def back_on_track():
    """The short note shown when a lost car is put back (WorldBounds)."""
    return text(BACK_ON_TRACK, "BACK ON TRACK", anchor=(0.5, 0.72), size=(700, 90), font=56, color=ACCENT,
                active=False, outline="#14161CE0")


LOOP_SPEED = 8.0        # units a second
LOOP_SPAWN_DELAY = 2.0  # seconds between cars, so 16 units apart


def spline_loop(name, r, kind):
    """A closed square-ish loop of four Bezier segments carrying a stream of cars of one kind."""
    root = f"Environment/Loops/{name}"
    corners = [(r, 0), (0, r), (-r, 0), (0, -r)]
    segments = []
    pieces = []
    start = (0, -r)
    prev = start
    for i, c in enumerate(corners):
        # Handles a third of the way along, pulled outwards so the loop rounds its corners.
        h1 = (prev[0] + (c[0] - prev[0]) / 3 + (c[0] + prev[0]) * 0.2, prev[1] + (c[1] - prev[1]) / 3 + (c[1] + prev[1]) * 0.2)
        h2 = (prev[0] + 2 * (c[0] - prev[0]) / 3 + (c[0] + prev[0]) * 0.2, prev[1] + 2 * (c[1] - prev[1]) / 3 + (c[1] + prev[1]) * 0.2)
        segments.append(obj(f"Segment{i}", [comp("SplineSegment", H1=f"{root}/Segment{i}/Handle1",
                                                 H2=f"{root}/Segment{i}/Handle2")],
                            [obj("Handle1", [comp("SplineHandle")], pos=(h1[0] - c[0], 0, h1[1] - c[1])),
                             obj("Handle2", [comp("SplineHandle")], pos=(h2[0] - c[0], 0, h2[1] - c[1]))],
                            pos=(c[0] - start[0], 0, c[1] - start[1])))
        pieces.append((prev, h1, h2, c))
        prev = c
    # As many cars as fit round the loop at the spawn spacing, all laid down by
    # the prewarm (each spawn takes its delay and one more of driving), and no
    # more after: a loop that kept spawning would put new cars onto those coming
    # round again, closer every lap.
    cars = int(loop_length(pieces) // (LOOP_SPEED * LOOP_SPAWN_DELAY))
    return obj(name, [comp("Spline", DraggablePrefab=f"Templates/Traffic_{kind}",
                           Segments=[f"{root}/Segment{i}" for i in range(4)], MoveSpeed=LOOP_SPEED,
                           SpawnDelay=LOOP_SPAWN_DELAY, SpawnCount=cars,
                           PreWarmTime=(2 * cars - 1) * LOOP_SPAWN_DELAY)],
               segments, pos=(start[0], 0, start[1]))


def loop_length(pieces, lines=1000):
    """The length of the polyline the game builds from the Bezier pieces: 1000 lines a piece."""
    total = 0.0
    for p0, c1, c2, p3 in pieces:
        def at(t):
            u = 1 - t
            return [p0[k] * u ** 3 + c1[k] * 3 * t * u * u + c2[k] * 3 * t * t * u + p3[k] * t ** 3 for k in range(2)]
        prev = p0
        for j in range(1, lines + 1):
            q = at(j / lines)
            total += math.dist(prev, q)
            prev = q
    return total


def traffic_car_templates():
    """One template for each kind of loop car, each in its own colour."""
    return [obj(f"Traffic_{kind}", [comp("ModelRenderer", model=traffic_model(kind), bodyColor=TRAFFIC_COLOURS[i])], [
        obj("Exhaust", [comp("ParticleEffect", color="#88888860", rate=8.0, lifetime=0.8, size=0.3)],
            pos=(0, 0.35, -2.4)),
    ]) for i, kind in enumerate(TRAFFIC[:3])]


# ------------------------------------------------------------------ numbered levels

def evasion(level):
    """The enemy driver's evasion fields: none unless the level asks."""
    fields = {}
    if level.evasion:
        e = level.evasion
        fields.update(evadeRange=float(e.range), evadeBoost=float(e.boost), evadeSeconds=float(e.seconds),
                      evadeRest=float(e.rest))
    if level.weave:
        fields.update(weaveAmplitude=float(level.weave.amplitude), weavePeriod=float(level.weave.period))
    return fields


# Each level's setting: what stands in its blocks, and its landmark beyond the walls.
SETTINGS = {
    "suburb": dict(kinds=BUILDINGS_LOW, landmark=("water_tower", (-238, -110)), trees=True),
    "city": dict(kinds=BUILDINGS_CITY, landmark=("building_tall", (-238, 70)), trees=False),
    "yard": dict(kinds=["building_warehouse", "container", "building_warehouse", "container"],
                 landmark=("radio_tower", (-238, -40)), trees=False),
}


def block_row(name, setting, a, b, front, seed=0):
    """A row of the setting's buildings; containers come in stacks of two, in colours."""
    out = []
    for k, o in enumerate(world.row(name, SETTINGS[setting]["kinds"], a, b, front=front, gap=3, seed=seed)):
        out.append(o)
        if world.is_model(o, "container"):
            # Side by side across the row, one stacked on each.
            x, _, z = o["position"]
            yaw = o.get("rotation", [0, 0, 0])[1]
            colour = lambda n: TRAFFIC_COLOURS[n % len(TRAFFIC_COLOURS)]
            out[-1] = world.piece("container", o["name"], x, z, yaw, color=colour(seed + k))
            out.append(world.piece("container", o["name"] + "Top", x, z, yaw, y=2.6, color=colour(seed + k + 3)))
    return out


def landmark(setting):
    """The setting's landmark beyond the west wall; a yard's stands among its crates and drums."""
    key, (x, z) = SETTINGS[setting]["landmark"]
    clutter = []
    if setting == "yard":
        clutter = [world.piece("crate" if k % 2 else "drum", f"Stock{k}", 4 + 1.4 * (k % 3), -3 + 1.5 * (k // 3),
                               y=0, scale=None) for k in range(9)]
    return world.piece(key, "Landmark", x, z, 90, children=clutter)


def circuit_dressing(index, setting, radius, pts):
    """The place round a takedown circuit: the road with its pavements and lamps,
    a park inside, blocks of the level's setting outside it (clear of the way
    in from the spawn, to the west) and its landmark."""
    rx, rz = radius
    road, walks, lights = [], [], []
    for i, a in enumerate(pts):
        b = pts[(i + 1) % len(pts)]
        # Neighbouring legs overlap at the corners: every other one a hair higher.
        road += world.road(f"Road{i}", a, b, width=10, y=0.004 * (i % 2), extra=1.5)
        # What the wheels stand on, not the grass: a slab with the road's top (a thin box is not solid).
        mid, length = (world.r2((a[0] + b[0]) / 2), 0, world.r2((a[1] + b[1]) / 2)), world.r2(math.dist(a, b))
        road.append(obj(f"Surface{i}", [comp("BoxCollider", center=[0, -0.48, 0], size=[10, 1, length])], pos=mid,
                        rot=(0, world.r2(heading(a, b)), 0)))
        walks += world.pavements(f"Walk{i}", a, b, 6.5)
        lights += world.lamps(f"Lamp{i}_", world.along(a, b, 1000, offset=16))
    park = []
    for i in range(8):
        t = 2 * math.pi * (i + 0.25) / 8
        park.append(world.piece("tree_round" if i % 2 else "tree_pine", f"Tree{i}", rx * 0.45 * math.cos(t),
                                rz * 0.45 * math.sin(t)))
    for i in range(6):
        t = 2 * math.pi * i / 6
        park.append(world.piece("bush", f"Bush{i}", rx * 0.25 * math.cos(t), rz * 0.25 * math.sin(t)))
        park.append(world.piece("bench", f"Bench{i}", rx * 0.32 * math.cos(t), rz * 0.32 * math.sin(t),
                                math.degrees(math.atan2(-math.cos(t), -math.sin(t)))))
    north, south, east = rz * 1.5 + 10, -(rz * 1.5 + 10), rx * 1.5 + 10
    blocks = [
        *block_row("North", setting, (-150, north), (150, north), front=1, seed=index),
        *block_row("South", setting, (150, south), (-120, south), front=1, seed=index + 2),
        *block_row("East", setting, (east, -85), (east, 85), front=-1, seed=index + 1),
        landmark(setting),
    ]
    if setting == "city":
        blocks += block_row("NorthBack", setting, (150, north + 40), (-150, north + 40), front=1, seed=index + 3)
    return [obj("Road", [], road), obj("Pavements", [], walks), obj("Lamps", [], lights), obj("Park", [], park),
            obj("Blocks", [], blocks)]


def traffic_light(name, x, z):
    """A traffic light by the road: the pole collides, and the volume round it tells
    the rules the car ran into a light."""
    return obj(name, [comp("ModelRenderer", model=world.model_file("traffic_light")),
                      comp("BoxCollider", center=[0, 2.5, 0], size=[0.6, 5, 0.6])],
               [obj("HitZone", [comp("BoxCollider", isTrigger=True, center=[0, 2.5, 0], size=[1.32, 6, 1.32])],
                    tag="TrafficLight")],
               pos=(round(x, 2), 0, round(z, 2)), rot=(0, round(math.degrees(math.atan2(-x, -z)), 2), 0))


def enemy_prefab(key):
    """What every enemy of one model shares (content/prefabs/enemies/<key>.json): its
    body in the enemy red, physics, the contact zone, the engine note and the effects.
    Each level's enemy sets its speeds, its route and the paths into itself."""
    body, s = vehicles.enemy_body(key)
    hull = s["hull"]
    zone = dict(center=hull["center"], size=[round(hull["size"][0] + 1.0, 3), round(hull["size"][1] + 0.8, 3),
                                             round(hull["size"][2] + 1.2, 3)])
    return prefab(f"prefabs/enemies/{key}.json", obj("Enemy", [
        comp("RigidBody", mass=1400.0, drag=0.05, angularDrag=0.5),
        comp("BoxCollider", **hull),
        comp("VehicleController", consumeFuel=False, playerInput=False, wheelRadius=s["radius"]),
        comp("AIDriver", loop=True),
        # A deeper engine than the player's, heard fading with the distance from the camera.
        comp("VehicleAudio", idlePitch=0.6, topPitch=1.7, listener="FollowCamera"),
    ], [
        body,
        obj("ContactZone", [comp("BoxCollider", isTrigger=True, **zone), comp("EnemyDamage")]),
        effects.emitters((s["length"], s["height"], s["width"])),
    ], tag="Enemy"))


def enemy_vehicle(key, root, level, pts):
    """The level's target on its route: the model's enemy prefab with this level's driving."""
    me = f"{root}/Enemy"
    start = pts[0]
    return instance(enemy_prefab(key), "Enemy", [
        # Its top speed is above the cruising speed: only a spurt reaches it.
        comp("VehicleController", maxSpeed=round(level.enemy_top / 3.6, 2), acceleration=level.enemy_accel,
             wheels=[f"{me}/Body/Wheel{i}" for i in range(4)]),
        comp("AIDriver", waypoints=[f"{root}/Route/P{i}" for i in range(len(pts))],
             targetSpeed=round(level.enemy_speed / 3.6, 2), cornerSlowdown=level.corner_slowdown,
             **evasion(level)),
        comp("VehicleAudio", body=f"{me}/Body"),
        effects.effects_component(me),
    ], pos=(start[0], 0.6, start[1]), rot=(0, heading(pts[0], pts[1]), 0))


def time_record(limit):
    """The level record's clock fields for a limit in seconds (None: no clock)."""
    return {"isTimeBased": limit is not None, "Minutes": limit // 60 if limit else 0,
            "Seconds": limit % 60 if limit else 0}


def access_road(start, yaw, radius):
    """The street from behind the spawn, along its heading, onto the circuit's road: the
    surface the wheels stand on, the road pieces over it, pavements and lamps."""
    rx, rz = radius
    ux, uz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    a = (start[0] - ux * 12, start[1] - uz * 12)
    d = 0.0
    while ((start[0] + ux * d) / rx) ** 2 + ((start[1] + uz * d) / rz) ** 2 > 1.0 and d < 400:
        d += 1.0
    b = (start[0] + ux * d, start[1] + uz * d)
    mid, length = (world.r2((a[0] + b[0]) / 2), 0, world.r2((a[1] + b[1]) / 2)), world.r2(math.dist(a, b))
    surface = obj("Surface", [comp("BoxCollider", center=[0, -0.48, 0], size=[10, 1, length])], pos=mid,
                  rot=(0, world.r2(yaw), 0))
    # Lamps and pavements stop short of the circuit, clear of its road.
    short = (b[0] - ux * 30, b[1] - uz * 30)
    pts = levels.circuit(radius)
    lamps = [p for p in world.along(a, short, 25, offset=8, margin=4)
             if min(to_segment(p[:2], pts[i - 1], pts[i]) for i in range(len(pts))) > 12]
    return obj("Access", [], [obj("Road", [], [surface, *world.road("Piece", a, b, width=10, y=0.002)]),
                              *world.pavements("Walk", a, short, 6.5), *world.lamps("Lamp", lamps)])


def to_segment(p, a, b):
    """The distance from point p to the segment a-b."""
    dx, dz = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dz) / (dx * dx + dz * dz)))
    return math.dist(p, (a[0] + dx * t, a[1] + dz * t))


def numbered_level(index, level):
    radius = level.circuit
    name = f"Level{index + 1}"
    root = f"Levels/{name}"
    pts = levels.circuit(radius)
    waypoints = [obj(f"P{i}", [], pos=(x, 0.5, z)) for i, (x, z) in enumerate(pts)]
    obstacles = [traffic_light(f"Light{i}", x, z)
                 for i, (x, z) in enumerate(levels.obstacle_spots(radius, level.traffic_lights))]
    enemy = enemy_vehicle(level.enemy, root, level, pts)
    # The player starts outside the loop, behind the target, on the street that leads in to the
    # circuit: the first chase is part of the level, and its first seconds are on a road.
    sx, sz = -radius[0] * level.start, -radius[1]
    spawn = pose_marker("Spawn", sx, sz, 45)
    record = {
        "LevelObject": root, "SpawnPoint": f"{root}/Spawn", "Objectives": level.objective, **time_record(level.time_limit),
        "isRewardBase": True, "coinReward": level.reward, "gemReward": 0,
    }
    content = obj(name, [comp("ShownWhileActive", objects=[f"{HUD}/EnemyHealth"])],
                  [spawn, access_road((sx, sz), 45, radius), obj("Route", [], waypoints),
                   *circuit_dressing(index, level.setting, radius, pts),
                   obj("Obstacles", [], obstacles), enemy], active=False)
    return content, record


# ------------------------------------------------------------------ chase levels

def checkpoints(route, root, every):
    """Respawn gates every `every` metres of road, each facing along its leg and
    kept clear of the corners so a car driving the leg passes through it."""
    gates, travelled, due = [], 0.0, every
    for i in range(len(route) - 1):
        a, b = route[i], route[i + 1]
        length = math.dist(a, b)
        while travelled + length > due:
            t = min(max((due - travelled) / length, 15 / length), 1 - 15 / length)
            x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
            n = len(gates)
            gates.append(obj(f"Checkpoint{n}", [
                comp("BoxCollider", isTrigger=True, center=[0, 2, 0], size=[16, 4, 6]),
                comp("Checkpoint", respawner=f"{root}/Respawn", order=n + 1)], [
                world.piece("checkpoint_arch", "Arch", 0, 0, y=-0.5),
            ], pos=(round(x, 2), 0.6, round(z, 2)), rot=(0, round(heading(a, b), 2), 0)))
            due += every
        travelled += length
    # A gate within a stretch of the finish would only respawn the player at it.
    total = travelled
    return [g for k, g in enumerate(gates) if (k + 1) * every < total - every / 3]


def route_dressing(index, setting, route):
    """The place along a chase route: the road (the colliders the cars drive on
    and the pieces drawn over them), kerbs on the turns, and beside each long
    leg what the room to the next leg or the wall allows: a row of the
    setting's buildings facing it on its +x side, lamps where no row stands,
    trees in a suburb. Everything solid keeps 7 m from a road's edge and clear
    of the turns at the legs' ends."""
    surfaces, pieces, lights, blocks = [], [], [], []
    legs = [(route[i], route[i + 1]) for i in range(len(route) - 1)]
    long_legs = [(a, b) for a, b in legs if math.dist(a, b) >= 150 and abs(b[0] - a[0]) < 1]

    def room(a, b, side):
        """From this leg's centre line to the next long leg's on `side` (+1: +x), or to the wall."""
        lo, hi = sorted((a[1], b[1]))
        best = (AREA_X[1] - a[0]) if side > 0 else (a[0] - AREA_X[0])
        for c, d in long_legs:
            if min(c[1], d[1]) < hi and max(c[1], d[1]) > lo and (c[0] - a[0]) * side > 1:
                best = min(best, (c[0] - a[0]) * side)
        return best

    ROW_FRONT, ROW_DEEP, LAMP = 13.0, 16.0, 17.0  # metres from a leg's centre line
    clear = 6.0 + 7.0  # a road's half-width and the margin to it
    rows = {}
    for a, b in long_legs:
        rows[a] = room(a, b, 1) >= ROW_FRONT + ROW_DEEP + clear
    for i, (a, b) in enumerate(legs):
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        length = math.dist(a, b) + 10
        surfaces.append(obj(f"Road{i}", [comp("BoxCollider")], pos=(mid[0], 0.05, mid[1]),
                            rot=(0, heading(a, b), 0), scale=(12, 0.1, length)))
        # Drawn on the collider's top (0.1); neighbouring legs overlap at the corners, every other one a hair higher.
        pieces += world.road(f"Piece{i}_", a, b, width=12, y=0.08 + 0.004 * (i % 2), piece_length=20, extra=5)
        if (a, b) not in long_legs:
            # The turns between the long legs: kerbs on both edges.
            pieces += world.kerbs(f"Kerb{i}", a, b, 6.15, y=0.1)
            continue
        north = 1 if b[1] > a[1] else -1  # a leg driven north has +x on its right
        east, west = room(a, b, 1), room(a, b, -1)
        # The west neighbour's row reaches this far towards this leg.
        west_row = any(rows.get(c) and 0 < a[0] - c[0] <= west + 1 for c, _ in long_legs)
        west_free = west - (ROW_FRONT + ROW_DEEP if west_row else 0) - LAMP
        if rows[a]:
            start = (a[0] + ROW_FRONT, a[1] + north * 40)
            end = (b[0] + ROW_FRONT, b[1] - north * 40)
            blocks += block_row(f"Row{i}_", setting, start, end, front=-north, seed=index + i)
        elif east >= LAMP + clear:
            lights += world.lamps(f"Lamp{i}_", world.along(a, b, 100, offset=LAMP * north, margin=60),
                                  facing_right=north > 0)
        if west_free >= clear:
            lights += world.lamps(f"LampL{i}_", world.along(a, b, 100, offset=-LAMP * north, margin=110),
                                  facing_right=north < 0)
        if SETTINGS[setting]["trees"] and west_free >= clear:
            blocks += [world.piece("tree_round" if k % 2 else "tree_pine", f"Tree{i}_{k}", x, z)
                       for k, (x, z, _) in enumerate(world.along(a, b, 60, offset=-(LAMP - 4) * north, margin=40))]
    blocks.append(landmark(setting))
    return [obj("Road", [], surfaces), obj("RoadPieces", [], pieces), obj("Lamps", [], lights),
            obj("Blocks", [], blocks)]


def rotor(name, node, pos, axis):
    """A rotor of the helicopter, spinning for as long as it is shown."""
    if axis == "y":
        turn = [[0, 0, 0], [0, 120, 0], [0, 240, 0], [0, 360, 0]]
    else:
        turn = [[0, 0, 0], [120, 0, 0], [240, 0, 0], [360, 0, 0]]
    return obj(name, [comp("ModelRenderer", model=world.model_file("helicopter"), node=node),
                      comp("Animator", keys=[{"time": round(0.1 * k, 2), "rotation": r} for k, r in enumerate(turn)],
                           loop=True, animatePosition=False)], pos=pos)


def helicopter_hubs():
    """Where the rotor hubs sit: from the model when it is there, else about where a 12 m helicopter has them."""
    info = glb.read(world.model_file("helicopter"))
    main, tail = (0, 3.3, 0.5), (0.3, 2.6, -6.6)
    if info:
        if "Rotor_Main" in info:
            main = vehicles.to_engine(info["Rotor_Main"]["t"])
        if "Rotor_Tail" in info:
            tail = vehicles.to_engine(info["Rotor_Tail"]["t"])
    return main, tail


def finish_line(root, end, yaw):
    """The finish: the arch over the road, the hangar ahead whose doors open, the
    helicopter waiting on its pad between them, and the camera that watches it go."""
    fin = f"{root}/Finish"
    ground = -0.4  # the road's top, in the finish's own frame
    door_z = 29.8  # the hangar's opening, facing the car
    door_keys = lambda side: [{"time": 0.0, "position": [side * 2.0, ground, door_z], "rotation": [0, 0, 0]},
                              {"time": 1.5, "position": [side * 6.0, ground, door_z], "rotation": [0, 0, 0]}]
    heli_keys = [{"time": 0.0, "position": [0, ground + 0.16, 8], "rotation": [0, 0, 0]},
                 {"time": 4.0, "position": [0, 30, 40], "rotation": [-10, 0, 0]}]
    main, tail = helicopter_hubs()
    return obj("Finish", [comp("BoxCollider", isTrigger=True, size=[12, 4, 6]),
                          comp("ParkourLevelComplete", Door=f"{fin}/DoorLeft:Animator",
                               Door1=f"{fin}/DoorRight:Animator", HeliAnimator=f"{fin}/Helicopter:Animator",
                               HeliCam=f"{fin}/HeliCam")], [
        world.piece("finish_arch", "Arch", 0, 0, y=ground),
        world.piece("hangar", "Hangar", 0, door_z + 8.2, 180, y=ground),
        obj("DoorLeft", [comp("ModelRenderer", model=world.model_file("door")),
                         comp("Animator", keys=door_keys(-1), enabled=False)],
            pos=(-2.0, ground, door_z), scale=(0.5, 1, 1)),
        obj("DoorRight", [comp("ModelRenderer", model=world.model_file("door")),
                          comp("Animator", keys=door_keys(1), enabled=False)],
            pos=(2.0, ground, door_z), scale=(0.5, 1, 1)),
        obj("Pad", [mesh("Cylinder", "#F6F6F6")], pos=(0, ground + 0.06, 8), scale=(10, 0.1, 10)),
        obj("Helicopter", [comp("Animator", keys=heli_keys, enabled=False)], [
            obj("Body", [comp("ModelRenderer", model=world.model_file("helicopter"), node="Body")]),
            rotor("RotorMain", "Rotor_Main", main, "y"),
            rotor("RotorTail", "Rotor_Tail", tail, "x"),
        ], pos=(0, ground + 0.16, 8)),
        obj("HeliCam", [comp("Camera", fieldOfView=55, depth=5)], pos=(18, 10, -10), rot=(15, -50, 0),
            active=False),
    ], pos=(end[0], 0.5, end[1]), rot=(0, yaw, 0))


def chase_level(index, level):
    route = level.route
    name = f"Chase{index + 1}"
    root = f"ParkourLevels/{name}"
    markers = []
    for i in range(len(route) - 1):
        markers.append(obj(f"P{i}", [], pos=(route[i][0], 0.5, route[i][1])))
    markers.append(obj(f"P{len(route) - 1}", [], pos=(route[-1][0], 0.5, route[-1][1])))
    jumps = []
    for r in level.ramps:
        a, b = route[r], route[r + 1]
        t = 0.45
        x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        # A wedge that starts flush with the road, so a car meets a slope and never a lip;
        # the ramp model is stretched over it.
        yaw = heading(a, b)
        entry = (x - 5 * math.sin(math.radians(yaw)), z - 5 * math.cos(math.radians(yaw)))
        jumps.append(obj(f"Ramp{r}", [comp("MeshCollider", kind="Ramp", width=10.0, length=10.0, height=2.1)], [
            world.piece("ramp", "Slab", 0, 5, scale=(2.5, round(2.1 / 1.6, 4), 1.25)),
            *[world.piece("cone", f"Cone{k}", side * 5.6, z) for k, (side, z) in
              enumerate(((-1, -3), (1, -3), (-1, -6), (1, -6)))],
        ], pos=(round(entry[0], 2), 0.1, round(entry[1], 2)), rot=(0, yaw, 0)))
    end = route[-1]
    before = route[-2]
    yaw = heading(before, end)
    finish = finish_line(root, end, yaw)
    cam_zone = obj("CameraZone", [comp("BoxCollider", isTrigger=True, size=[14, 6, 4]),
                                  comp("CamTriggers", CamStatic=f"{root}/CameraZone/StaticCam",
                                       VehicleCam="FollowCamera")],
                   [obj("StaticCam", [comp("Camera", fieldOfView=50, depth=4)], pos=(14, 8, 12), rot=(18, -130, 0),
                        active=False)],
                   pos=(before[0] + (end[0] - before[0]) * 0.7, 1, before[1] + (end[1] - before[1]) * 0.7),
                   rot=(0, yaw, 0))
    respawn = obj("Respawn", [comp("Respawner", Sp=f"{root}/Spawn")])
    first = heading(route[0], route[1])
    spawn = pose_marker("Spawn", route[0][0] - 6 * math.sin(math.radians(first)),
                        route[0][1] - 6 * math.cos(math.radians(first)), first)
    record = {
        "LevelObject": root, "SpawnPoint": f"{root}/Spawn", "Objectives": level.objective, **time_record(level.time_limit),
        "isRewardBase": True, "coinReward": level.reward, "gemReward": 0,
    }
    gates = obj("Checkpoints", [], checkpoints(route, root, levels.RESPAWN_EVERY))
    content = obj(name, [], [spawn, respawn, obj("Route", [], markers), *route_dressing(index, level.setting, route),
                             obj("Ramps", [], jumps), gates, cam_zone, finish], active=False)
    return content, record


# ------------------------------------------------------------------ HUD and panels

OUTLINE = "#14161CE0"  # the rim of lettering drawn over the world or over a fill
# Every HUD part keeps 20 units from the window's edges, and 10 from its neighbours.


def icon(name, sprite, size, pos=(0, 0), color=WHITE, anchor=(0.5, 0.5), active=True, rotation=None):
    """A generated picture (scripts/make_icons.py) that takes no presses."""
    return obj(name, [rect(anchor, size, pos), comp("Image", color=color, sprite=f"ui/{sprite}", raycastTarget=False,
                                                    rotation=rotation)], active=active)


def gauge(name, sprite, label, colour, y, fill=1.0, extra=(), active=True):
    """A gauge of the left column: its icon, then a bar on a dark track with its
    name in white with a rim over it, readable on the fill and on the empty track alike."""
    path = f"{HUD}/{name}"
    return obj(name, [rect((0, 1), (330, 42), (185, y)), comp("Image", color=PANEL, raycastTarget=False)], [
        icon("Icon", sprite, (34, 34), pos=(-142, 0), color=colour),
        obj("Track", [rect(size=(270, 24), pos=(22, 0)), comp("Image", color="#0B0D12C0", raycastTarget=False)]),
        obj("Fill", [rect(size=(270, 24), pos=(22, 0)), comp("Image", color=colour, fillAmount=fill,
                                                            raycastTarget=False), *extra]),
        obj("Label", [rect(size=(250, 24), pos=(22, 0)),
                      comp("Text", text=label, fontSize=17, color=WHITE, alignment="MiddleLeft", outline=OUTLINE)]),
    ], active=active)


# Where the target pointer may go: a frame clear of the gauges (top left), the
# clock (top middle), the map and pause button (top right), the dial and nitro
# (bottom right) and the driving controls, on a wide window and on a phone held
# upright, whose controls sit higher and whose gauges leave the sides free.
POINTER_FRAME = dict(insetMin=[365, 400], insetMax=[225, 100], narrowInsetMin=[20, 415], narrowInsetMax=[20, 316])


def hud(squares):
    dial = f"{HUD}/Speedo"
    return obj("HUD", [full(), comp(
        "nitro", maxSpeed=55.0, maincam="FollowCamera", nos=f"{HUD}/Boost", adbtn=f"{HUD}/BoostVideo",
        windeffect="FollowCamera/Wind", cam="FollowCamera:VehicleCamera", nosvalue=f"{HUD}/Boost/Count",
        DamageFill=f"{HUD}/Health/Fill", MoneyText="Canvas/MoneyMessage")], [
        # Over the target while it is on screen, seen through whatever of the world stands in front of
        # it; first of the HUD, so a gauge or the map the target happens to be behind stays on top.
        icon("Marker", "chevron", (44, 44), color="#FF5E3A", active=False),
        # The left column, from the top: the player's health, the fuel, and in a takedown the
        # target's health (shown by the numbered level that is played, ShownWhileActive there).
        gauge("Health", "heart", "HEALTH", BAD, -42),
        gauge("Fuel", "fuel", "FUEL", GOOD, -90),
        gauge("EnemyHealth", "target", "TARGET", "#FF5E3A", -138, active=False,
              extra=[comp("DamageBar", _My_Fill=f"{HUD}/EnemyHealth/Fill:Image")]),
        # The boost has its own whoosh, no click.
        button("Boost", "", [call(NITRO, "preesbtn")], anchor=(1, 0), pos=(-110, 268), size=(130, 130),
               color="#3490DC", label_color=WHITE, font=24, click=False,
               children=[icon("Icon", "nitro", (62, 62), pos=(0, 14)),
                         text("Name", "NITRO", size=(120, 30), pos=(0, -38), font=20, outline=OUTLINE),
                         obj("Badge", [rect(size=(40, 40), pos=(43, 43)), comp("Image", color=ACCENT,
                                                                               raycastTarget=False)]),
                         text("Count", "0", size=(40, 40), pos=(43, 43), font=22, color=INK)]),
        button("BoostVideo", "+2 NITRO", [call(NITRO, "Nos")], anchor=(1, 0), pos=(-110, 372), size=(170, 56),
               color=GOOD, label_color=WHITE, font=22, active=False),
        button("Pause", "II", [call(GC, "gamePause")], anchor=(1, 1), pos=(-60, -60), size=(80, 80),
               color=PANEL_LIGHT, label_color=WHITE, font=36),
        # Under the gauges, clear of the driving controls that a phone held upright lays along the bottom.
        button("Respawn", "RESPAWN", [call(GC, "Respawn")], anchor=(0, 1), pos=(88, -196), size=(136, 50),
               color=PANEL_LIGHT, label_color=WHITE, font=20),
        # The round speedometer in the bottom-right corner, under the nitro and clear of the pedals:
        # the needle follows the controller's speed gauge (Arc, the speed against the car's top
        # speed), the figure is the speed itself.
        obj("Speedo", [rect((1, 0), (176, 176), (-108, 108)), comp("Image", color=WHITE, sprite="ui/dial",
                                                                 raycastTarget=False),
                       comp("DialNeedle", source=f"{dial}/Arc:Image", needle=f"{dial}/Needle:Image")], [
            obj("Arc", [rect(size=(10, 10)), comp("Image", color="#00000000", fillAmount=0.0, raycastTarget=False)]),
            icon("Needle", "needle", (176, 176), rotation=210.0),
            text("Value", "0", size=(150, 50), pos=(0, -34), font=40, color=WHITE, outline=OUTLINE,
                 extra=[comp("SpeedLabel", label=f"{dial}/Value:Text", unit="")]),
            text("Unit", "km/h", size=(100, 24), pos=(0, -64), font=16, color=MUTED)]),
        map_panel(squares),
        # Toward the enemy or the finish while it is off screen, inside its frame.
        obj("Pointer", [full(), comp("TargetPointer", camera="FollowCamera", fieldOfView=48.0,
                                     arrow=f"{HUD}/Pointer/Arrow", icon=f"{HUD}/Pointer/Arrow/Icon:Image",
                                     distance=f"{HUD}/Pointer/Arrow/Distance:Text", marker=f"{HUD}/Marker",
                                     **POINTER_FRAME)], [
            obj("Arrow", [rect(size=(120, 118))], [
                icon("Icon", "arrow", (72, 72), pos=(0, 20), color="#FF5E3A"),
                text("Distance", "", size=(120, 34), pos=(0, -40), font=24, color=WHITE, outline=OUTLINE)], active=False)]),
        # The driving music while here; the win and the loss are played by the controller's level events,
        # the win as the banner goes up, the loss as time runs out.
        obj("Sounds", [comp("MusicCue", gameplay=True)], [obj("Win", [comp("AudioSource", clip="reward", playOnEnable=False)]),
                           obj("Fail", [comp("AudioSource", clip="fail", playOnEnable=False)])]),
    ])


# The map covers the playable area and a margin, north (+z) up.
MAP_CENTER = ((AREA_X[0] + AREA_X[1]) / 2, (AREA_Z[0] + AREA_Z[1]) / 2)
MAP_HALF = max(AREA_X[1] - AREA_X[0], AREA_Z[1] - AREA_Z[0]) / 2 + 10


def map_panel(squares):
    """The map in the top-right corner, under the pause button: the level's roads
    (pictures that minimap.py draws from the screen's road pieces), the car, the target, the finish."""
    root = f"{HUD}/Map/Roads"
    levels = [{"level": f"Levels/Level{i + 1}", "sprite": f"ui/maps/level{i + 1}", "center": list(c), "halfSize": h}
              for i, (c, h) in enumerate(squares["numbered"])]
    levels += [{"level": f"ParkourLevels/Chase{i + 1}", "sprite": f"ui/maps/chase{i + 1}", "center": list(c),
                "halfSize": h} for i, (c, h) in enumerate(squares["chase"])]
    return obj("Map", [rect((1, 1), (196, 196), (-118, -208)), comp("Image", color=PANEL, raycastTarget=False)], [
        obj("Roads", [rect(size=(184, 184)), comp("Image", color=WHITE, sprite="ui/maps/free", raycastTarget=False),
                      comp("Minimap", center=list(MAP_CENTER), halfSize=MAP_HALF, map=f"{root}:Image",
                           freeDriveSprite="ui/maps/free", levels=levels, player=f"{root}/Player",
                           playerIcon=f"{root}/Player:Image", target=f"{root}/Target", finish=f"{root}/Finish")], [
            icon("Finish", "flag", (26, 26), active=False),
            icon("Target", "dot", (18, 18), color="#FF5E3A", active=False),
            icon("Player", "arrow", (22, 22), color=ACCENT, active=False),
        ]),
    ])


def shortfall(path, price):
    """A line under a coin price: how many coins the player still lacks."""
    return text("Short", "", size=(300, 30), pos=(0, -60), font=20, color=BAD,
                extra=[comp("Shortfall", price=price, label=f"{path}/Short:Text", format="NEED {0} MORE")])


# Where a free game shows its medium banner: beside the centred panel, not over its buttons.
BANNER = comp("MediumBannerWhileShown", position="BottomLeft")
# The end panels take the car's controls away: nothing revs or rolls under them.
HANDS_OFF = comp("LevelHold", stopTime=False)


def dialogues(squares):
    p = "Canvas"
    complete = panel("LevelComplete", [
        text("Title", "LEVEL COMPLETE", size=(640, 80), pos=(0, 200), font=56, color=ACCENT, outline=OUTLINE),
        obj("Reward", [rect(size=(500, 90), pos=(0, 90))], [
            text("Label", "REWARD", size=(240, 60), pos=(-110, 0), font=30, color=MUTED),
            text("Amount", "0", size=(240, 80), pos=(110, 0), font=56, color=ACCENT)]),
        button("Double", "x2 VIDEO", [call(GC, "doubleRewardBtn")], pos=(0, -10), color=GOOD, label_color=WHITE),
        button("Next", "NEXT", [call(GC, "NextBtn")], pos=(215, -130), size=(200, 80)),
        button("Restart", "RETRY", [call(GC, "restart")], pos=(0, -130), size=(200, 80), color=PANEL_LIGHT,
               label_color=WHITE),
        button("Menu", "MENU", [call(GC, "mainMenu")], pos=(-215, -130), size=(200, 80), color=PANEL_LIGHT,
               label_color=WHITE),
        # The window host listens to this one (it plays the drive just ended again); the rules know nothing of it.
        button("Replay", "REPLAY", [], pos=(0, -222), size=(220, 60), color=PANEL_LIGHT, label_color=WHITE, font=26),
        obj("Confetti", [rect(size=(680, 560)), comp("UIParticle", particleCount=120, duration=2.0)]),
    ], size=(700, 560), extra=[BANNER, HANDS_OFF])
    failed = panel("LevelFailed", [
        text("Title", "TIME'S UP", size=(640, 80), pos=(0, 160), font=56, color=BAD, outline=OUTLINE),
        button("Skip", "SKIP (VIDEO)", [call(GC, "SkipLevel")], pos=(0, 40), size=(300, 80), color=GOOD,
               label_color=WHITE),
        button("Restart", "RETRY", [call(GC, "restart")], pos=(130, -90), size=(220, 80)),
        button("Menu", "MENU", [call(GC, "mainMenu")], pos=(-130, -90), size=(220, 80), color=PANEL_LIGHT,
               label_color=WHITE),
    ], size=(700, 480), extra=[BANNER, HANDS_OFF])
    controls = [button(f"Control{i}", label, [call(GC, "SetControl", i)], pos=(-212 + 212 * i, -20),
                       size=(196, 64), color=PANEL_LIGHT, label_color=WHITE, font=24,
                       children=[image("Glow", ACCENT, size=(196, 8), pos=(0, -40), raycast=False)])
                for i, label in enumerate(("BUTTONS", "WHEEL", "TILT"))]
    pause = panel("PauseMenu", [
        text("Title", "PAUSED", size=(600, 80), pos=(0, 200), font=56, color=ACCENT),
        button("Resume", "RESUME", [call(GC, "resume")], pos=(0, 90), size=(300, 80)),
        *controls,
        button("Restart", "RESTART", [call(GC, "restart")], pos=(-140, -150), size=(240, 72), color=PANEL_LIGHT,
               label_color=WHITE),
        button("Menu", "MENU", [call(GC, "mainMenu")], pos=(140, -150), size=(240, 72), color=PANEL_LIGHT,
               label_color=WHITE),
        # The ghost of the level's best run beside the player: on unless turned off here (stored).
        button("Ghost", "GHOST: ON", [call(f"{p}/PauseMenu/Box/Ghost:GhostSetting", "Toggle")], pos=(0, -228),
               size=(280, 56), color=PANEL_LIGHT, label_color=WHITE, font=24,
               extra=[comp("GhostSetting", label=f"{p}/PauseMenu/Box/Ghost/Text:Text")]),
    ], size=(700, 560), extra=[BANNER])
    fuel = panel("FuelPanel", [
        text("Title", "OUT OF FUEL", size=(600, 80), pos=(0, 120), font=50, color=BAD),
        button("Video", "REFILL (VIDEO)", [call(GC, "FuelRefilling")], pos=(-160, -20), size=(300, 80),
               color=GOOD, label_color=WHITE),
        button("Coins", "REFILL 500", [call(GC, "RefillOnCash")], pos=(160, -20), size=(300, 80),
               children=[shortfall(f"{p}/FuelPanel/Box/Coins", 500)]),
        button("Menu", "MENU", [call(GC, "mainMenu")], pos=(0, -140), size=(220, 70), color=PANEL_LIGHT,
               label_color=WHITE),
    ], size=(700, 420))
    repair = panel("RepairPanel", [
        text("Title", "WRECKED", size=(600, 80), pos=(0, 120), font=50, color=BAD),
        button("Video", "REPAIR (VIDEO)", [call(NITRO, "Repair")], pos=(-160, -20), size=(300, 80), color=GOOD,
               label_color=WHITE),
        button("Coins", "REPAIR 500", [call(NITRO, "RepairnigOnCash")], pos=(160, -20), size=(300, 80),
               children=[shortfall(f"{p}/RepairPanel/Box/Coins", 500)]),
        button("Menu", "MENU", [call(GC, "mainMenu")], pos=(0, -140), size=(220, 70), color=PANEL_LIGHT,
               label_color=WHITE),
    ], size=(700, 420))
    objective = obj("Objective", [rect((0.5, 0.5), (700, 300)), comp("Image", color=PANEL),
                                  comp("PanelControler", fILLER=f"{p}/Objective/Progress/Fill:Image",
                                       NOTHANKS=f"{p}/Objective/Ok"), comp("ObjectActions"),
                                  comp("LevelHold")], [
        text("Title", "OBJECTIVE", size=(600, 60), pos=(0, 100), font=36, color=ACCENT),
        text("Text", "", size=(620, 100), pos=(0, 20), font=28),
        image("Progress", PANEL_LIGHT, size=(600, 12), pos=(0, -50), raycast=False, children=[
            obj("Fill", [rect(size=(600, 12)), comp("Image", color=ACCENT, fillAmount=0.0, raycastTarget=False)])]),
        button("Ok", "GO!", [call(f"{p}/Objective:ObjectActions", "Hide")], pos=(0, -105), size=(200, 64),
               active=False),
    ], active=False)
    money = obj("MoneyMessage", [rect((0.5, 0.7), (620, 80)), comp("Image", color=BAD, raycastTarget=False)],
                [text("Text", "NOT ENOUGH COINS", size=(600, 70), font=34)], active=False)
    timer = obj("Timer", [rect((0.5, 1), (200, 64), (0, -52)), comp("Image", color=PANEL, raycastTarget=False)],
                [text("Text", "00:00", size=(200, 64), font=40, outline=OUTLINE)], active=False)
    banner_complete = text("CompleteBanner", "TARGET DOWN!", anchor=(0.5, 0.65), size=(700, 120), font=80,
                           color=ACCENT, active=False, outline=OUTLINE)
    for shown in (banner_complete, complete):  # the win's confetti rains over both
        shown["components"].append(comp("ShownWhileActive", objects=["FollowCamera/Confetti"]))
    banner_failed = text("FailedBanner", "OUT OF TIME", anchor=(0.5, 0.65), size=(700, 120), font=80, color=BAD,
                         active=False, outline=OUTLINE)
    loading = obj("Loading", [full(), comp("Image", color=INK), comp("LoadScene", loadingslider=f"{p}/Loading/Bar")], [
        text("Label", "LOADING...", size=(600, 80), pos=(0, 40), font=44, color=ACCENT),
        obj("Bar", [rect(size=(600, 24), pos=(0, -40)), comp("Image", color=ACCENT, fillAmount=0.0,
                                                              raycastTarget=False)]),
    ], active=False)
    record = {
        "levelCompleteText": f"{p}/CompleteBanner", "LevelComplete": f"{p}/LevelComplete",
        "levelFailedText": f"{p}/FailedBanner", "LevelFailed": f"{p}/LevelFailed",
        "levelCompleteReward": f"{p}/LevelComplete/Box/Reward/Amount",
        "gameCompleteRewardCoinsObj": f"{p}/LevelComplete/Box/Reward",
        "doubleRewardBtn": f"{p}/LevelComplete/Box/Double", "PauseMenu": f"{p}/PauseMenu",
        "LoadingScreen": f"{p}/Loading", "Timer": f"{p}/Timer", "Timer_txt": f"{p}/Timer/Text",
        "objectivePanel": f"{p}/Objective", "objectiveText": f"{p}/Objective/Text",
    }
    objs = [hud(squares), timer, objective, banner_complete, banner_failed, money, complete, failed, pause, fuel, repair,
            loading]
    return objs, record


def level_file(kind, index, content):
    """A level's whole content as a file of its own (content/levels/<kind>_NN.json), placed in the screen by
    name: an edit to one level rewrites that file only, and a replay names the version of the level it was
    driven on by the file's hash."""
    path = prefab(f"levels/{kind}_{index + 1:02d}.json", content)
    return instance(path, content["name"])


def screen():
    numbered = [numbered_level(i, d) for i, d in enumerate(levels.NUMBERED)]
    chase = [chase_level(i, d) for i, d in enumerate(levels.CHASE)]
    players = []
    for i, v in enumerate(vehicles.VEHICLES):
        # The first car is shown as configured: a free drive (mode 3) sets no level up and drives it
        # from here; the numbered and chase levels show the chosen car and destroy the others.
        car = vehicles.driveable(v, f"Car{i}", f"Vehicles/Car{i}", active=(i == 0))
        if i == 0:
            car["position"] = [0, 0.6, -20]
        car["components"].append(comp("TrailsEffects", NOS=f"Vehicles/Car{i}/Nos", TRAILS=f"Vehicles/Car{i}/Trails",
                                      Car=f"Vehicles/Car{i}/Body"))
        s = vehicles.shape(v["key"])
        car["children"] += effects.boost((s["length"], s["height"], s["width"]))
        players.append(car)
    # Each level's map covers its own roads (minimap.py draws the pictures to the same squares).
    whole = (MAP_CENTER, MAP_HALF)
    squares = {"numbered": [minimap.level_square(c, whole) for c, _ in numbered],
               "chase": [minimap.level_square(c, whole) for c, _ in chase]}
    ui, record = dialogues(squares)
    controller = obj("Controller", [comp(
        "GameController", MainMenu="MainMenu", players=[f"Vehicles/Car{i}" for i in range(len(players))],
        playableLevels=len(numbered), ParkourPlayableLevels=len(chase), levels=[r for _, r in numbered],
        ParkourLevels=[r for _, r in chase], Game_Elements=record, Environment="Environment",
        FuelPanel="Canvas/FuelPanel", RepairPanel="Canvas/RepairPanel", RespawnBtn=f"{HUD}/Respawn",
        SpeedoMeter=f"{HUD}/Speedo/Arc:Image", FuelFill=f"{HUD}/Fuel/Fill:Image",
        Confeties="Canvas/LevelComplete/Box/Confetti:UIParticle", MoneyText="Canvas/MoneyMessage",
        Glow=[f"Canvas/PauseMenu/Box/Control{i}/Glow" for i in range(3)],
        LevelCompleteEvent=[call(f"{HUD}/Sounds/Win:AudioSource", "play")],
        LevelFailedEvent=[call(f"{HUD}/Sounds/Fail:AudioSource", "play")])])
    camera = obj("FollowCamera", [comp("Camera", fieldOfView=48, depth=2, clearColor=SKY, fogColor="#BFD9EA",
                                       fogDistance=260.0),
                                  comp("VehicleCamera", distance=7.0, height=2.6,
                                       minFov=45.0, maxFov=48.0),
                                  comp("PostProcessEffect", kind="RadialBlur", strength=0.6, enabled=False)],
                 [effects.wind(), effects.confetti()], pos=(0, 4, -10))
    return {"screen": "Gameplay", "templates": traffic_car_templates(), "objects": [
        controller, camera, environment(),
        obj("Levels", [], [level_file("takedown", i, c) for i, (c, _) in enumerate(numbered)]),
        obj("ParkourLevels", [], [level_file("chase", i, c) for i, (c, _) in enumerate(chase)]),
        obj("Vehicles", [], players),
        obj("Canvas", [full()], [ui[0], back_on_track(), *ui[1:]]),
    ]}
