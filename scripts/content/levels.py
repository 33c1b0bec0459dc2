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
# about 45 s to about 2 min, and a timed limit leaves it 20-30 % in hand. Every
# step up makes the enemy cruise and spurt faster, brake less for corners, rest
# less between spurts and weave wider, with more lights by the road.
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
             109, 132, (72, 52), 7, (1, 40), 620, 0.22, (36, 0.5, 4, 2.5), weave=(2.5, 3.5), start=2.1),
    takedown("The quickest target yet.",
             111, 134, (90, 62), 7, None, 740, 0.21, (38, 0.5, 4, 3), weave=(2, 4)),
    takedown("A crowded yard and little time.",
             112, 135, (90, 62), 9, (2, 5), 860, 0.20, (38, 0.5, 4, 3), weave=(2, 4), start=1.8),
    takedown("The final takedown. Everything you have.",
             113, 137, (90, 62), 10, (2, 50), 1000, 0.20, (38, 0.5, 4, 3), weave=(2, 4), start=1.85),
]


# objective, route control points (x, z), ramps at point indices, time limit or None, reward
CHASE = [
    ("Follow the route to the helipad.", [(0, 0), (0, 80), (40, 120), (90, 120), (120, 160)], [1], None, 150),
    ("A longer route with a jump. Find the helipad.", [(0, 0), (0, 70), (-40, 110), (-40, 170), (10, 210),
                                                     (70, 210)], [1, 3], None, 250),
    ("Beat the clock to the helipad.", [(0, 0), (30, 60), (80, 60), (110, 110), (80, 170), (20, 190)], [2],
     (2, 30), 350),
    ("Two jumps, many turns.", [(0, 0), (0, 60), (60, 90), (60, 150), (0, 190), (-60, 230), (-20, 290)], [1, 4],
     None, 450),
    ("The long way round, against the clock.", [(0, 0), (-50, 50), (-50, 130), (10, 170), (90, 170), (130, 230),
                                                (90, 300), (20, 320)], [2, 5], (3, 0), 600),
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
        # Alternate just inside and just outside the enemy's line.
        f = SPOT_IN if i % 2 == 0 else SPOT_OUT
        spots.append((rx * f * math.cos(a), rz * f * math.sin(a)))
    return spots
