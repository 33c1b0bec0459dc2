"""The gameplay screen: the vehicles in garage order, the numbered and chase
levels, the shared world, the HUD and every panel."""
import math

from lib import *
import levels
import vehicles

GC = "Controller:GameController"
NITRO = "Canvas/HUD:nitro"
HUD = "Canvas/HUD"


def pose_marker(name, x, z, yaw):
    return obj(name, [], pos=(x, 0.6, z), rot=(0, yaw, 0))


def heading(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


# ------------------------------------------------------------------ world

def environment():
    trees = []
    for i in range(24):
        a = 2 * math.pi * i / 24
        r = 150 + 20 * (i % 3)
        trees.append(obj(f"Tree{i}", [mesh("Cylinder", "#2F6B3A")], pos=(r * math.cos(a), 4, r * math.sin(a)),
                         scale=(4, 8, 4)))
    # Ambient traffic: cars on the far highways (constant-velocity movers) and
    # three loops of spline traffic around the yard.
    traffic = []
    for i in range(20):
        lane = -1 if i % 2 else 1
        z = -180 + 18 * i
        traffic.append(obj(f"Traffic{i}", [mesh("Box", ["#3490DC", "#F6993F", "#9561E2", "#4DC0B5"][i % 4]),
                                           comp("Movement", movementVector=[0, 0, 7.0 * lane]), comp("TrafficData")],
                           pos=(210 + 6 * lane, 1, z), scale=(2, 1.6, 4.5)))
    loops = [spline_loop(f"Loop{i}", r) for i, r in enumerate((135, 150, 165))]
    return obj("Environment", [], [
        obj("Ground", [mesh("Plane", "#5C8A4A"), comp("PlaneCollider")], scale=(400, 1, 400)),
        obj("Sun", [comp("Light", color="#FFF4E0", intensity=1.0, ambient="#5A6478")], rot=(45, -35, 0)),
        obj("Scenery", [], trees),
        obj("Traffic", [], traffic),
        obj("Loops", [], loops),
    ], active=False)


LOOP_SPEED = 8.0        # units a second
LOOP_SPAWN_DELAY = 2.0  # seconds between cars, so 16 units apart


def spline_loop(name, r):
    """A closed square-ish loop of four Bezier segments carrying a stream of cars."""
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
    return obj(name, [comp("Spline", DraggablePrefab="Templates/TrafficCar",
                           Segments=[f"{root}/Segment{i}" for i in range(4)], MoveSpeed=LOOP_SPEED,
                           SpawnDelay=LOOP_SPAWN_DELAY, SpawnCount=cars,
                           PreWarmTime=(2 * cars - 1) * LOOP_SPAWN_DELAY)],
               segments, pos=(start[0], 0.9, start[1]))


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


def traffic_car_template():
    return obj("TrafficCar", [mesh("Box", "#4DC0B5")], [
        obj("Cabin", [mesh("Box", "#1C2333")], pos=(0, 0.6, -0.1), scale=(0.9, 0.5, 0.45)),
        obj("Exhaust", [comp("ParticleEffect", color="#88888860", rate=8.0, lifetime=0.8, size=0.3)],
            pos=(0, 0, -0.55)),
    ], scale=(2, 1.4, 4.4))


# ------------------------------------------------------------------ numbered levels

def evasion(level):
    """The enemy driver's evasion fields: none unless the level asks."""
    fields = {}
    if level["evade"]:
        reach, boost, seconds, rest = level["evade"]
        fields.update(evadeRange=float(reach), evadeBoost=float(boost), evadeSeconds=float(seconds),
                      evadeRest=float(rest))
    if level["weave"]:
        amplitude, period = level["weave"]
        fields.update(weaveAmplitude=float(amplitude), weavePeriod=float(period))
    return fields


def numbered_level(index, level):
    objective, speed, radius = level["objective"], level["speed"], level["radius"]
    n_obstacles, limit, reward = level["obstacles"], level["limit"], level["reward"]
    name = f"Level{index + 1}"
    root = f"Levels/{name}"
    pts = levels.circuit(radius)
    waypoints = [obj(f"P{i}", [], pos=(x, 0.5, z)) for i, (x, z) in enumerate(pts)]
    road = []
    for i, a in enumerate(pts):
        b = pts[(i + 1) % len(pts)]
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        length = math.dist(a, b) + 6
        road.append(obj(f"Road{i}", [mesh("Box", "#3B3F47")], pos=(mid[0], 0.02, mid[1]),
                        rot=(0, heading(a, b), 0), scale=(10, 0.04, length)))
    obstacles = []
    for i, (x, z) in enumerate(levels.obstacle_spots(radius, n_obstacles)):
        obstacles.append(obj(f"Light{i}", [mesh("Box", "#222222"), comp("BoxCollider")],
                             [obj("Lamp", [mesh("Sphere", "#E3342F")], pos=(0, 0.6, 0), scale=(1.4, 0.12, 1.4)),
                              obj("HitZone", [comp("BoxCollider", isTrigger=True, size=[2.2, 1.2, 2.2])],
                                  tag="TrafficLight")],
                             pos=(x, 2.5, z), scale=(0.6, 5, 0.6)))
    enemy_v = vehicles.VEHICLES[2]
    start = pts[0]
    enemy = obj("Enemy", [
        comp("RigidBody", mass=1400.0, drag=0.05, angularDrag=0.5),
        comp("BoxCollider", center=[0, 0.8, 0], size=[2.0, 1.2, 4.6]),
        # Its top speed is above the cruising speed: only a spurt reaches it.
        comp("VehicleController", maxSpeed=round(level["top"] / 3.6, 2), acceleration=level["accel"],
             consumeFuel=False,
             wheels=[f"{root}/Enemy/Body/Wheel{i}" for i in range(4)], playerInput=False),
        comp("AIDriver", waypoints=[f"{root}/Route/P{i}" for i in range(len(pts))], targetSpeed=round(speed / 3.6, 2),
             loop=True, cornerSlowdown=level["corner"], **evasion(level)),
    ], [
        obj("Body", [], [
            obj("Chassis", [mesh("Box", "#C0392B")], pos=(0, 0.8, 0), scale=(2.0, 0.9, 4.6)),
            obj("Cabin", [mesh("Box", "#1C2333")], pos=(0, 1.6, -0.6), scale=(1.8, 0.7, 1.8)),
            *[obj(f"Wheel{i}", [mesh("Wheel", "#222222")], pos=(x, 0.4, z), scale=(0.4, 0.8, 0.8))
              for i, (x, z) in enumerate(((-1.0, 1.5), (1.0, 1.5), (-1.0, -1.5), (1.0, -1.5)))],
        ]),
        obj("ContactZone", [comp("BoxCollider", isTrigger=True, center=[0, 0.8, 0], size=[3.0, 2.0, 5.8]),
                            comp("EnemyDamage")]),
    ], pos=(start[0], 0.6, start[1]), rot=(0, heading(pts[0], pts[1]), 0), tag="Enemy")
    # The player starts outside the loop, behind the target: the first chase is part of the level.
    spawn = pose_marker("Spawn", -radius[0] * level["start"], -radius[1], 45)
    record = {
        "LevelObject": root, "SpawnPoint": f"{root}/Spawn", "Objectives": objective,
        "isTimeBased": limit is not None, "Minutes": limit[0] if limit else 0, "Seconds": limit[1] if limit else 0,
        "isRewardBase": True, "coinReward": reward, "gemReward": 0,
    }
    content = obj(name, [comp("ShownWhileActive", objects=[f"{HUD}/EnemyHealth"])],
                  [spawn, obj("Route", [], waypoints), obj("Road", [], road),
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
                obj("PostLeft", [mesh("Box", ACCENT)], pos=(-7.5, 2.5, 0), scale=(0.5, 5, 0.5)),
                obj("PostRight", [mesh("Box", ACCENT)], pos=(7.5, 2.5, 0), scale=(0.5, 5, 0.5)),
                obj("Banner", [mesh("Box", ACCENT_DARK)], pos=(0, 5.2, 0), scale=(15.5, 0.8, 0.3)),
            ], pos=(round(x, 2), 0.6, round(z, 2)), rot=(0, round(heading(a, b), 2), 0)))
            due += every
        travelled += length
    # A gate within a stretch of the finish would only respawn the player at it.
    total = travelled
    return [g for k, g in enumerate(gates) if (k + 1) * every < total - every / 3]


