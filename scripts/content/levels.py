"""The levels. Numbered levels (mode 1): an enemy on a circuit, worn down by
staying in contact. Chase levels (mode 2): a route with ramps and respawn
points to a finish with doors, a helicopter and a camera switch.

Difficulty rises through the list: faster, more evasive enemies, tighter
limits, more obstacles. Rewards rise from about 100 coins to about 1000."""
import math


def takedown(objective, speed, top, radius, obstacles, limit, reward, corner, evade, weave=None, start=1.9,
             accel=12.0):
    """A numbered level.

    speed: the enemy's cruising speed (km/h), a little under the first car's 120.
    top: the enemy car's top speed (km/h), which only its spurts reach.
    radius: the circuit's half-widths x/z (m). obstacles: traffic lights by the road.
    limit: (min, s) or None. corner: the share of its speed the enemy takes off
    for a right-angle corner. evade: (range m, boost share, spurt s, rest s) for
    when the player is on its tail; weave: (amplitude m, period s) while pursued.
    start: how far out the player starts, in circuit radii. accel: the enemy's
    acceleration (m/s2; the first car has 6), so a spurt opens a gap at once."""
    return dict(objective=objective, speed=speed, top=top, radius=radius, obstacles=obstacles, limit=limit,
                reward=reward, corner=corner, evade=evade, weave=weave, start=start, accel=accel)


# Tuned with the autoplay bot (scripts/content/tune.py): a level takes it from
# about 45 s to about 2 min, and a timed limit leaves it 20-30 % in hand. Up the
# list the enemy cruises and spurts faster, brakes less for corners, notices the
# player from further away and spurts for longer; from level 5 it weaves, and
# there are more lights by the road. From level 7 the target is the tow truck
# (gameplay.py): longer and heavier than the pickup, it spurts less sharply.
TRUCK_ACCEL = 8.0
NUMBERED = [
    takedown("Catch the red pickup and stay on its bumper until it gives up.",
             100, 125, (88, 62), 0, None, 100, 0.30, (30, 0.5, 3, 3)),
    takedown("Same trick, quicker target. Keep the pressure on.",
             102, 125, (85, 60), 2, None, 180, 0.29, (30, 0.5, 3, 3)),
    takedown("Take it down before the clock runs out.",
             105, 126, (85, 60), 3, (1, 10), 260, 0.27, (32, 0.5, 3, 3)),
    takedown("Watch the traffic lights: every hit costs you.",
             106, 128, (88, 60), 5, None, 340, 0.26, (33, 0.5, 3.5, 3)),
    takedown("A faster target on a wider loop.",
             107, 130, (95, 60), 5, (1, 25), 420, 0.25, (34, 0.5, 4, 3), weave=(1.5, 4), start=1.7),
    takedown("It weaves. Stay with it.",
             108, 131, (85, 62), 6, None, 520, 0.24, (35, 0.5, 4, 3), weave=(3.5, 3.5), start=2.0),
    takedown("Tight corners, short clock.",
             109, 132, (72, 52), 7, (1, 40), 620, 0.22, (36, 0.5, 4, 2.5), weave=(2.5, 3.5), start=2.1, accel=TRUCK_ACCEL),
    takedown("The quickest target yet.",
             111, 134, (90, 62), 7, None, 740, 0.21, (38, 0.5, 4, 3), weave=(2, 4), accel=TRUCK_ACCEL),
    takedown("A crowded yard and little time.",
             112, 135, (90, 62), 9, (2, 5), 860, 0.20, (38, 0.5, 4, 3), weave=(2, 4), start=1.8, accel=TRUCK_ACCEL),
    takedown("The final takedown. Everything you have.",
             113, 137, (90, 62), 10, (2, 50), 1000, 0.20, (38, 0.5, 4, 3), weave=(2, 4), start=1.85, accel=TRUCK_ACCEL),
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


def chase(objective, route, ramps, limit, reward):
    """A chase level. route: control points (x, z), or (points, lane legs) from
    serpentine(); ramps: the legs (by the index of the point they start from, or
    by lane for a serpentine) with a jump 45 % along; limit: (min, s) or None.
    Respawn checkpoints come every RESPAWN_EVERY metres of road (gameplay.py)."""
    if isinstance(route, tuple):
        route, lanes = route
        ramps = [lanes[i] for i in ramps]
    return dict(objective=objective, route=route, ramps=ramps, limit=limit, reward=reward)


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
    chase("Follow the route to the helipad.",
          serpentine([320, 300, 320], 120, (-120, -160), rounded=True), [0, 2], None, 150),
    chase("A longer route with a jump. Find the helipad.",
          serpentine([330, 300, 330, 300], 90, (-150, -165)), [0, 1, 3], None, 250),
    chase("Beat the clock to the helipad.",
          serpentine([330, 320, 330, 320, 300], 80, (-170, -165), rounded=True), [0, 2, 3], (2, 10), 350),
    chase("Two jumps, many turns.",
          serpentine([320, 300, 300, 300, 300, 300, 300], 60, (-180, -160)), [0, 3, 5], None, 450),
    chase("The long way round, against the clock.",
          serpentine([330] * 6, 50, (-185, -165), rounded=True),
          [0, 1, 2, 4, 5], (2, 35), 600),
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
