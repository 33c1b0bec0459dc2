"""The vehicles: the garage cars, the enemies, the traffic and the customisation parts.

A car is a side profile (z forward, y up) extruded across its width with chamfered
edges, wheel arches cut into its sill line, a narrower glasshouse on top and
separate glass panes, bumpers, lamps and a plate. glTF axes: front +Z, left +X.
"""
import math

import gltf
import materials as mt
from mesh import Mesh, arc, beam, box, ccw, cylinder, inset, lathe, prism, quad

Node = gltf.Node


# ---------------------------------------------------------------- wheels

def wheel(radius, width, rim="spoke5", rim_mat=None, tyre_mat=None, segments=14):
    """A tyre with a recessed rim, axle along X, centred on the origin."""
    rim_mat = rim_mat or mt.RIM
    tyre_mat = tyre_mat or mt.TYRE
    R, hw = radius, width / 2
    rr = R * 0.64
    b = min(0.05, R * 0.15)
    prof = [(rr - 0.03, -hw + 0.07), (rr, -hw + 0.015), (R - b, -hw), (R, -hw + b),
            (R, hw - b), (R - b, hw), (rr, hw - 0.015), (rr - 0.03, hw - 0.07)]
    tyre_bands = {1, 2, 3, 4, 5}
    m = lathe(prof, tyre_mat, segments, axis="x", mats=lambda i: tyre_mat if i in tyre_bands else rim_mat)
    face_r = rr - 0.03
    for side in (-1, 1):
        x = side * (hw - 0.07)
        disc_prof = [(0, x), (face_r, x)] if side < 0 else [(face_r, x), (0, x)]
        disc_mat = mt.TRIM if rim in ("spoke5", "spoke3", "mesh") else rim_mat
        m.extend(lathe(disc_prof, disc_mat, segments, axis="x"))
        out = side * 0.025
        if rim in ("spoke5", "spoke3"):
            n = 5 if rim == "spoke5" else 3
            for k in range(n):
                spoke = box(0.035, face_r * 0.92, 0.075 if n == 5 else 0.11, rim_mat)
                spoke.translate(0, face_r * 0.46, 0).rotate("x", 360.0 * k / n + 18)
                m.extend(spoke.translate(x + out * 0.6, 0, 0))
        elif rim == "mesh":
            for k in range(10):
                spoke = box(0.03, face_r * 0.95, 0.03, rim_mat)
                spoke.translate(0, face_r * 0.47, 0).rotate("x", 36.0 * k + (12 if k % 2 else -12))
                m.extend(spoke.translate(x + out * 0.5, 0, 0))
        elif rim == "hubcap":
            # traffic: a plain cover and its hub, seldom seen closer than a car's length
            pass
        else:
            # a disc with five dark holes, so its turning still reads
            for k in range(5):
                a = math.radians(72 * k + 18)
                hole = cylinder(face_r * 0.17, 0.01, mt.TRIM, segments=5, axis="x")
                m.extend(hole.translate(x + (0.001 if side > 0 else -0.011), face_r * 0.58 * math.cos(a),
                                        face_r * 0.58 * math.sin(a)))
        hub = cylinder(face_r * 0.24, 0.05, mt.CHROME, segments=6, axis="x")
        m.extend(hub.translate(x - (0.0 if side > 0 else 0.05) + side * 0.01, 0, 0))
    return m


# ---------------------------------------------------------------- body helpers

def clip(poly, axis, value, keep_above):
    """The part of a polygon on one side of the line coordinate[axis] = value."""
    out = []
    n = len(poly)
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        ina = (a[axis] >= value) == keep_above
        inb = (b[axis] >= value) == keep_above
        if ina:
            out.append(a)
        if ina != inb:
            t = (value - a[axis]) / (b[axis] - a[axis])
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


def hull_profile(top, bottom_y, wheels_z, arch_r, wheel_y, steps=6, chamfer=0.0):
    """The side profile: the sill from rear to front with an arch over each wheel, then `top` (front to rear)."""
    rear_z = top[-1][0]
    front_z = top[0][0]
    _check_arches_fit(top, wheels_z, arch_r, wheel_y, margin=chamfer + 0.015)
    d = min(arch_r * 0.999, max(0.0, wheel_y - bottom_y))
    a = math.degrees(math.asin(d / arch_r))
    pts = [(rear_z, bottom_y)]
    arch_edges = []
    for wz in sorted(wheels_z):
        start = len(pts)
        pts.extend(arc(wz, wheel_y, arch_r, 180 + a, -a, steps))
        arch_edges.extend(range(start - 1, len(pts)))
    pts.append((front_z, bottom_y))
    pts.extend(top[1:-1] if top[0][1] <= bottom_y + 1e-6 else top[:-1])
    return pts, set(arch_edges)


def _top_y(top, z):
    """The height of the profile's upper line at z (the highest crossing)."""
    best = None
    for (z0, y0), (z1, y1) in zip(top, top[1:]):
        if min(z0, z1) <= z <= max(z0, z1) and abs(z1 - z0) > 1e-9:
            y = y0 + (y1 - y0) * (z - z0) / (z1 - z0)
            best = y if best is None else max(best, y)
    return best


def _check_arches_fit(top, wheels_z, arch_r, wheel_y, margin):
    # an arch poking through the bonnet (or its chamfer) makes the side profile cross itself and the
    # hull falls apart
    for wz in wheels_z:
        for k in range(-4, 5):
            a = math.radians(90 + 20 * k)
            z, y = wz + arch_r * math.cos(a), wheel_y + arch_r * math.sin(a)
            ty = _top_y(top, z)
            if ty is not None and ty < y + margin:
                raise ValueError("wheel arch at z=%.2f reaches y=%.2f, over the body line %.2f" % (z, y, ty))


