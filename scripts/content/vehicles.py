"""The vehicles: one list, in garage order, shared by the garage and the
gameplay screen (the gameplay screen's vehicle list repeats the garage's)."""
from lib import *
import effects
import glb

# Ten paints on sale per car: entry 0 is replaced by the car's factory paint in the panel, and none
# of the others is any car's factory paint (a paid paint that changed nothing would cheat the player).
PAINTS = ["#FFFFFF", "#8E1B24", "#F6993F", "#C9A227", "#1F7A4D", "#E3342F", "#1C3F8C", "#6574CD", "#F66D9B",
          "#F4F4EE", "#22292F"]
TYRE_COLOURS = ["#222222", "#B8860B", "#C0C0C0", "#E3342F"]
SPOILER_COLOURS = ["#111111", "#FFB400", "#FFFFFF", "#3490DC"]
DECAL_COLOURS = ["#FFFFFF", "#111111", "#FFB400", "#38C172"]

# id, name, factory paint, (speed, handling, acceleration) bars, unlock, price,
# body (length, height, width), cabin scale, top speed (km/h), engine force, fuel tank, burn rate
VEHICLES = [
    dict(id=10, name="Rookie", paint="#4DC0B5", stats=(45, 60, 50), unlock="free", price=0,
         body=(3.8, 0.7, 1.8), cabin=(2.0, 0.6, 1.6), top=120, force=1800, tank=100, burn=1.0),
    dict(id=11, name="Breeze", paint="#3490DC", stats=(55, 70, 60), unlock="coins", price=1500,
         body=(4.0, 0.65, 1.85), cabin=(1.9, 0.55, 1.6), top=135, force=2100, tank=110, burn=1.0),
    dict(id=12, name="Rex", paint="#38C172", stats=(60, 50, 75), unlock="coins", price=4000,
         body=(4.6, 0.9, 2.0), cabin=(1.6, 0.8, 1.8), top=140, force=2600, tank=140, burn=1.2),
    dict(id=13, name="Viper", paint="#FFED4A", stats=(85, 75, 80), unlock="coins", price=9000,
         body=(4.3, 0.55, 1.9), cabin=(1.5, 0.45, 1.5), top=170, force=3000, tank=110, burn=1.3),
    dict(id=14, name="Nova GT", paint="#9561E2", stats=(95, 85, 90), unlock="gems", price=50,
         body=(4.5, 0.5, 1.95), cabin=(1.6, 0.45, 1.6), top=185, force=3300, tank=120, burn=1.3),
    dict(id=15, name="Ghost", paint="#CCCCCC", stats=(75, 90, 70), unlock="video", price=0,
         body=(4.1, 0.6, 1.85), cabin=(1.8, 0.5, 1.6), top=160, force=2800, tank=120, burn=1.1),
]


# The model of each vehicle, in garage order. Until a generated model is there
# to measure, a vehicle keeps the wheels and body the levels were tuned with:
# the garage cars those of their table entry, the enemies the old target's.
MODEL_KEYS = ["hatchback", "pickup", "suv", "muscle", "sports", "police"]
ENEMY_TUNED = dict(length=4.6, width=2.0, height=1.9, radius=0.36,
                   wheels=[(-1.0, 0.4, 1.5), (1.0, 0.4, 1.5), (-1.0, 0.4, -1.5), (1.0, 0.4, -1.5)],
                   hull=dict(center=[0, 0.8, 0], size=[2.0, 1.2, 4.6]))
for _v, _key in zip(VEHICLES, MODEL_KEYS):
    _v["key"] = _key

WHEELS = ("Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR")
PARTS = "models/vehicles/parts.glb"
PART_TYRE_RADIUS = 0.5  # the tyre designs of parts.glb, scaled to each car's wheel


def to_engine(t):
    """A glTF translation in engine axes: the loader mirrors X."""
    return (-t[0], t[1], t[2])


def tuned(key):
    """The measurements the levels were tuned with, for a vehicle whose model is not there yet."""
    for v in VEHICLES:
        if v["key"] == key:
            L, H, W = v["body"]
            return dict(length=L, width=W, height=round(0.35 + H + v["cabin"][1], 3), radius=0.36,
                        wheels=[(-W / 2, 0.35, L * 0.32), (W / 2, 0.35, L * 0.32), (-W / 2, 0.35, -L * 0.32),
                                (W / 2, 0.35, -L * 0.32)],
                        hull=dict(center=[0, round(0.35 + H / 2, 3), 0], size=[W, round(H + 0.3, 3), L]))
    return dict(ENEMY_TUNED)


