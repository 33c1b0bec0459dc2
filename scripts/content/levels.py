"""The levels. Numbered levels (mode 1): an enemy on a circuit, worn down by
staying in contact. Chase levels (mode 2): a route with ramps and respawn
points to a finish with doors, a helicopter and a camera switch.

Difficulty rises through the list: faster, more evasive enemies, tighter
limits, more obstacles. Rewards rise from about 100 coins to about 1000."""
import math
from dataclasses import dataclass
from typing import Optional


@dataclass(frozen=True)
class Evasion:
    """How the enemy runs from a player on its tail."""
    range: float    # m: the player counts as on its tail within this distance
    boost: float    # a spurt aims for the cruising speed times 1 + this
    seconds: float  # how long a spurt lasts
    rest: float     # s after a spurt before the next one


@dataclass(frozen=True)
class Weave:
    """The enemy's swing either side of its line while pursued."""
    amplitude: float  # m
    period: float     # s for one full left-right swing


@dataclass(frozen=True)
class Takedown:
    """A numbered level: an enemy on a circuit, worn down by staying in contact."""
    objective: str               # shown before the level starts
    enemy_speed: float           # km/h: the enemy's cruising speed, a little under the first car's 120
    enemy_top: float             # km/h: the enemy car's top speed, which only its spurts reach
    circuit: tuple               # (x, z) m: the circuit's half-widths
    traffic_lights: int          # traffic lights by the road; every hit costs health
    time_limit: Optional[int]    # s, or None for no clock
    reward: int                  # coins for winning
    corner_slowdown: float       # the share of its speed the enemy takes off for a right-angle corner
    evasion: Evasion
    weave: Optional[Weave] = None
    start: float = 1.9           # how far out the player starts, in circuit radii
    enemy_accel: float = 12.0    # m/s2 (the first car has 6), so a spurt opens a gap at once
    enemy: str = "enemy_pickup"  # the target's model: enemy_pickup or enemy_truck
    setting: str = "suburb"      # what stands round the circuit: suburb, city or yard (gameplay.SETTINGS)


# Tuned with the autoplay bot (scripts/content/tune.py): a level takes it from
# about 45 s to about 2 min, and a timed limit leaves it 20-30 % in hand. Up the
# list the enemy cruises and spurts faster, brakes less for corners, notices the
# player from further away and spurts for longer; from level 5 it weaves, and
# there are more lights by the road. From level 7 the target is the tow truck:
# longer and heavier than the pickup, it spurts less sharply.
TRUCK = dict(enemy="enemy_truck", enemy_accel=8.0)
NUMBERED = [
    Takedown(objective="Catch the red pickup and stay on its bumper until it gives up.",
             enemy_speed=100, enemy_top=125, circuit=(88, 62), traffic_lights=0, time_limit=None, reward=100,
             corner_slowdown=0.30, evasion=Evasion(range=30, boost=0.5, seconds=3, rest=3)),
    Takedown(objective="Same trick, quicker target. Keep the pressure on.",
             enemy_speed=102, enemy_top=125, circuit=(85, 60), traffic_lights=2, time_limit=None, reward=180,
             corner_slowdown=0.29, evasion=Evasion(range=30, boost=0.5, seconds=3, rest=3)),
    Takedown(objective="Take it down before the clock runs out.",
             enemy_speed=105, enemy_top=126, circuit=(85, 60), traffic_lights=3, time_limit=70, reward=260,
             corner_slowdown=0.27, evasion=Evasion(range=32, boost=0.5, seconds=3, rest=3), start=2.0),
    Takedown(objective="Watch the traffic lights: every hit costs you.",
             enemy_speed=106, enemy_top=128, circuit=(88, 60), traffic_lights=5, time_limit=None, reward=340,
             corner_slowdown=0.26, evasion=Evasion(range=33, boost=0.5, seconds=3.5, rest=3), setting="city"),
    Takedown(objective="A faster target on a wider loop.",
             enemy_speed=107, enemy_top=130, circuit=(95, 60), traffic_lights=5, time_limit=85, reward=420,
             corner_slowdown=0.25, evasion=Evasion(range=34, boost=0.5, seconds=4, rest=3),
             weave=Weave(amplitude=1.5, period=4), start=1.7, setting="city"),
    Takedown(objective="It weaves. Stay with it.",
             enemy_speed=108, enemy_top=131, circuit=(85, 62), traffic_lights=6, time_limit=None, reward=520,
             corner_slowdown=0.24, evasion=Evasion(range=35, boost=0.5, seconds=4, rest=3),
             weave=Weave(amplitude=3.5, period=3.5), start=2.0, setting="city"),
    Takedown(objective="Tight corners, short clock.",
             enemy_speed=109, enemy_top=132, circuit=(72, 52), traffic_lights=7, time_limit=70, reward=620,
             corner_slowdown=0.22, evasion=Evasion(range=36, boost=0.5, seconds=4, rest=2.5),
             weave=Weave(amplitude=2.5, period=3.5), start=2.1,
             setting="yard", **TRUCK),
    Takedown(objective="The quickest target yet.",
             enemy_speed=111, enemy_top=134, circuit=(90, 62), traffic_lights=7, time_limit=None, reward=740,
             corner_slowdown=0.21, evasion=Evasion(range=38, boost=0.5, seconds=4, rest=3),
             weave=Weave(amplitude=2, period=4), setting="yard", **TRUCK),
    Takedown(objective="A crowded yard and little time.",
             enemy_speed=112, enemy_top=135, circuit=(90, 62), traffic_lights=9, time_limit=125, reward=860,
             corner_slowdown=0.20, evasion=Evasion(range=38, boost=0.5, seconds=4, rest=3),
             weave=Weave(amplitude=2, period=4), start=1.9, setting="yard",
             **TRUCK),
    Takedown(objective="The final takedown. Everything you have.",
             enemy_speed=113, enemy_top=137, circuit=(90, 62), traffic_lights=10, time_limit=115, reward=1000,
             corner_slowdown=0.20, evasion=Evasion(range=38, boost=0.5, seconds=4, rest=3),
             weave=Weave(amplitude=2, period=4), start=1.85, setting="yard",
             **TRUCK),
]