class Car:
    """Collects a vehicle's parts; nodes() returns the contract's root nodes."""

    def __init__(self, paint_rgb, wheel_r, wheel_w, track, axles, rim="spoke5", plate_text=None, wheel_segments=14):
        self.paint = mt.paint(paint_rgb)
        self.plate = mt.plate()
        self.body = Mesh()
        self.head = Mesh()
        self.brake = Mesh()
        self.wheel_r, self.wheel_w, self.track, self.axles = wheel_r, wheel_w, track, axles
        self.rim = rim
        self.wheel_segments = wheel_segments
        # mount points (x, y, z); a y of None is found on the body's top line at that z
        self.spoiler = (0.0, None, -1.8)
        self.decal = (0.0, None, 1.0)
        self.outlines = []

    def hull(self, top, width, bottom_y=0.24, chamfer=0.09, arch_gap=0.05, mat=None):
        prof, arch_edges = hull_profile(top, bottom_y, self.axles, self.wheel_r + arch_gap, self.wheel_r,
                                        chamfer=chamfer)
        poly = ccw(prof)
        flipped = poly[0] != prof[0]
        n = len(prof)

        def side(i):
            j = (n - 2 - i) % n if flipped else i
            return mt.ARCH if j in arch_edges else (mat or self.paint)
        self.body.extend(prism(prof, width, mat or self.paint, axis="x", chamfer=chamfer, side_mat=side,
                               flat_edges=arch_edges))
        self.width = width
        self.outlines.append(list(top))
        # wheel-well liners between the tyres, so the arch cut does not show the sky through the car
        arch_r = self.wheel_r + arch_gap
        inner = self.track - self.wheel_w - 0.06
        for z in self.axles:
            self.body.extend(box(inner, arch_r, 2 * arch_r * 0.95, mt.ARCH, center=(0, self.wheel_r, z), base=True))

    def cabin(self, prof, width, belt_y, pillar_z=None, chamfer=0.1, mat=None, glass_sides=True):
        """A glasshouse: body-coloured frame with glass panes (windscreen, rear window, side windows)."""
        mat = mat or self.paint
        self.body.extend(prism(prof, width, mat, axis="x", chamfer=chamfer))
        self.outlines.append(list(prof) + [prof[0]])
        hw = width / 2
        # side windows on both caps, split by the B-pillar
        side = inset(ccw(inset(ccw(prof), chamfer)), 0.045)
        side = clip(side, 1, belt_y + 0.04, True)
        panes = [side]
        if pillar_z is not None:
            panes = [clip(side, 0, pillar_z + 0.05, True), clip(side, 0, pillar_z - 0.05, False)]
        if glass_sides:
            for pane in panes:
                if len(pane) < 3:
                    continue
                for s in (-1, 1):
                    pts = [(s * (hw + 0.004), y, z) for z, y in pane]
                    self.body.add(pts, mt.GLASS, outward=(s, 0, 0))
        # windscreen: the first edge of the profile (front base to roof front); rear window: the last
        # edge long enough to hold glass (a profile may end in a short step down to its base)
        last = len(prof) - 1
        while last > 1 and math.hypot(prof[last][0] - prof[last - 1][0], prof[last][1] - prof[last - 1][1]) < 0.15:
            last -= 1
        for i0, i1 in ((0, 1), (last - 1, last)):
            (z0, y0), (z1, y1) = prof[i0], prof[i1]
            if abs(z1 - z0) < 1e-3 and abs(y1 - y0) < 1e-3:
                continue
            lo, hi = ((z0, y0), (z1, y1)) if y0 < y1 else ((z1, y1), (z0, y0))
            if hi[1] - lo[1] < 0.05:
                continue
            t0 = max(0.0, (belt_y + 0.04 - lo[1]) / (hi[1] - lo[1]))
            t1 = 1 - 0.06 / math.hypot(hi[0] - lo[0], hi[1] - lo[1])
            a = (lo[0] + (hi[0] - lo[0]) * t0, lo[1] + (hi[1] - lo[1]) * t0)
            b = (lo[0] + (hi[0] - lo[0]) * t1, lo[1] + (hi[1] - lo[1]) * t1)
            ez, ey = hi[0] - lo[0], hi[1] - lo[1]
            ln = math.hypot(ez, ey)
            out_dir = 1 if (lo[0] + hi[0]) / 2 > sum(p[0] for p in prof) / len(prof) else -1
            nz, ny = out_dir * abs(ey) / ln, abs(ez) / ln
            off = 0.006
            x = hw - chamfer - 0.05
            pts = [(x, a[1] + ny * off, a[0] + nz * off), (-x, a[1] + ny * off, a[0] + nz * off),
                   (-x, b[1] + ny * off, b[0] + nz * off), (x, b[1] + ny * off, b[0] + nz * off)]
            self.body.add(pts, mt.GLASS, outward=(0, ny, nz))

    def lamps(self, z, y, x, w=0.34, h=0.12, front=True, shape=None):
        """A pair of lamps at +-x; front ones are Light_Head, rear ones Light_Brake."""
        target = self.head if front else self.brake
        mat = mt.HEAD if front else mt.BRAKE
        for s in (-1, 1):
            target.extend(box(w, h, 0.08, mat, bevel=0.025, center=(s * x, y, z)))

    def plate_at(self, z, y, facing):
        hw, hh = 0.26, 0.065
        zz = z + facing * 0.012
        if facing > 0:
            pts = [(-hw, y - hh, zz), (hw, y - hh, zz), (hw, y + hh, zz), (-hw, y + hh, zz)]
            uvs = [(0, 1), (1, 1), (1, 0), (0, 0)]
        else:
            pts = [(hw, y - hh, zz), (-hw, y - hh, zz), (-hw, y + hh, zz), (hw, y + hh, zz)]
            uvs = [(0, 1), (1, 1), (1, 0), (0, 0)]
        self.body.extend(box(0.56, 0.15, 0.02, mt.TRIM, center=(0, y, z)))
        self.body.add(pts, self.plate, uvs=uvs, outward=(0, 0, facing))

    def bumper(self, z, y, width, h=0.18, depth=0.22, mat=None):
        self.body.extend(box(width, h, depth, mat or mt.TRIM, bevel=0.05, center=(0, y, z)))

    def doors(self, seams, y0, y1, handle_y, out=0.003):
        """Door seams (dark lines at the given z) on both flanks, with a handle behind each front seam."""
        hw = self.width / 2 + out
        for s in (-1, 1):
            for k, z in enumerate(seams):
                pts = [(s * hw, y0, z - 0.012), (s * hw, y0, z + 0.012), (s * hw, y1, z + 0.012), (s * hw, y1, z - 0.012)]
                self.body.add(pts, mt.ARCH, outward=(s, 0, 0))
                if k < len(seams) - 1:
                    self.body.extend(box(0.03, 0.035, 0.14, mt.TRIM, center=(s * (hw + 0.01), handle_y, z - 0.2)))

    def mirrors(self, z, y, x):
        """Door mirrors whose outer edge is at +-x, reaching in to the glasshouse."""
        for s in (-1, 1):
            self.body.extend(box(0.2, 0.12, 0.14, self.paint, bevel=0.03, center=(s * (x - 0.1), y, z)))

    def add(self, mesh):
        self.body.extend(mesh)
        return mesh

    def _on_top(self, point):
        x, y, z = point
        if y is None:
            y = max(t for t in (_top_y(o, z) for o in self.outlines) if t is not None)
        return (x, y, z)

    def nodes(self):
        wheel_mesh = wheel(self.wheel_r, self.wheel_w, self.rim, segments=self.wheel_segments)
        zf, zr = max(self.axles), min(self.axles)
        tx = self.track / 2
        sx, sy, sz = self._on_top(self.spoiler)
        dx, dy, dz = self._on_top(self.decal)
        body = Node("Body", self.body, children=[
            Node("Light_Head", self.head), Node("Light_Brake", self.brake),
            Node("Spoiler_Mount", translation=(sx, sy, sz)), Node("Decal_Mount", translation=(dx, dy, dz))])
        wheels = [Node(name, wheel_mesh, translation=(x, self.wheel_r, z))
                  for name, x, z in (("Wheel_FL", tx, zf), ("Wheel_FR", -tx, zf),
                                     ("Wheel_RL", tx, zr), ("Wheel_RR", -tx, zr))]
        return [body] + wheels