def shape(key):
    """The vehicle's measurements: length, width, height, wheel radius, the four
    wheel centres (FL, FR, RL, RR), the chassis box (hull) and the spoiler and
    decal mounts, all in engine axes; read from the model when it exists."""
    s = tuned(key)
    L, H = s["length"], s["height"]
    s["spoiler"] = (0.0, round(H * 0.72, 3), round(-L * 0.44, 3))
    s["decal"] = (0.0, round(H * 0.68, 3), round(L * 0.22, 3))
    info = glb.read(model_path(key))
    if not (info and all(w in info for w in WHEELS)):
        return s
    rnd = lambda p: tuple(round(c, 3) for c in p)
    s["wheels"] = [rnd(to_engine(info[w]["t"])) for w in WHEELS]
    lo, hi = info[WHEELS[0]]["min"], info[WHEELS[0]]["max"]
    if lo and hi:
        s["radius"] = round((hi[1] - lo[1]) / 2, 3)
    body = info.get("Body")
    if body and body["min"] and body["max"]:
        s["width"] = round(body["max"][0] - body["min"][0], 3)
        s["height"] = round(body["max"][1], 3)
        s["length"] = round(body["max"][2] - body["min"][2], 3)
    if "Spoiler_Mount" in info:
        s["spoiler"] = rnd(to_engine(info["Spoiler_Mount"]["world"]))
    if "Decal_Mount" in info:
        s["decal"] = rnd(to_engine(info["Decal_Mount"]["world"]))
    # The chassis box: from just under the wheel centres to the waist, clear of
    # the ground so the wheels' rays hold the car up; the cabin is left out, as a
    # roof that caught walls would tip the car.
    bottom = min(w[1] for w in s["wheels"]) * 0.6
    top = s["height"] * 0.75
    s["hull"] = dict(center=[0, round((bottom + top) / 2, 3), 0],
                     size=[round(s["width"] * 0.95, 3), round(top - bottom, 3), round(s["length"] * 0.96, 3)])
    return s


def material(v):
    return f"paint_{v['id']}"


def model_path(key):
    return f"models/vehicles/{key}.glb"


def part(kind, k):
    """The prefab of design k of a customisation part (Tyre, Spoiler, Decal): its node of parts.glb."""
    node = f"{kind}{k}"
    return prefab(f"prefabs/parts/{node}.json", obj(node, [
        comp("ModelRenderer", model=PARTS, node=node, castShadows=False if kind == "Decal" else None)]))


def model(v, name, root_path):
    """The visible vehicle with its customisation parts. root_path is this object's path in its screen."""
    s = shape(v["key"])
    k_scale = round(s["radius"] / PART_TYRE_RADIUS, 3)
    wheels = []
    tyres = []
    for i, (x, y, z) in enumerate(s["wheels"]):
        # The right-hand wheels turn the tyre round so its rim faces out.
        designs = [instance(part("Tyre", k), f"Tyre{k}", active=(k == 0), rot=(0, 180, 0) if x > 0 else None,
                            scale=(k_scale,) * 3) for k in range(4)]
        wheels.append(obj(f"Wheel{i}", [], designs, pos=(x, y, z)))
        tyres.append({"name": f"Wheel{i}", "Models": [f"{root_path}/Body/Wheel{i}/Tyre{k}" for k in range(4)]})
    # A wing a little narrower than the car; a decal over the middle third of its width.
    wing = round(s["width"] * 0.85 / 1.6, 3)
    spoilers = [instance(part("Spoiler", k), f"Spoiler{k}", active=False, pos=s["spoiler"], scale=(wing, 1, 1))
                for k in range(4)]
    decal = (round(s["width"] * 0.55, 3), 1, round(s["length"] * 0.3, 3))
    decals = [instance(part("Decal", k), f"Decal{k}", active=False, pos=s["decal"], scale=decal) for k in range(4)]
    body = obj("Body", [comp("ModelRenderer", model=model_path(v["key"]), node="Body", material=material(v),
                             bodyColor=v["paint"])], [
        *wheels,
        obj("Spoilers", [], spoilers),
        obj("Decals", [], decals),
    ])
    # One body for the garage, the menu's show car and the gameplay screen alike.
    body = instance(prefab(f"prefabs/vehicles/{v['key']}.json", body), "Body")
    custom = comp("PlayerCustomization", playerID=v["id"], defaultColor=v["paint"], paints=PAINTS,
                  paintMaterial=material(v), tyres=tyres,
                  spoilers=[f"{root_path}/Body/Spoilers/Spoiler{k}" for k in range(4)],
                  decals=[f"{root_path}/Body/Decals/Decal{k}" for k in range(4)])
    return name, body, custom


