"""The world-space effects of the driven vehicles: tyre smoke, dust, exhaust,
sparks and the body lean (the VehicleEffects component and its emitters), the
nitro flame and trail, the boost wind and the win confetti. Emitters point
along their object's forward axis."""
from lib import *


def particles(**fields):
    return comp("ParticleEffect", **fields)


def smoke(name, pos):
    # Thick white tyre smoke that billows up and hangs behind a sliding car.
    return obj(name, [particles(color="#EDEDEDB8", endColor="#D5D8DC00", rate=42.0, lifetime=1.7, size=0.9,
                                sizeGrowth=3.6, speed=1.8, spread=55.0, gravity=-0.7, drag=1.6, sprite="Smoke",
                                maxParticles=110, playOnEnable=False)],
               pos=pos, rot=(-30, 180, 0))


def dust(name, pos):
    return obj(name, [particles(color="#A88C62C0", endColor="#C2AC8400", rate=34.0, lifetime=1.3, size=0.8,
                                sizeGrowth=3.0, speed=2.6, spread=45.0, gravity=0.5, drag=1.3, sprite="Smoke",
                                maxParticles=90, playOnEnable=False)],
               pos=pos, rot=(-25, 180, 0))


def with_effects(car, root_path, body):
    """Adds VehicleEffects and its emitters to a driven vehicle object; body is (length, height, width)."""
    L, H, W = body
    fx = f"{root_path}/Effects"
    rear = -L * 0.32
    emitters = obj("Effects", [], [
        smoke("SmokeL", (-W / 2, 0.2, rear)), smoke("SmokeR", (W / 2, 0.2, rear)),
        dust("DustL", (-W / 2, 0.15, rear)), dust("DustR", (W / 2, 0.15, rear)),
        obj("Exhaust", [particles(color="#4A4D5280", endColor="#8A8E9400", rate=16.0, lifetime=0.9, size=0.2,
                                  sizeGrowth=4.0, speed=2.2, spread=14.0, gravity=-0.6, drag=2.2, sprite="Smoke",
                                  maxParticles=40)],
            pos=(W * 0.28, 0.32, -L / 2 - 0.05), rot=(0, 180, 0)),
        obj("Sparks", [particles(color="#FFD070FF", endColor="#FF3A0000", rate=0.0, burst=46, lifetime=0.55,
                                 size=0.09, speed=8.0, spread=180.0, gravity=9.8, drag=0.9, additive=True,
                                 sprite="Spark", stretch=0.05, maxParticles=120, playOnEnable=False)]),
    ])
    car["components"].append(comp(
        "VehicleEffects", smoke=[f"{fx}/SmokeL:ParticleEffect", f"{fx}/SmokeR:ParticleEffect"],
        dust=[f"{fx}/DustL:ParticleEffect", f"{fx}/DustR:ParticleEffect"], exhaust=f"{fx}/Exhaust:ParticleEffect",
        sparks=f"{fx}/Sparks:ParticleEffect", body=f"{root_path}/Body"))
    car.setdefault("children", []).append(emitters)
    return car


def boost(body):
    """The objects the nitro shows while a boost runs: "Nos", the flame at the tail, and "Trails", its glow."""
    L, H, W = body
    flame = obj("Nos", [particles(color="#FFF4C8FF", endColor="#FF4A1000", rate=240.0, lifetime=0.17, size=0.46,
                                  sizeGrowth=0.35, speed=10.0, spread=5.0, additive=True, maxParticles=80)], [
        obj("Core", [particles(color="#B8E4FFFF", endColor="#2F6BFF00", rate=180.0, lifetime=0.09, size=0.3,
                               sizeGrowth=0.5, speed=8.0, spread=3.0, additive=True, maxParticles=40)]),
    ], pos=(0, 0.45, -L / 2 - 0.1), rot=(0, 180, 0), active=False)
    trail = obj("Trails", [particles(color="#59C3FF70", endColor="#2A4CFF00", rate=90.0, lifetime=0.45, size=0.55,
                                     sizeGrowth=0.3, additive=True, shape="Box", shapeSize=[W * 0.8, 0.25, 0.3],
                                     maxParticles=60)],
                pos=(0, 0.5, -L / 2), active=False)
    return [flame, trail]


def wind():
    """Streaks rushing past the camera while boosting (a child of the follow camera)."""
    return obj("Wind", [particles(color="#FFFFFF50", endColor="#FFFFFF00", rate=70.0, lifetime=0.35, size=0.05,
                                  speed=45.0, spread=0.0, additive=True, stretch=0.025, shape="Box",
                                  shapeSize=[16.0, 9.0, 2.0], maxParticles=40)],
               pos=(0, 0, 14), rot=(0, 180, 0), active=False)


CONFETTI = ["#FFB400", "#38C172", "#3490DC", "#E3342F", "#F66D9B"]


def confetti():
    """Paper flakes that rain over the view when a level is won (a child of the follow camera); shown by
    ShownWhileActive on the win banner and the level-complete panel. They fall on real time: the panel may
    pause the game."""
    return obj("Confetti", [], [
        obj(f"Flakes{i}", [particles(color=c + "FF", endColor=c + "E0", rate=14.0, burst=34, lifetime=3.6,
                                     size=0.16, speed=3.0, spread=50.0, gravity=2.2, drag=1.4, sprite="Flake",
                                     shape="Box", shapeSize=[14.0, 0.5, 5.0], maxParticles=120, unscaledTime=True)],
            rot=(-90, 0, 0))
        for i, c in enumerate(CONFETTI)
    ], pos=(0, 4.5, 8), active=False)