def _roof_rails(car, z0, z1, y, x):
    for s in (-1, 1):
        car.add(box(0.05, 0.05, z1 - z0, mt.TRIM, center=(s * x, y + 0.07, (z0 + z1) / 2)))
        for z in (z0 + 0.05, z1 - 0.05):
            car.add(box(0.06, 0.08, 0.08, mt.TRIM, center=(s * x, y + 0.03, z)))


# ---------------------------------------------------------------- garage vehicles

def hatchback():
    """Rookie: short, tall and round; a friendly first car."""
    c = Car((0.98, 0.72, 0.12), 0.33, 0.24, 1.5, (1.22, -1.2), rim="disc")
    top = [(1.9, 0.24), (1.92, 0.36), (1.9, 0.64), (1.78, 0.76), (1.3, 0.86), (0.6, 0.95), (-1.6, 0.98),
           (-1.84, 0.92), (-1.9, 0.66), (-1.88, 0.36), (-1.86, 0.24)]
    c.hull(top, 1.74, bottom_y=0.22, chamfer=0.12)
    cab = [(0.62, 0.9), (-0.05, 1.43), (-0.5, 1.5), (-1.35, 1.48), (-1.66, 1.38), (-1.8, 0.92), (-1.8, 0.88),
           (0.62, 0.88)]
    c.cabin(cab[:-1], 1.56, 0.95, pillar_z=-0.55, chamfer=0.13)
    c.bumper(1.88, 0.34, 1.7, h=0.2, depth=0.16)
    c.bumper(-1.86, 0.36, 1.7, h=0.2, depth=0.16)
    c.lamps(1.86, 0.7, 0.6, w=0.3, h=0.16)
    c.lamps(-1.87, 0.82, 0.68, w=0.2, h=0.2, front=False)
    c.add(box(0.7, 0.12, 0.05, mt.TRIM, bevel=0.02, center=(0, 0.56, 1.92)))
    c.plate_at(1.98, 0.36, 1)
    c.plate_at(-1.96, 0.58, -1)
    c.mirrors(0.45, 1.02, 0.9)
    c.doors([0.62, -0.62], 0.3, 0.9, 0.8)
    c.spoiler = (0.0, None, -1.45)
    c.decal = (0.0, None, 1.2)
    return c.nodes()


def pickup():
    """Breeze: a cab and an open bed, raised on big tyres."""
    c = Car((0.2, 0.6, 0.86), 0.4, 0.3, 1.6, (1.45, -1.35), rim="spoke5")
    _pickup_body(c, bull_bar=False, roll_bar=False)
    return c.nodes()