def chase_level(index, level):
    objective, route, ramps, limit, reward = (level[k] for k in ("objective", "route", "ramps", "limit", "reward"))
    name = f"Chase{index + 1}"
    root = f"ParkourLevels/{name}"
    road, markers = [], []
    for i in range(len(route) - 1):
        a, b = route[i], route[i + 1]
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        length = math.dist(a, b) + 10
        road.append(obj(f"Road{i}", [mesh("Box", "#3B3F47"), comp("BoxCollider")], pos=(mid[0], 0.05, mid[1]),
                        rot=(0, heading(a, b), 0), scale=(12, 0.1, length)))
        markers.append(obj(f"P{i}", [], pos=(a[0], 0.5, a[1])))
    markers.append(obj(f"P{len(route) - 1}", [], pos=(route[-1][0], 0.5, route[-1][1])))
    jumps = []
    for r in ramps:
        a, b = route[r], route[r + 1]
        t = 0.45
        x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        # A wedge that starts flush with the road, so a car meets a slope and never a lip;
        # the slab drawn over it is only the look.
        yaw = heading(a, b)
        entry = (x - 5 * math.sin(math.radians(yaw)), z - 5 * math.cos(math.radians(yaw)))
        jumps.append(obj(f"Ramp{r}", [comp("MeshCollider", kind="Ramp", width=10.0, length=10.0, height=2.1)], [
            obj("Slab", [mesh("Box", ACCENT)], pos=(0, 0.85, 5.04), rot=(-12, 0, 0), scale=(10, 0.4, 10.2)),
        ], pos=(round(entry[0], 2), 0.1, round(entry[1], 2)), rot=(0, yaw, 0)))
    end = route[-1]
    before = route[-2]
    yaw = heading(before, end)
    fin = f"{root}/Finish"
    door_keys = lambda side: [{"time": 0.0, "position": [side * 3.0, 3, 0], "rotation": [0, 0, 0]},
                              {"time": 1.5, "position": [side * 7.0, 3, 0], "rotation": [0, 0, 0]}]
    heli_keys = [{"time": 0.0, "position": [0, 1.5, 8], "rotation": [0, 0, 0]},
                 {"time": 4.0, "position": [0, 30, 40], "rotation": [-10, 0, 0]}]
    finish = obj("Finish", [comp("BoxCollider", isTrigger=True, size=[12, 4, 6]),
                            comp("ParkourLevelComplete", Door=f"{fin}/DoorLeft:Animator",
                                 Door1=f"{fin}/DoorRight:Animator", HeliAnimator=f"{fin}/Helicopter:Animator",
                                 HeliCam=f"{fin}/HeliCam")], [
        obj("DoorLeft", [mesh("Box", "#8C96A8"), comp("Animator", keys=door_keys(-1), enabled=False)],
            pos=(-3, 3, 0), scale=(6, 6, 0.4)),
        obj("DoorRight", [mesh("Box", "#8C96A8"), comp("Animator", keys=door_keys(1), enabled=False)],
            pos=(3, 3, 0), scale=(6, 6, 0.4)),
        obj("Pad", [mesh("Cylinder", "#F6F6F6")], pos=(0, 0.06, 8), scale=(8, 0.1, 8)),
        obj("Helicopter", [comp("Animator", keys=heli_keys, enabled=False)], [
            obj("Body", [mesh("Capsule", "#E3342F")], scale=(2.4, 2.0, 5.0)),
            obj("Rotor", [mesh("Box", "#111111")], pos=(0, 1.6, 0), scale=(9, 0.1, 0.4)),
        ], pos=(0, 1.5, 8)),
        obj("HeliCam", [comp("Camera", fieldOfView=55, depth=5)], pos=(18, 10, -10), rot=(15, -50, 0),
            active=False),
    ], pos=(end[0], 0.5, end[1]), rot=(0, yaw, 0))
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
        "LevelObject": root, "SpawnPoint": f"{root}/Spawn", "Objectives": objective,
        "isTimeBased": limit is not None, "Minutes": limit[0] if limit else 0, "Seconds": limit[1] if limit else 0,
        "isRewardBase": True, "coinReward": reward, "gemReward": 0,
    }
    gates = obj("Checkpoints", [], checkpoints(route, root, levels.RESPAWN_EVERY))
    content = obj(name, [], [spawn, respawn, obj("Route", [], markers), obj("Road", [], road),
                             obj("Ramps", [], jumps), gates, cam_zone, finish], active=False)
    return content, record


