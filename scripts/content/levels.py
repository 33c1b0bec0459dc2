"""The levels. Numbered levels (mode 1): an enemy on a circuit, worn down by
staying in contact. Chase levels (mode 2): a route with ramps and respawn
points to a finish with doors, a helicopter and a camera switch.

Difficulty rises through the list: faster, more evasive enemies, tighter
limits, more obstacles. Rewards rise from about 100 coins to about 1000."""
import math

# objective, enemy speed (km/h), circuit radius x/z, obstacles, time limit (min, s) or None, reward
NUMBERED = [
    ("Catch the red pickup and stay on its bumper until it gives up.", 35, (30, 20), 0, None, 100),
    ("Same trick, quicker target. Keep the pressure on.", 42, (34, 22), 2, None, 180),
    ("Take it down before the clock runs out.", 46, (36, 24), 3, (3, 0), 260),
    ("Watch the traffic lights: every hit costs you.", 50, (38, 26), 5, None, 340),
    ("A faster target on a wider loop.", 55, (44, 28), 5, (2, 45), 420),
    ("It weaves. Stay with it.", 60, (40, 32), 6, None, 520),
    ("Tight corners, short clock.", 62, (36, 30), 7, (2, 30), 620),
    ("The quickest target yet.", 68, (48, 30), 7, None, 740),
    ("A crowded yard and little time.", 70, (42, 34), 9, (2, 30), 860),
    ("The final takedown. Everything you have.", 75, (50, 36), 10, (2, 40), 1000),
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


def obstacle_spots(radius, count):
    rx, rz = radius
    spots = []
    for i in range(count):
        a = 2 * math.pi * (i + 0.5) / max(count, 1)
        # Alternate just inside and just outside the enemy's line.
        f = 0.82 if i % 2 == 0 else 1.18
        spots.append((rx * f * math.cos(a), rz * f * math.sin(a)))
    return spots