def _pickup_body(c, bull_bar, roll_bar):
    top = [(2.2, 0.36), (2.25, 0.5), (2.22, 0.9), (2.05, 1.0), (0.75, 1.08), (-2.15, 1.08), (-2.2, 0.95),
           (-2.2, 0.45), (-2.15, 0.36)]
    c.hull(top, 1.84, bottom_y=0.36, chamfer=0.08, arch_gap=0.06)
    cab = [(0.72, 1.04), (0.1, 1.72), (-0.7, 1.74), (-0.82, 1.04)]
    c.cabin(cab, 1.7, 1.08, pillar_z=-0.25, chamfer=0.09)
    # the bed: a dark floor between walls on the hull's top
    c.add(box(1.64, 0.04, 1.36, mt.TRIM, center=(0, 1.1, -1.48)))
    for s in (-1, 1):
        c.add(box(0.09, 0.3, 1.44, c.paint, bevel=0.03, center=(s * 0.875, 1.21, -1.48)))
    c.add(box(1.84, 0.32, 0.09, c.paint, bevel=0.03, center=(0, 1.22, -2.15)))
    c.add(box(1.84, 0.34, 0.08, c.paint, bevel=0.03, center=(0, 1.23, -0.8)))
    c.bumper(2.26, 0.46, 1.86, h=0.22, depth=0.14, mat=mt.CHROME)
    c.bumper(-2.24, 0.46, 1.86, h=0.2, depth=0.12, mat=mt.CHROME)
    c.add(box(1.1, 0.28, 0.06, mt.TRIM, bevel=0.02, center=(0, 0.8, 2.22)))
    c.lamps(2.22, 0.84, 0.72, w=0.3, h=0.16)
    c.lamps(-2.22, 0.9, 0.82, w=0.12, h=0.3, front=False)
    c.plate_at(2.33, 0.47, 1)
    c.plate_at(-2.3, 0.47, -1)
    c.mirrors(0.55, 1.3, 0.98)
    c.doors([0.74, -0.25, -0.8], 0.42, 1.04, 0.92)
    if bull_bar:
        for s in (-1, 1):
            c.add(box(0.08, 0.7, 0.08, mt.DARK_METAL, bevel=0.02, center=(s * 0.5, 0.72, 2.46)))
        c.add(box(1.3, 0.08, 0.08, mt.DARK_METAL, bevel=0.02, center=(0, 1.05, 2.46)))
        c.add(box(1.3, 0.08, 0.08, mt.DARK_METAL, bevel=0.02, center=(0, 0.72, 2.46)))
        c.add(box(1.2, 0.1, 0.3, mt.DARK_METAL, bevel=0.02, center=(0, 0.42, 2.36)))
    if roll_bar:
        for s in (-1, 1):
            c.add(box(0.09, 0.62, 0.09, mt.DARK_METAL, bevel=0.02, center=(s * 0.78, 1.5, -0.95)))
        c.add(box(1.65, 0.09, 0.09, mt.DARK_METAL, bevel=0.02, center=(0, 1.8, -0.95)))
        for s in (-0.45, 0.45):
            c.add(box(0.22, 0.12, 0.12, mt.HEAD, bevel=0.03, center=(s, 1.9, -0.92)))
    c.spoiler = (0.0, 1.38, -2.1)
    c.decal = (0.0, None, 1.4)


def suv():
    """Rex: tall and boxy, roof rails, black arch flares."""
    c = Car((0.3, 0.5, 0.28), 0.4, 0.28, 1.62, (1.4, -1.35), rim="spoke5")
    top = [(2.15, 0.34), (2.2, 0.48), (2.18, 0.92), (2.0, 1.02), (0.9, 1.1), (-2.05, 1.12), (-2.15, 1.02),
           (-2.18, 0.48), (-2.12, 0.34)]
    c.hull(top, 1.88, bottom_y=0.34, chamfer=0.1, arch_gap=0.07)
    cab = [(0.86, 1.06), (0.3, 1.74), (-1.92, 1.76), (-2.02, 1.06)]
    c.cabin(cab, 1.74, 1.12, pillar_z=-0.55, chamfer=0.1)
    for z in c.axles:
        for s in (-1, 1):
            flare = [p for p in arc(z, c.wheel_r, c.wheel_r + 0.16, 190, -10, 6)]
            flare += list(reversed(arc(z, c.wheel_r, c.wheel_r + 0.07, 190, -10, 6)))
            c.add(prism(flare, 0.08, mt.TRIM, axis="x", t0=s * 0.94 - 0.04, chamfer=0.02))
    _roof_rails(c, -1.7, 0.1, 1.76, 0.7)
    c.bumper(2.2, 0.44, 1.9, h=0.24, depth=0.16)
    c.bumper(-2.18, 0.44, 1.9, h=0.24, depth=0.16)
    c.add(box(1.0, 0.26, 0.05, mt.CHROME, bevel=0.02, center=(0, 0.78, 2.19)))
    c.lamps(2.18, 0.84, 0.72, w=0.32, h=0.14)
    c.lamps(-2.17, 0.95, 0.8, w=0.16, h=0.3, front=False)
    c.add(box(0.6, 0.6, 0.22, mt.TRIM, center=(0, 1.1, -2.2)))
    c.add(cylinder(0.34, 0.2, mt.TYRE, segments=12, axis="z").translate(0, 1.12, -2.42))
    c.plate_at(2.29, 0.44, 1)
    c.plate_at(-2.27, 0.44, -1)
    c.mirrors(0.62, 1.3, 1.0)
    c.doors([0.88, -0.55, -1.5], 0.42, 1.08, 0.96)
    c.spoiler = (0.0, None, -1.8)
    c.decal = (0.0, None, 1.45)
    return c.nodes()


def muscle():
    """Viper: a long bonnet with a scoop, a short deck and wide rear haunches."""
    c = Car((0.82, 0.1, 0.12), 0.36, 0.3, 1.56, (1.35, -1.4), rim="spoke5")
    top = [(2.25, 0.22), (2.3, 0.34), (2.28, 0.72), (2.15, 0.84), (0.3, 0.9), (-1.6, 0.9), (-2.15, 0.88),
           (-2.25, 0.7), (-2.25, 0.36), (-2.2, 0.22)]
    c.hull(top, 1.86, bottom_y=0.2, chamfer=0.08, arch_gap=0.04)
    cab = [(0.25, 0.8), (-0.45, 1.26), (-1.1, 1.27), (-1.62, 0.86), (-1.62, 0.8)]
    c.cabin(cab, 1.5, 0.86, chamfer=0.12)
    for s in (-1, 1):
        hips = [(-0.95, 0.6), (-0.7, 0.84), (-1.95, 0.86), (-1.85, 0.6)]
        c.add(prism(hips, 0.08, c.paint, axis="x", t0=s * 0.93 - 0.04, chamfer=0.03))
    scoop = [(1.5, 0.83), (0.8, 0.83), (0.85, 0.98), (1.35, 0.9)]
    c.add(prism(scoop, 0.5, c.paint, axis="x", chamfer=0.04))
    c.add(box(0.4, 0.08, 0.04, mt.BLACK, center=(0, 0.91, 0.84)))
    c.bumper(2.3, 0.3, 1.84, h=0.14, depth=0.14, mat=mt.CHROME)
    c.bumper(-2.28, 0.32, 1.84, h=0.14, depth=0.14, mat=mt.CHROME)
    c.add(box(1.3, 0.26, 0.05, mt.BLACK, bevel=0.02, center=(0, 0.55, 2.29)))
    c.lamps(2.28, 0.56, 0.7, w=0.22, h=0.2)
    c.lamps(-2.26, 0.66, 0.55, w=0.5, h=0.12, front=False)
    for s in (-0.4, 0.4):
        c.add(cylinder(0.05, 0.2, mt.CHROME, segments=8, axis="z").translate(s, 0.22, -2.4))
    c.plate_at(2.38, 0.32, 1)
    c.plate_at(-2.34, 0.52, -1)
    c.mirrors(0.05, 0.95, 0.9)
    c.doors([0.28, -0.95], 0.3, 0.82, 0.72)
    c.spoiler = (0.0, None, -1.95)
    c.decal = (0.0, None, 1.6)
    # racing stripes over bonnet, roof and deck (not across the glass)
    _stripes(c, [(2.12, 0.84), (0.3, 0.902)])
    _stripes(c, [(-0.42, 1.262), (-1.12, 1.27)])
    _stripes(c, [(-1.64, 0.88), (-2.12, 0.865)])
    return c.nodes()