# ------------------------------------------------------------------ HUD and panels

def hud():
    return obj("HUD", [full(), comp(
        "nitro", maxSpeed=55.0, maincam="FollowCamera", nos=f"{HUD}/Boost", adbtn=f"{HUD}/BoostVideo",
        windeffect="FollowCamera/Wind", cam="FollowCamera:VehicleCamera", nosvalue=f"{HUD}/Boost/Count",
        DamageFill=f"{HUD}/Health/Fill", MoneyText="Canvas/MoneyMessage")], [
        image("Speed", PANEL, anchor=(1, 0), size=(240, 40), pos=(-150, 120), children=[
            obj("Fill", [rect(size=(236, 36)), comp("Image", color=ACCENT, fillAmount=0.0, raycastTarget=False)]),
            text("Label", "SPEED", size=(240, 40), font=20, color=INK)]),
        image("Fuel", PANEL, anchor=(1, 0), size=(240, 40), pos=(-150, 70), children=[
            obj("Fill", [rect(size=(236, 36)), comp("Image", color=GOOD, fillAmount=1.0, raycastTarget=False)]),
            text("Label", "FUEL", size=(240, 40), font=20, color=INK)]),
        image("Health", PANEL, anchor=(0, 1), size=(300, 34), pos=(170, -40), children=[
            obj("Fill", [rect(size=(296, 30)), comp("Image", color=BAD, fillAmount=1.0, raycastTarget=False)]),
            text("Label", "HEALTH", size=(300, 34), font=20, color=WHITE)]),
        # Shown by the numbered level that is played (ShownWhileActive there): chase levels and a
        # visit without a level have no enemy to wear down.
        # Under the player's own gauge's row, so the two never meet 720 units across.
        image("EnemyHealth", PANEL, anchor=(0.5, 1), size=(360, 34), pos=(0, -86), active=False, children=[
            obj("Fill", [rect(size=(356, 30)), comp("Image", color="#C0392B", fillAmount=1.0, raycastTarget=False),
                         comp("DamageBar", _My_Fill=f"{HUD}/EnemyHealth/Fill:Image")]),
            text("Label", "TARGET", size=(360, 34), font=20, color=WHITE)]),
        button("Boost", "NITRO", [call(NITRO, "preesbtn")], anchor=(1, 0), pos=(-110, 230), size=(150, 150),
               color="#3490DC", label_color=WHITE, font=30,
               children=[text("Count", "0", size=(60, 40), pos=(55, 55), font=28, color=ACCENT)]),
        button("BoostVideo", "+2 NITRO", [call(NITRO, "Nos")], anchor=(1, 0), pos=(-110, 350), size=(170, 56),
               color=GOOD, label_color=WHITE, font=22, active=False),
        button("Pause", "II", [call(GC, "gamePause")], anchor=(1, 1), pos=(-60, -50), size=(80, 80),
               color=PANEL_LIGHT, label_color=WHITE, font=36),
        button("Respawn", "RESPAWN", [call(GC, "Respawn")], anchor=(0, 0), pos=(130, 60), size=(200, 64),
               color=PANEL_LIGHT, label_color=WHITE, font=24),
    ])