def garage_model(v, name, root_path, active):
    name, body, custom = model(v, name, root_path)
    return obj(name, [custom], [body], active=active)


# The share of loose ground's rolling drag the garage cars feel: enough that
# the park is slower than the road, not so much that cutting across it to the
# enemy (as the autoplay and new players do) loses a timed takedown.
OFF_ROAD_DRAG = 0.6


def driveable(v, name, root_path, active=False, tag="Player"):
    """The vehicle the player drives: the same model with physics and the vehicle controller."""
    name, body, custom = model(v, name, root_path)
    s = shape(v["key"])
    return effects.with_effects(obj(name, [
        comp("RigidBody", mass=1200.0, drag=0.05, angularDrag=0.5),
        comp("BoxCollider", **s["hull"]),
        # Speeds are metres per second: the table's top speed is in km/h.
        comp("VehicleController", offRoadDrag=OFF_ROAD_DRAG, maxSpeed=round(v["top"] / 3.6, 2), acceleration=round(6 + (v["force"] - 1800) / 500, 2),
             fuelCapacity=float(v["tank"]), fuel=float(v["tank"]), fuelPerSecond=round(0.4 * v["burn"], 3),
             consumeFuel=True, wheels=[f"{root_path}/Body/Wheel{i}" for i in range(4)], wheelRadius=s["radius"]),
        comp("VehicleAudio", body=f"{root_path}/Body"),
        custom,
    ], [body], active=active, tag=tag), root_path, (s["length"], s["height"], s["width"]))


# The target's look: a red no garage car leaves the factory in, with a yellow
# stripe round its flanks and tail, so from the chase camera it is never the
# player's car.
ENEMY_RED = "#D6181E"
ENEMY_STRIPE = "#FFD200"


def livery(s):
    """The stripe down both flanks and across the tail of an enemy body of shape s, at its waist."""
    hull = s["hull"]
    y = round(hull["center"][1] + hull["size"][1] * 0.12, 3)
    x = round(hull["size"][0] / 2 + 0.02, 3)
    size = (0.03, round(hull["size"][1] * 0.16, 3), round(hull["size"][2] * 0.78, 3))
    sides = [obj(f"Stripe{side}", [comp("MeshRenderer", mesh="Box", color=ENEMY_STRIPE)], pos=(x * k, y, 0),
                 scale=size) for side, k in (("R", 1), ("L", -1))]
    # And across the tail, which is what the chase camera sees.
    tail = obj("StripeTail", [comp("MeshRenderer", mesh="Box", color=ENEMY_STRIPE)],
               pos=(0, y, round(hull["center"][2] - hull["size"][2] / 2 - 0.02, 3)),
               scale=(round(hull["size"][0] * 0.86, 3), size[1], 0.03))
    return [*sides, tail]


def enemy_body(key):
    """The enemy's visible body with its own wheels, painted the enemy red with its
    livery; and its shape."""
    s = shape(key)
    wheels = [obj(f"Wheel{i}", [comp("ModelRenderer", model=model_path(key), node=WHEELS[i])], pos=w)
              for i, w in enumerate(s["wheels"])]
    body = obj("Body", [comp("ModelRenderer", model=model_path(key), node="Body", bodyColor=ENEMY_RED)],
               [*wheels, *livery(s)])
    return instance(prefab(f"prefabs/vehicles/{key}.json", body), "Body"), s


assert not {v["paint"].upper() for v in VEHICLES} & {p.upper() for p in PAINTS[1:]}, "a paint on sale is a factory paint"