def _stripes(c, path):
    """Two thin white stripes following a profile path (z, y) over the body."""
    for x0 in (-0.3, 0.1):
        for (z0, y0), (z1, y1) in zip(path, path[1:]):
            if abs(z1 - z0) < 1e-3 and abs(y1 - y0) < 1e-3:
                continue
            pts = [(x0, y0 + 0.012, z0), (x0 + 0.2, y0 + 0.012, z0), (x0 + 0.2, y1 + 0.012, z1), (x0, y1 + 0.012, z1)]
            c.add(quad(pts, mt.WHITE, outward=(0, 1, 0)))


def sports():
    """Nova GT: a low wedge with a long flat rear deck, wide and planted."""
    c = Car((0.1, 0.78, 0.62), 0.33, 0.3, 1.62, (1.35, -1.3), rim="spoke5")
    top = [(2.15, 0.2), (2.22, 0.3), (2.2, 0.5), (1.6, 0.79), (1.0, 0.85), (0.4, 0.87), (-1.6, 0.92),
           (-2.05, 0.9), (-2.15, 0.74), (-2.12, 0.32), (-2.05, 0.2)]
    c.hull(top, 1.9, bottom_y=0.16, chamfer=0.07)
    cab = [(0.6, 0.76), (-0.2, 1.15), (-0.75, 1.17), (-1.55, 0.9), (-1.55, 0.76)]
    c.cabin(cab, 1.44, 0.84, chamfer=0.15)
    for s in (-1, 1):
        c.add(box(0.05, 0.18, 0.9, mt.BLACK, bevel=0.02, center=(s * 0.955, 0.5, -0.2)))
    c.add(box(1.7, 0.06, 0.3, mt.BLACK, bevel=0.02, center=(0, 0.2, 2.1)))
    c.add(box(1.5, 0.14, 0.04, mt.BLACK, bevel=0.02, center=(0, 0.3, 2.2)))
    c.add(box(1.6, 0.14, 0.1, mt.BLACK, bevel=0.02, center=(0, 0.3, -2.12)))
    c.lamps(2.0, 0.58, 0.62, w=0.4, h=0.08)
    c.lamps(-2.1, 0.74, 0.6, w=0.5, h=0.08, front=False)
    c.plate_at(2.2, 0.36, 1)
    c.plate_at(-2.15, 0.5, -1)
    c.mirrors(0.3, 0.88, 0.84)
    c.doors([0.6, -0.7], 0.26, 0.8, 0.7)
    c.spoiler = (0.0, None, -1.85)
    c.decal = (0.0, None, 1.1)
    return c.nodes()


# the three-box saloon shared by the police car and the traffic sedan (side profile, z forward)
SALOON_TOP = [(2.15, 0.24), (2.2, 0.36), (2.18, 0.68), (2.05, 0.8), (0.9, 0.89), (-1.45, 0.9), (-2.1, 0.88),
              (-2.18, 0.74), (-2.2, 0.36), (-2.12, 0.24)]
SALOON_CABIN = [(0.85, 0.82), (0.15, 1.42), (-0.9, 1.44), (-1.5, 0.9), (-1.5, 0.82)]


def police():
    """Ghost: a saloon in black and white with a light bar and a push bar."""
    c = Car((0.08, 0.09, 0.12), 0.34, 0.26, 1.54, (1.35, -1.35), rim="disc")
    c.hull(SALOON_TOP, 1.8, bottom_y=0.22, chamfer=0.09)
    c.cabin(SALOON_CABIN, 1.6, 0.9, pillar_z=-0.35, chamfer=0.12)
    # white doors: the livery
    for s in (-1, 1):
        door = [(-1.05, 0.4), (0.75, 0.4), (0.75, 0.84), (-1.05, 0.86)]
        c.add(prism(door, 0.02, mt.WHITE, axis="x", t0=s * 0.9 - 0.01))
    c.add(box(1.2, 0.12, 0.3, mt.BLACK, bevel=0.03, center=(0, 1.48, -0.35)))
    c.add(box(0.5, 0.12, 0.26, mt.SIREN_BLUE, bevel=0.03, center=(0.3, 1.55, -0.35)))
    c.add(box(0.5, 0.12, 0.26, mt.SIREN_RED, bevel=0.03, center=(-0.3, 1.55, -0.35)))
    c.add(box(1.1, 0.1, 0.1, mt.BLACK, bevel=0.02, center=(0, 0.62, 2.38)))
    for s in (-0.4, 0.4):
        c.add(box(0.08, 0.5, 0.08, mt.BLACK, bevel=0.02, center=(s, 0.5, 2.32)))
    c.bumper(2.22, 0.34, 1.8, h=0.18, depth=0.14)
    c.bumper(-2.2, 0.34, 1.8, h=0.18, depth=0.14)
    c.add(box(1.0, 0.2, 0.05, mt.TRIM, bevel=0.02, center=(0, 0.6, 2.19)))
    c.lamps(2.17, 0.64, 0.68, w=0.3, h=0.12)
    c.lamps(-2.18, 0.72, 0.66, w=0.36, h=0.12, front=False)
    c.plate_at(2.3, 0.36, 1)
    c.plate_at(-2.26, 0.54, -1)
    c.mirrors(0.7, 1.0, 0.9)
    c.doors([0.75, -0.2, -1.05], 0.42, 0.84, 0.76, out=0.013)
    c.spoiler = (0.0, None, -1.85)
    c.decal = (0.0, None, 1.5)
    return c.nodes()