def shortfall(path, price):
    """A line under a coin price: how many coins the player still lacks."""
    return text("Short", "", size=(300, 30), pos=(0, -60), font=20, color=BAD,
                extra=[comp("Shortfall", price=price, label=f"{path}/Short:Text", format="NEED {0} MORE")])


# Where a free game shows its medium banner: beside the centred panel, not over its buttons.
BANNER = comp("MediumBannerWhileShown", position="BottomLeft")


def dialogues():
    p = "Canvas"
    complete = panel("LevelComplete", [
        text("Title", "LEVEL COMPLETE", size=(700, 80), pos=(0, 200), font=56, color=ACCENT),
        obj("Reward", [rect(size=(500, 90), pos=(0, 90))], [
            text("Label", "REWARD", size=(240, 60), pos=(-110, 0), font=30, color=MUTED),
            text("Amount", "0", size=(240, 80), pos=(110, 0), font=56, color=ACCENT)]),
        button("Double", "x2 VIDEO", [call(GC, "doubleRewardBtn")], pos=(0, -10), color=GOOD, label_color=WHITE),
        button("Next", "NEXT", [call(GC, "NextBtn")], pos=(215, -130), size=(200, 80)),
        button("Restart", "RETRY", [call(GC, "restart")], pos=(0, -130), size=(200, 80), color=PANEL_LIGHT,
               label_color=WHITE),
        button("Menu", "MENU", [call(GC, "mainMenu")], pos=(-215, -130), size=(200, 80), color=PANEL_LIGHT,
               label_color=WHITE),
        obj("Confetti", [rect(size=(680, 560)), comp("UIParticle", particleCount=120, duration=2.0)]),
    ], size=(700, 560), extra=[BANNER])
    failed = panel("LevelFailed", [
        text("Title", "TIME'S UP", size=(660, 80), pos=(0, 160), font=56, color=BAD),
        button("Skip", "SKIP (VIDEO)", [call(GC, "SkipLevel")], pos=(0, 40), size=(300, 80), color=GOOD,
               label_color=WHITE),
        button("Restart", "RETRY", [call(GC, "restart")], pos=(130, -90), size=(220, 80)),
        button("Menu", "MENU", [call(GC, "mainMenu")], pos=(-130, -90), size=(220, 80), color=PANEL_LIGHT,
               label_color=WHITE),
    ], size=(700, 480), extra=[BANNER])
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
                                       NOTHANKS=f"{p}/Objective/Ok"), comp("ObjectActions")], [
        text("Title", "OBJECTIVE", size=(600, 60), pos=(0, 100), font=36, color=ACCENT),
        text("Text", "", size=(660, 100), pos=(0, 20), font=28),
        image("Progress", PANEL_LIGHT, size=(600, 12), pos=(0, -50), raycast=False, children=[
            obj("Fill", [rect(size=(600, 12)), comp("Image", color=ACCENT, fillAmount=0.0, raycastTarget=False)])]),
        button("Ok", "GO!", [call(f"{p}/Objective:ObjectActions", "Hide")], pos=(0, -105), size=(200, 64),
               active=False),
    ], active=False)
    money = obj("MoneyMessage", [rect((0.5, 0.7), (620, 80)), comp("Image", color=BAD, raycastTarget=False)],
                [text("Text", "NOT ENOUGH COINS", size=(600, 70), font=34)], active=False)
    timer = obj("Timer", [rect((0.5, 1), (220, 70), (0, -100)), comp("Image", color=PANEL, raycastTarget=False)],
                [text("Text", "00:00", size=(220, 70), font=44)], active=False)
    banner_complete = text("CompleteBanner", "TARGET DOWN!", anchor=(0.5, 0.65), size=(700, 120), font=80,
                           color=ACCENT, active=False)
    banner_failed = text("FailedBanner", "OUT OF TIME", anchor=(0.5, 0.65), size=(700, 120), font=80, color=BAD,
                         active=False)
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
    # The driving music plays while this screen is up; the menu switches back at its own start.
    music = obj("Music", [comp("MusicCue", gameplay=True)])
    objs = [hud(), timer, objective, banner_complete, banner_failed, money, complete, failed, pause, fuel, repair,
            loading, music]
    return objs, record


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
        car["children"] += [
            obj("Nos", [mesh("Cylinder", "#59C3FF")], pos=(0, 0.7, -v["body"][0] / 2 - 0.4), rot=(90, 0, 0),
                scale=(0.4, 0.6, 0.4), active=False),
            obj("Trails", [comp("ParticleEffect", color="#FFB40080", rate=60.0, lifetime=0.6, size=0.5)],
                pos=(0, 0.5, -v["body"][0] / 2), active=False),
        ]
        players.append(car)
    ui, record = dialogues()
    controller = obj("Controller", [comp(
        "GameController", MainMenu="MainMenu", players=[f"Vehicles/Car{i}" for i in range(len(players))],
        playableLevels=len(numbered), ParkourPlayableLevels=len(chase), levels=[r for _, r in numbered],
        ParkourLevels=[r for _, r in chase], Game_Elements=record, Environment="Environment",
        FuelPanel="Canvas/FuelPanel", RepairPanel="Canvas/RepairPanel", RespawnBtn=f"{HUD}/Respawn",
        SpeedoMeter=f"{HUD}/Speed/Fill:Image", FuelFill=f"{HUD}/Fuel/Fill:Image",
        Confeties="Canvas/LevelComplete/Box/Confetti:UIParticle", MoneyText="Canvas/MoneyMessage",
        Glow=[f"Canvas/PauseMenu/Box/Control{i}/Glow" for i in range(3)])])
    camera = obj("FollowCamera", [comp("Camera", fieldOfView=48, depth=2, clearColor=SKY, fogColor="#BFD9EA",
                                       fogDistance=260.0),
                                  comp("VehicleCamera", distance=7.0, height=2.6,
                                       minFov=45.0, maxFov=48.0),
                                  comp("PostProcessEffect", kind="RadialBlur", strength=0.6, enabled=False)],
                 [obj("Wind", [comp("ParticleEffect", color="#FFFFFF60", rate=80.0, lifetime=0.4, size=0.2)],
                      pos=(0, 0, 4), active=False)], pos=(0, 4, -10))
    return {"screen": "Gameplay", "templates": [traffic_car_template()], "objects": [
        controller, camera, environment(),
        obj("Levels", [], [c for c, _ in numbered]),
        obj("ParkourLevels", [], [c for c, _ in chase]),
        obj("Vehicles", [], players),
        obj("Canvas", [full()], ui),
    ]}
