"""The vehicles: one list, in garage order, shared by the garage and the
gameplay screen (the gameplay screen's vehicle list repeats the garage's)."""
from lib import *

# Ten paints per car: entry 0 is replaced by the car's factory paint in the panel.
PAINTS = ["#FFFFFF", "#E3342F", "#F6993F", "#FFED4A", "#38C172", "#4DC0B5", "#3490DC", "#6574CD", "#9561E2",
          "#F66D9B", "#22292F"]
TYRE_COLOURS = ["#222222", "#B8860B", "#C0C0C0", "#E3342F"]
SPOILER_COLOURS = ["#111111", "#FFB400", "#FFFFFF", "#3490DC"]
DECAL_COLOURS = ["#FFFFFF", "#111111", "#FFB400", "#38C172"]

# id, name, factory paint, (speed, handling, acceleration) bars, unlock, price,
# body (length, height, width), cabin scale, top speed (km/h), engine force, fuel tank, burn rate
VEHICLES = [
    dict(id=10, name="Rookie", paint="#E3342F", stats=(45, 60, 50), unlock="free", price=0,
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


def material(v):
    return f"paint_{v['id']}"


def model(v, name, root_path):
    """The visible vehicle with its customisation parts. root_path is this object's path in its screen."""
    L, H, W = v["body"]
    cl, ch, cw = v["cabin"]
    wheels = []
    tyres = []
    for i, (x, z) in enumerate(((-W / 2, L * 0.32), (W / 2, L * 0.32), (-W / 2, -L * 0.32), (W / 2, -L * 0.32))):
        designs = [obj(f"Tyre{k}", [mesh("Wheel", TYRE_COLOURS[k])], active=(k == 0), scale=(0.35, 0.7, 0.7))
                   for k in range(4)]
        wheels.append(obj(f"Wheel{i}", [], designs, pos=(x, 0.35, z)))
        tyres.append({"name": f"Wheel{i}", "Models": [f"{root_path}/Body/Wheel{i}/Tyre{k}" for k in range(4)]})
    spoilers = [obj(f"Spoiler{k}", [mesh("Box", SPOILER_COLOURS[k])], active=False, pos=(0, H + 0.45, -L * 0.45),
                    scale=(W * (0.8 + 0.05 * k), 0.08, 0.35 + 0.05 * k)) for k in range(4)]
    decals = [obj(f"Decal{k}", [mesh("Box", DECAL_COLOURS[k])], active=False, pos=(0, H + 0.36 + 0.01 * k, 0.2 * k),
                  scale=(0.35 + 0.1 * k, 0.02, L * 0.8)) for k in range(4)]
    body = obj("Body", [], [
        obj("Chassis", [mesh("Box", v["paint"], material=material(v))], pos=(0, 0.35 + H / 2, 0), scale=(W, H, L)),
        obj("Cabin", [mesh("Box", "#1C2333")], pos=(0, 0.35 + H + ch / 2, -0.2), scale=(cw, ch, cl)),
        obj("Lights", [mesh("Box", "#FFF6C8")], pos=(0, 0.35 + H * 0.6, L / 2), scale=(W * 0.8, 0.12, 0.05)),
        *wheels,
        obj("Spoilers", [], spoilers),
        obj("Decals", [], decals),
    ])
    custom = comp("PlayerCustomization", playerID=v["id"], defaultColor=v["paint"], tyres=tyres,
                  spoilers=[f"{root_path}/Body/Spoilers/Spoiler{k}" for k in range(4)],
                  decals=[f"{root_path}/Body/Decals/Decal{k}" for k in range(4)])
    return name, body, custom


def garage_model(v, name, root_path, active):
    name, body, custom = model(v, name, root_path)
    return obj(name, [custom], [body], active=active)


def driveable(v, name, root_path, active=False, tag="Player"):
    """The vehicle the player drives: the same model with physics and the vehicle controller."""
    name, body, custom = model(v, name, root_path)
    L, H, W = v["body"]
    return obj(name, [
        comp("RigidBody", mass=1200.0, drag=0.05, angularDrag=0.5),
        comp("BoxCollider", center=[0, 0.35 + H / 2, 0], size=[W, H + 0.3, L]),
        # Speeds are metres per second: the table's top speed is in km/h.
        comp("VehicleController", maxSpeed=round(v["top"] / 3.6, 2), acceleration=round(6 + (v["force"] - 1800) / 500, 2),
             fuelCapacity=float(v["tank"]), fuel=float(v["tank"]), fuelPerSecond=round(0.4 * v["burn"], 3),
             consumeFuel=True, wheels=[f"{root_path}/Body/Wheel{i}" for i in range(4)]),
        comp("VehicleAudio", body=f"{root_path}/Body"),
        custom,
    ], [body], active=active, tag=tag)