def enemy_pickup():
    """The chaser: a red pickup with a bull bar and a roll bar with lamps."""
    c = Car(mt.ENEMY_RED, 0.42, 0.32, 1.64, (1.45, -1.35), rim="spoke3")
    _pickup_body(c, bull_bar=True, roll_bar=True)
    return c.nodes()


def enemy_truck():
    """The later chaser: a big red tow truck with a boom and a hook."""
    c = Car(mt.ENEMY_RED, 0.45, 0.36, 2.0, (1.95, -1.6), rim="spoke5")
    top = [(2.8, 0.45), (2.85, 0.6), (2.82, 1.25), (2.6, 1.32), (1.2, 1.36), (-2.8, 1.2), (-2.85, 1.1),
           (-2.85, 0.55), (-2.8, 0.45)]
    c.hull(top, 2.2, bottom_y=0.45, chamfer=0.08, arch_gap=0.06)
    cab = [(1.2, 1.3), (0.9, 2.4), (-0.45, 2.45), (-0.5, 1.3)]
    c.cabin(cab, 2.1, 1.36, pillar_z=0.25, chamfer=0.1)
    c.add(box(2.2, 0.12, 2.2, mt.DARK_METAL, center=(0, 1.26, -1.7)))
    c.add(box(0.6, 0.7, 0.6, mt.DARK_METAL, bevel=0.05, center=(0, 1.65, -1.3)))
    # the boom rises from its turret over the tail, the hook hanging from its end
    c.add(beam((0, 1.95, -1.25), (0, 2.75, -3.35), 0.28, mt.WHITE))
    c.add(beam((0, 1.95, -1.6), (0, 2.45, -2.6), 0.12, mt.DARK_METAL))
    c.add(box(0.04, 1.2, 0.04, mt.BLACK, center=(0, 1.55, -3.4), base=True))
    c.add(box(0.26, 0.2, 0.12, mt.DARK_METAL, bevel=0.03, center=(0, 1.45, -3.4), base=True))
    c.add(box(1.9, 0.16, 0.22, mt.DARK_METAL, bevel=0.04, center=(0, 0.7, -2.92)))
    c.add(box(1.0, 0.12, 0.3, mt.INDICATOR, bevel=0.03, center=(0, 2.5, -0.05)))
    for s in (-1, 1):
        c.add(box(0.1, 0.6, 1.3, mt.TRIM, bevel=0.03, center=(s * 1.1, 1.05, -1.65)))
    for s in (-0.65, 0.65):
        c.add(box(0.1, 0.8, 0.1, mt.CHROME, bevel=0.02, center=(s, 1.0, 2.98)))
    c.add(box(1.5, 0.1, 0.1, mt.CHROME, bevel=0.02, center=(0, 1.4, 2.98)))
    c.add(box(1.5, 0.1, 0.1, mt.CHROME, bevel=0.02, center=(0, 0.7, 2.98)))
    c.bumper(2.88, 0.58, 2.2, h=0.26, depth=0.16, mat=mt.CHROME)
    c.add(box(1.4, 0.4, 0.05, mt.CHROME, bevel=0.02, center=(0, 1.0, 2.84)))
    c.lamps(2.84, 1.08, 0.88, w=0.26, h=0.2)
    c.lamps(-2.88, 0.85, 0.92, w=0.2, h=0.26, front=False)
    c.plate_at(2.96, 0.58, 1)
    c.plate_at(-2.98, 0.72, -1)
    c.mirrors(1.0, 1.9, 1.2)
    c.doors([1.15, -0.42], 0.55, 1.34, 1.2)
    c.spoiler = (0.0, None, -0.4)
    c.decal = (0.0, None, 2.0)
    return c.nodes()


GARAGE = {"hatchback": hatchback, "pickup": pickup, "suv": suv, "muscle": muscle, "sports": sports,
          "police": police, "enemy_pickup": enemy_pickup, "enemy_truck": enemy_truck}


# ---------------------------------------------------------------- traffic

# A street holds a dozen of these at once and the sun's shadow draws each
# again: plain hubcaps and ten facets take a car from about 2 600 triangles
# drawn to 1 500, a difference no one sees from a traffic car's distance.
TRAFFIC_WHEELS = {"rim": "hubcap", "wheel_segments": 10}

def _traffic_car(kind):
    colours = {"sedan": (0.55, 0.58, 0.62), "hatch": (0.3, 0.5, 0.8)}
    c = Car(colours[kind], 0.34, 0.24, 1.52, (1.35, -1.35) if kind == "sedan" else (1.2, -1.15),
            **TRAFFIC_WHEELS)
    if kind == "sedan":
        c.hull(SALOON_TOP, 1.78, bottom_y=0.22)
        c.cabin(SALOON_CABIN, 1.58, 0.9, pillar_z=-0.35)
        fz, rz = 2.2, -2.2
    else:
        top = [(1.85, 0.24), (1.9, 0.36), (1.88, 0.66), (1.75, 0.8), (1.2, 0.89), (0.5, 0.95), (-1.7, 0.96),
               (-1.85, 0.9), (-1.88, 0.36), (-1.82, 0.24)]
        c.hull(top, 1.72, bottom_y=0.22, chamfer=0.11)
        c.cabin([(0.5, 0.9), (-0.15, 1.42), (-1.5, 1.42), (-1.78, 0.92), (-1.78, 0.88)], 1.54, 0.94,
                pillar_z=-0.6, chamfer=0.12)
        fz, rz = 1.9, -1.88
    c.bumper(fz, 0.34, 1.76, h=0.18, depth=0.14)
    c.bumper(rz, 0.34, 1.76, h=0.18, depth=0.14)
    c.lamps(fz - 0.04, 0.64, 0.62, w=0.3, h=0.12)
    c.lamps(rz + 0.04, 0.72, 0.64, w=0.28, h=0.14, front=False)
    c.plate_at(fz + 0.08, 0.36, 1)
    c.plate_at(rz - 0.08, 0.54, -1)
    c.mirrors(0.6 if kind == "sedan" else 0.35, 1.0, 0.88)
    c.doors([0.85, -0.35, -1.4] if kind == "sedan" else [0.5, -0.6], 0.3, 0.88, 0.78)
    return c.nodes()