def course(*legs, start=(0, 0), heading=0):
    """Route control points from legs of (turn in degrees, positive to the right;
    length in metres), driven from `start` facing `heading` (0: +z)."""
    x, z = start
    points = [(x, z)]
    for turn, length in legs:
        heading += turn
        x += length * math.sin(math.radians(heading))
        z += length * math.cos(math.radians(heading))
        points.append((round(x, 1), round(z, 1)))
    return points


@dataclass(frozen=True)
class Chase:
    """A chase level: a route with ramps and respawn gates to the helipad at its end,
    where the hangar doors open, the helicopter lifts off and the camera watches it go.
    Respawn gates come every RESPAWN_EVERY metres of road (gameplay.py)."""
    objective: str              # shown before the level starts
    route: list                 # control points (x, z) from the start to the finish, in metres
    ramps: list                 # the legs with a jump 45 % along, by the index of the point they start from
    time_limit: Optional[int]   # s, or None for no clock
    reward: int                 # coins for finishing
    setting: str = "suburb"     # what stands along the route: suburb, city or yard (gameplay.SETTINGS)


def snake(lanes, gap, start, jumps, rounded=False):
    """A serpentine route with its ramps given by lane: the route and ramps fields of a Chase."""
    route, lane_legs = serpentine(lanes, gap, start, rounded=rounded)
    return dict(route=route, ramps=[lane_legs[i] for i in jumps])


def serpentine(lanes, gap, start, heading=0, rounded=False):
    """A route of long lanes side by side, each joined to the next by a turn to
    alternate sides `gap` metres across: two right angles, or when rounded three
    bends. Keeps a long route inside the yard. Gives the points and the index of
    each lane's leg."""
    legs, side, starts = [(0, lanes[0])], 1, [0]
    for lane in lanes[1:]:
        if rounded:
            legs += [(45 * side, gap * 0.6), (90 * side, gap * 0.6), (45 * side, lane)]
        else:
            legs += [(90 * side, gap), (90 * side, lane)]
        starts.append(len(legs) - 1)
        side = -side
    return course(*legs, start=start, heading=heading), starts


# About 20-30 s of the first car's driving between respawn points.
RESPAWN_EVERY = 600

# The autoplay bot drives these at 25-30 m/s: from about 50 s for the first
# to about 2 min for the last, with a timed limit a quarter above its time.
CHASE = [
    Chase(objective="Follow the route to the helipad.",
          **snake([320, 300, 320], 120, (-120, -160), jumps=[0, 2], rounded=True),
          time_limit=None, reward=150),
    Chase(objective="A longer route with a jump. Find the helipad.",
          **snake([330, 300, 330, 300], 90, (-150, -165), jumps=[0, 1, 3]),
          time_limit=None, reward=250, setting="yard"),
    Chase(objective="Beat the clock to the helipad.",
          **snake([330, 320, 330, 320, 300], 80, (-170, -165), jumps=[0, 2, 3], rounded=True),
          time_limit=130, reward=350, setting="city"),
    Chase(objective="Two jumps, many turns.",
          **snake([320, 300, 300, 300, 300, 300, 300], 60, (-180, -160), jumps=[0, 3, 5]),
          time_limit=None, reward=450, setting="yard"),
    Chase(objective="The long way round, against the clock.",
          **snake([330] * 6, 50, (-185, -165), jumps=[0, 1, 2, 4, 5], rounded=True),
          time_limit=155, reward=600, setting="city"),
]


def circuit(radius, points=12):
    rx, rz = radius
    return [(rx * math.cos(2 * math.pi * i / points), rz * math.sin(2 * math.pi * i / points)) for i in range(points)]


SPOT_IN, SPOT_OUT = 0.78, 1.3


def obstacle_spots(radius, count):
    rx, rz = radius
    spots = []
    for i in range(count):
        a = 2 * math.pi * (i + 0.5) / max(count, 1)
        # Alternate inside and outside the road, clear of the enemy's line: a car
        # cutting a corner or running wide hits a light, not one on the target's bumper.
        f = SPOT_IN if i % 2 == 0 else SPOT_OUT
        spots.append((rx * f * math.cos(a), rz * f * math.sin(a)))
    return spots
