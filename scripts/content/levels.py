"""The levels. Numbered levels (mode 1): an enemy on a circuit, worn down by
staying in contact. Chase levels (mode 2): a route with ramps and respawn
points to a finish with doors, a helicopter and a camera switch.

Difficulty rises through the list: faster, more evasive enemies, tighter
limits, more obstacles. Rewards rise from about 100 coins to about 1000."""
import math

# objective, enemy speed (km/h), circuit radius x/z, obstacles, time limit (min, s) or None, reward
NUMBERED = [
    ("Catch the red pickup and stay on its bumper until it gives up.", 80, (60, 40), 0, None, 100),
    ("Same trick, quicker target. Keep the pressure on.", 86, (66, 44), 2, None, 180),
    ("Take it down before the clock runs out.", 90, (70, 46), 3, (1, 30), 260),
    ("Watch the traffic lights: every hit costs you.", 94, (74, 48), 5, None, 340),
    ("A faster target on a wider loop.", 98, (84, 52), 5, (1, 30), 420),
    ("It weaves. Stay with it.", 102, (78, 58), 6, None, 520),
    ("Tight corners, short clock.", 106, (72, 54), 7, (1, 20), 620),
    ("The quickest target yet.", 110, (92, 56), 7, None, 740),
    ("A crowded yard and little time.", 114, (84, 62), 9, (1, 20), 860),
    ("The final takedown. Everything you have.", 118, (96, 66), 10, (1, 30), 1000),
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