def sedan():
    return _traffic_car("sedan")


def hatch():
    return _traffic_car("hatch")


def van():
    c = Car((0.92, 0.92, 0.9), 0.36, 0.26, 1.66, (1.55, -1.5), **TRAFFIC_WHEELS)
    top = [(2.45, 0.3), (2.5, 0.42), (2.48, 0.8), (2.3, 0.94), (1.8, 1.06), (1.5, 1.1), (-2.4, 1.1),
           (-2.45, 0.42), (-2.4, 0.3)]
    c.hull(top, 1.9, bottom_y=0.3, chamfer=0.08)
    cab = [(1.55, 1.06), (0.95, 1.95), (0.7, 2.12), (-2.3, 2.12), (-2.4, 1.06)]
    c.cabin(cab, 1.86, 1.1, chamfer=0.1, glass_sides=False)
    for s in (-1, 1):
        side = [(0.82, 1.24), (1.45, 1.24), (0.95, 1.9), (0.82, 1.95)]
        c.add(Mesh().add([(s * 0.935, y, z) for z, y in side], mt.GLASS, outward=(s, 0, 0)))
    c.add(box(1.92, 0.08, 4.7, mt.TRIM, center=(0, 0.75, -0.05)))
    c.bumper(2.5, 0.4, 1.9, h=0.2, depth=0.14)
    c.bumper(-2.46, 0.4, 1.9, h=0.2, depth=0.14)
    c.lamps(2.44, 0.82, 0.7, w=0.3, h=0.14)
    c.lamps(-2.43, 0.9, 0.84, w=0.14, h=0.4, front=False)
    c.plate_at(2.58, 0.42, 1)
    c.plate_at(-2.54, 0.62, -1)
    c.mirrors(1.35, 1.3, 1.0)
    return c.nodes()


def bus():
    c = Car((0.95, 0.74, 0.14), 0.5, 0.34, 2.3, (3.1, -2.6), **TRAFFIC_WHEELS)
    top = [(5.0, 0.4), (5.05, 0.55), (5.0, 3.05), (4.8, 3.18), (-4.85, 3.18), (-5.0, 3.05), (-5.05, 0.55),
           (-5.0, 0.4)]
    c.hull(top, 2.5, bottom_y=0.38, chamfer=0.1, arch_gap=0.06)
    for s in (-1, 1):
        band = [(-4.7, 1.5), (4.2, 1.5), (4.2, 2.7), (-4.7, 2.7)]
        c.add(Mesh().add([(s * 1.253, y, z) for z, y in band], mt.GLASS, outward=(s, 0, 0)))
        for k in range(7):
            z = -4.0 + k * 1.3
            c.add(box(0.02, 1.2, 0.14, c.paint, center=(s * 1.258, 2.1, z)))
        door = [(3.2, 0.5), (4.3, 0.5), (4.3, 2.7), (3.2, 2.7)]
        if s < 0:
            c.add(Mesh().add([(s * 1.256, y, z) for z, y in door], mt.GLASS, outward=(s, 0, 0)))
    c.add(quad([(1.15, 1.1, 5.04), (-1.15, 1.1, 5.04), (-1.15, 2.9, 5.04), (1.15, 2.9, 5.04)], mt.GLASS,
               outward=(0, 0, 1)))
    c.add(quad([(1.0, 2.0, -5.04), (-1.0, 2.0, -5.04), (-1.0, 2.9, -5.04), (1.0, 2.9, -5.04)], mt.GLASS,
               outward=(0, 0, -1)))
    c.add(box(2.52, 0.1, 10.0, mt.WHITE, center=(0, 1.32, 0)))
    c.add(box(1.6, 0.2, 2.2, mt.TRIM, bevel=0.05, center=(0, 3.16, -2.5), base=True))
    c.bumper(5.05, 0.5, 2.5, h=0.3, depth=0.16)
    c.bumper(-5.05, 0.5, 2.5, h=0.3, depth=0.16)
    c.lamps(5.02, 0.8, 0.95, w=0.36, h=0.16)
    c.lamps(-5.03, 0.9, 1.0, w=0.2, h=0.4, front=False)
    c.plate_at(5.13, 0.52, 1)
    c.plate_at(-5.13, 0.75, -1)
    c.mirrors(4.7, 2.5, 1.35)
    return c.nodes()


TRAFFIC = {"sedan": sedan, "hatch": hatch, "van": van, "bus": bus}


# ---------------------------------------------------------------- customisation parts

