"""The world-space effects of the driven vehicles: tyre smoke, dust, exhaust,
sparks and the body lean (the VehicleEffects component and its emitters), the
nitro flame and trail, the boost wind and the win confetti. Emitters point
along their object's forward axis."""
from lib import *


def particles(**fields):
    return comp("ParticleEffect", **fields)


def emitter(kind, o):
    """The prefab of a kind of emitter (content/prefabs/effects/<kind>.json)."""
    return prefab(f"prefabs/effects/{kind}.json", o)


# Thick white tyre smoke that billows up and hangs behind a sliding car.
SMOKE = emitter("smoke", obj("Smoke", [particles(
    color="#EDEDEDA0", endColor="#D5D8DC00", rate=36.0, lifetime=1.5, size=0.8, sizeGrowth=3.2, speed=1.8,
    spread=55.0, gravity=-0.7, drag=1.6, sprite="Smoke", maxParticles=110, playOnEnable=False)], rot=(-30, 180, 0)))
DUST = emitter("dust", obj("Dust", [particles(
    color="#A88C62C0", endColor="#C2AC8400", rate=34.0, lifetime=1.3, size=0.8, sizeGrowth=3.0, speed=2.6,
    spread=45.0, gravity=0.5, drag=1.3, sprite="Smoke", maxParticles=90, playOnEnable=False)], rot=(-25, 180, 0)))
EXHAUST = emitter("exhaust", obj("Exhaust", [particles(
    color="#9A9EA450", endColor="#B4B8BE00", rate=12.0, lifetime=0.55, size=0.16, sizeGrowth=3.5, speed=2.0,
    spread=14.0, gravity=-0.6, drag=2.5, sprite="Smoke", inheritVelocity=0.6, maxParticles=30)], rot=(0, 180, 0)))
# A fountain up out of the hit, so it shows over the car from the chase camera.
SPARKS = emitter("sparks", obj("Sparks", [particles(
    color="#FF9A30E0", endColor="#FF300000", rate=0.0, burst=70, lifetime=0.8, size=0.1, speed=9.0, spread=75.0,
    gravity=9.8, drag=0.8, additive=True, sprite="Spark", stretch=0.12, maxParticles=160, playOnEnable=False)],
    rot=(-90, 0, 0)))
# The nitro's jet that rides with the car: an orange tongue around a hot blue-white core.
NOS = emitter("nos", obj("Nos", [particles(
    color="#FF7A28B0", endColor="#FF200000", rate=120.0, lifetime=0.2, size=0.75, sizeGrowth=0.3, speed=11.0,
    spread=6.0, additive=True, localSpace=True, stretch=0.07, maxParticles=40)], [
    obj("Core", [particles(color="#CFE8FFC0", endColor="#3A6BFF30", rate=80.0, lifetime=0.11, size=0.4,
                           sizeGrowth=0.4, speed=9.0, spread=2.0, additive=True, localSpace=True, stretch=0.06,
                           maxParticles=20)]),
], rot=(0, 180, 0), active=False))
# Embers shed behind the boosting car, from a box as wide as half the car (set per car).
TRAILS = emitter("trails", obj("Trails", [particles(
    color="#FFC060FF", endColor="#FF301000", rate=60.0, lifetime=0.4, size=0.07, speed=5.0, spread=25.0,
    gravity=3.0, additive=True, inheritVelocity=0.85, sprite="Spark", shape="Box", maxParticles=40)],
    rot=(0, 180, 0), active=False))


def smoke(name, pos):
    return instance(SMOKE, name, pos=pos)


def dust(name, pos):
    return instance(DUST, name, pos=pos)


def emitters(body):
    """The "Effects" object holding a driven vehicle's emitters; body is (length, height, width)."""
    L, H, W = body
    rear = -L * 0.32
    return obj("Effects", [], [
        smoke("SmokeL", (-W / 2, 0.2, rear)), smoke("SmokeR", (W / 2, 0.2, rear)),
        dust("DustL", (-W / 2, 0.15, rear)), dust("DustR", (W / 2, 0.15, rear)),
        instance(EXHAUST, "Exhaust", pos=(W * 0.28, 0.32, -L / 2 - 0.05)),
        instance(SPARKS, "Sparks"),
    ])


def effects_component(root_path):
    """The VehicleEffects of the vehicle at root_path, wired to the emitters of emitters()."""
    fx = f"{root_path}/Effects"
    return comp("VehicleEffects", smoke=[f"{fx}/SmokeL:ParticleEffect", f"{fx}/SmokeR:ParticleEffect"],
                dust=[f"{fx}/DustL:ParticleEffect", f"{fx}/DustR:ParticleEffect"],
                exhaust=f"{fx}/Exhaust:ParticleEffect", sparks=f"{fx}/Sparks:ParticleEffect", body=f"{root_path}/Body")


def with_effects(car, root_path, body):
    """Adds VehicleEffects and its emitters to a driven vehicle object; body is (length, height, width)."""
    car["components"].append(effects_component(root_path))
    car.setdefault("children", []).append(emitters(body))
    return car


def boost(body):
    """The objects the nitro shows while a boost runs: "Nos", the flame at the tail, and "Trails", its glow."""
    L, H, W = body
    flame = instance(NOS, "Nos", pos=(0, 0.45, -L / 2 - 0.1))
    trail = instance(TRAILS, "Trails", [particles(shapeSize=[W * 0.5, 0.2, 0.2])], pos=(0, 0.45, -L / 2 - 0.2))
    return [flame, trail]


def wind():
    """Streaks rushing past the camera while boosting (a child of the follow camera)."""
    return obj("Wind", [particles(color="#FFFFFF60", endColor="#FFFFFF00", rate=90.0, lifetime=0.25, size=0.06,
                                  speed=15.0, spread=0.0, additive=True, stretch=0.1, shape="Box",
                                  shapeSize=[22.0, 12.0, 10.0], maxParticles=40)],
               pos=(0, 0, 30), rot=(0, 180, 0), active=False)


CONFETTI = ["#FFB400", "#38C172", "#3490DC", "#E3342F", "#F66D9B"]


def confetti():
    """Paper flakes that rain over the view when a level is won (a child of the follow camera); shown by
    ShownWhileActive on the win banner and the level-complete panel. They fall on real time: the panel may
    pause the game."""
    return obj("Confetti", [], [
        obj(f"Flakes{i}", [particles(color=c + "FF", endColor=c + "E0", rate=14.0, burst=34, lifetime=3.6,
                                     size=0.2, speed=4.5, spread=45.0, gravity=2.2, drag=1.4, sprite="Flake",
                                     shape="Box", shapeSize=[16.0, 0.5, 4.0], maxParticles=120, unscaledTime=True)],
            rot=(-70, 0, 0))
        for i, c in enumerate(CONFETTI)
    ], pos=(0, 1.0, 10), active=False)