def spoilers():
    """Four wings, origin at the mounting base centre, 1.6 m wide."""
    wing = mt.M("Spoiler", (0.12, 0.12, 0.14), metallic=0.2, roughness=0.4)
    accent = mt.M("Spoiler_Accent", (0.85, 0.1, 0.1), roughness=0.4)
    out = []
    # 0: a low lip along the deck
    m = prism([(0.12, 0.0), (-0.12, 0.0), (-0.14, 0.09), (0.06, 0.05)], 1.5, wing, axis="x", chamfer=0.015)
    out.append(m)
    # 1: a classic wing on two posts
    m = Mesh()
    for s in (-0.5, 0.5):
        m.extend(box(0.05, 0.3, 0.12, wing, bevel=0.015, center=(s, 0.15, 0)))
    m.extend(prism([(0.16, 0.3), (-0.16, 0.3), (-0.18, 0.36), (0.1, 0.34)], 1.6, wing, axis="x", chamfer=0.02)
             .translate(0, 0, 0))
    out.append(m)
    # 2: a tall race wing with end plates
    m = Mesh()
    for s in (-0.35, 0.35):
        m.extend(prism([(0.08, 0.0), (-0.08, 0.0), (-0.14, 0.5), (0.0, 0.5)], 0.04, wing, axis="x",
                       t0=s - 0.02, chamfer=0.01))
    m.extend(prism([(0.22, 0.48), (-0.22, 0.5), (-0.24, 0.58), (0.16, 0.55)], 1.6, accent, axis="x", chamfer=0.02))
    for s in (-1, 1):
        m.extend(box(0.03, 0.28, 0.5, wing, bevel=0.01, center=(s * 0.815, 0.5, -0.02)))
    out.append(m)
    # 3: a ducktail rising from the deck
    m = prism([(0.3, 0.0), (-0.2, 0.0), (-0.26, 0.18), (-0.1, 0.16)], 1.6, wing, axis="x", chamfer=0.05)
    out.append(m)
    return [Node("Spoiler%d" % i, mesh) for i, mesh in enumerate(out)]


def tyres():
    """Four wheel designs of radius 0.5 m and width 0.4 m (the content scales them to a car)."""
    # materials are keyed by name within a file, so each rim colour has its own name
    gold = mt.M("Rim_Gold", (0.85, 0.68, 0.25), metallic=0.9, roughness=0.3)
    black = mt.M("Rim_Black", (0.12, 0.12, 0.13), metallic=0.5, roughness=0.4)
    designs = [wheel(0.5, 0.4, "spoke5"), wheel(0.5, 0.4, "disc", rim_mat=black),
               wheel(0.5, 0.4, "mesh", rim_mat=gold), wheel(0.5, 0.4, "spoke3")]
    return [Node("Tyre%d" % i, m) for i, m in enumerate(designs)]


def decals():
    """Four flat decals, 1 m wide (X) by 2 m long (Z), 5 mm thick on y = 0..0.005."""
    white = mt.M("Decal_White", (0.96, 0.96, 0.94), roughness=0.4)
    black = mt.M("Decal_Black", (0.06, 0.06, 0.07), roughness=0.4)
    flame_y = mt.M("Decal_Flame", (1.0, 0.72, 0.1), roughness=0.4)
    flame_r = mt.M("Decal_FlameRed", (0.95, 0.25, 0.08), roughness=0.4)

    def slab(poly, mat, layer=0):
        # poly in (x, z); layers 0, 1, 2 are 3 mm slabs stepped by 1 mm, so overlapping colours never fight
        return prism([(x, z) for x, z in poly], 0.003, mat, axis="y", t0=0.001 * layer)
    out = []
    m = Mesh()
    # twin stripes with pinstripes at the edges: the whole 1 x 2 m
    for x0, w in ((-0.5, 0.04), (-0.4, 0.3), (0.1, 0.3), (0.46, 0.04)):
        m.extend(slab([(x0, -1.0), (x0 + w, -1.0), (x0 + w, 1.0), (x0, 1.0)], white))
    out.append(m)
    m = Mesh()
    # flames licking back from the front edge (+Z): three tongues over the full width and length
    for i, x in enumerate((-0.33, 0.0, 0.33)):
        tip = -1.0 if i == 1 else -0.5
        tongue = [(x - 0.17, 1.0), (x + 0.17, 1.0), (x + 0.15, 0.4), (x + 0.05, tip), (x + 0.0, 0.2),
                  (x - 0.06, tip + 0.25), (x - 0.15, 0.4)]
        m.extend(slab(tongue, flame_r))
        inner = [(x - 0.09, 1.0), (x + 0.09, 1.0), (x + 0.08, 0.55), (x + 0.02, tip * 0.6 + 0.2), (x - 0.03, 0.45)]
        m.extend(slab(inner, flame_y, layer=1))
    out.append(m)
    m = Mesh()
    ring = [(0.5 * math.cos(a * math.pi / 8), 0.5 * math.sin(a * math.pi / 8)) for a in range(16)]
    for x0 in (-0.06, 0.02):
        m.extend(slab([(x0, -1.0), (x0 + 0.04, -1.0), (x0 + 0.04, 1.0), (x0, 1.0)], black))
    m.extend(slab(ring, white, layer=1))
    digits = [[(-0.2, -0.26), (-0.05, -0.26), (-0.05, 0.26), (-0.2, 0.26)],   # a "1"
              [(0.02, 0.14), (0.22, 0.14), (0.22, 0.26), (0.02, 0.26)],
              [(0.16, -0.06), (0.22, -0.06), (0.22, 0.14), (0.16, 0.14)],
              [(0.02, -0.06), (0.22, -0.06), (0.22, 0.04), (0.02, 0.04)],
              [(0.02, -0.26), (0.08, -0.26), (0.08, -0.06), (0.02, -0.06)],
              [(0.02, -0.26), (0.22, -0.26), (0.22, -0.16), (0.02, -0.16)]]   # a "2" in bars
    # glTF +X is the car's left: mirror the figures so they read from the chase camera behind
    for d in digits:
        m.extend(slab([(-x, z) for x, z in d], black, layer=2))
    out.append(m)
    m = Mesh()
    n = 4
    for row in range(8):
        for col in range(n):
            mat = black if (row + col) % 2 else white
            x0, z0 = -0.5 + col * 0.25, -1.0 + row * 0.25
            m.extend(slab([(x0, z0), (x0 + 0.25, z0), (x0 + 0.25, z0 + 0.25), (x0, z0 + 0.25)], mat))
    out.append(m)
    return [Node("Decal%d" % i, mesh) for i, mesh in enumerate(out)]


def parts():
    return spoilers() + tyres() + decals()
