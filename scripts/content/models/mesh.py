"""The mesh toolkit: faceted shapes made of flat polygons, each face with its material.

Everything is in metres, +Y up. Shapes are built around the origin and then
moved with translate/rotate/scale (each returns the mesh, so calls chain).
Faces are oriented outwards when they are made; a mirroring transform keeps
them so by reversing the winding.
"""
import math
import random


class Face:
    __slots__ = ("pts", "uvs", "tris", "mat")

    def __init__(self, pts, mat, uvs=None, tris=None):
        self.pts = pts
        self.mat = mat
        self.uvs = uvs
        self.tris = tris


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def face_normal(pts):
    """The unnormalised Newell normal of a polygon (zero for a degenerate one)."""
    nx = ny = nz = 0.0
    n = len(pts)
    for i in range(n):
        x0, y0, z0 = pts[i]
        x1, y1, z1 = pts[(i + 1) % n]
        nx += (y0 - y1) * (z0 + z1)
        ny += (z0 - z1) * (x0 + x1)
        nz += (x0 - x1) * (y0 + y1)
    return (nx, ny, nz)


def same_look(a, b):
    """Whether two materials draw alike (the game finds materials by name: one name, one look per file)."""
    return a is b or vars(a) == vars(b)


class Mesh:
    """A list of faces; by_material() groups them for writing."""

    def __init__(self, faces=None):
        self.faces = list(faces or [])

    def add(self, pts, mat, uvs=None, tris=None, outward=None):
        """Adds a polygon; with `outward`, its winding is flipped where it faces the other way."""
        pts = [tuple(float(c) for c in p) for p in pts]
        if outward is not None and _dot(face_normal(pts), outward) < 0:
            pts.reverse()
            if uvs:
                uvs = list(reversed(uvs))
            if tris:
                n = len(pts) - 1
                tris = [(n - a, n - c, n - b) for a, b, c in tris]
        self.faces.append(Face(pts, mat, uvs, tris))
        return self

    def extend(self, *others):
        for o in others:
            self.faces.extend(Face(list(f.pts), f.mat, f.uvs, f.tris) for f in o.faces)
        return self

    def copy(self):
        return Mesh().extend(self)

    def triangle_count(self):
        return sum(len(f.tris) if f.tris else len(f.pts) - 2 for f in self.faces)

    def by_material(self):
        groups = {}
        order = []
        for f in self.faces:
            if f.mat.name not in groups:
                groups[f.mat.name] = (f.mat, [])
                order.append(f.mat.name)
            elif not same_look(groups[f.mat.name][0], f.mat):
                raise ValueError("two different materials are both named %r" % f.mat.name)
            groups[f.mat.name][1].append(f)
        return [groups[n] for n in order]

    def map(self, fn, flips=False):
        for f in self.faces:
            f.pts = [fn(p) for p in f.pts]
            if flips:
                f.pts.reverse()
                if f.uvs:
                    f.uvs = list(reversed(f.uvs))
                if f.tris:
                    n = len(f.pts) - 1
                    f.tris = [(n - a, n - c, n - b) for a, b, c in f.tris]
        return self

    def translate(self, x=0.0, y=0.0, z=0.0):
        return self.map(lambda p: (p[0] + x, p[1] + y, p[2] + z))

    def scale(self, sx, sy=None, sz=None):
        sy = sx if sy is None else sy
        sz = sx if sz is None else sz
        return self.map(lambda p: (p[0] * sx, p[1] * sy, p[2] * sz), flips=sx * sy * sz < 0)

    def rotate(self, axis, degrees):
        c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
        if axis == "x":
            return self.map(lambda p: (p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c))
        if axis == "y":
            return self.map(lambda p: (p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c))
        return self.map(lambda p: (p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2]))

    def mirrored_x(self):
        """A copy reflected across x = 0 (the other side of a car)."""
        return self.copy().scale(-1, 1, 1)

    def recolour(self, old, new):
        for f in self.faces:
            if f.mat is old:
                f.mat = new
        return self

    def bounds(self):
        pts = [p for f in self.faces for p in f.pts]
        return ([min(p[i] for p in pts) for i in range(3)], [max(p[i] for p in pts) for i in range(3)])


# ---------------------------------------------------------------- 2D helpers

def signed_area(poly):
    return 0.5 * sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
                     for i in range(len(poly)))


def ccw(poly):
    return list(poly) if signed_area(poly) > 0 else list(reversed(poly))


def inset(poly, d, edge_d=None):
    """A counter-clockwise polygon moved inwards by d along each edge (mitred corners).

    edge_d(i) may give edge i (vertex i to i + 1) its own distance, 0 to keep it in place. Next to
    short edges the move shrinks and sharp mitres are cut short, so a profile cannot fold over.
    """
    n = len(poly)
    normals, lengths, dist = [], [], []
    for i in range(n):
        p, q = poly[i], poly[(i + 1) % n]
        ex, ey = q[0] - p[0], q[1] - p[1]
        length = math.hypot(ex, ey) or 1.0
        normals.append((-ey / length, ex / length))
        lengths.append(length)
        dist.append(d if edge_d is None else edge_d(i))
    out = []
    for i in range(n):
        n0, n1 = normals[i - 1], normals[i]
        limit = min(d, 0.4 * min(lengths[i - 1], lengths[i]))
        d0, d1 = min(dist[i - 1], limit), min(dist[i], limit)
        det = n0[0] * n1[1] - n0[1] * n1[0]
        if d0 > 0 and d1 > 0:
            d0 = d1 = min(d0, d1)
        if abs(det) < 0.2:
            # (nearly) straight on: step along the mean normal
            mx, my = n0[0] + n1[0], n0[1] + n1[1]
            ml = math.hypot(mx, my) or 1.0
            x, y = mx / ml * min(d0, d1), my / ml * min(d0, d1)
        else:
            # the point whose distance from the previous edge's line is d0 and from the next one's is d1
            x = (d0 * n1[1] - d1 * n0[1]) / det
            y = (n0[0] * d1 - n1[0] * d0) / det
        reach = math.hypot(x, y)
        if reach > 2.5 * max(d0, d1, 1e-9):
            x, y = x * 2.5 * max(d0, d1) / reach, y * 2.5 * max(d0, d1) / reach
        out.append((poly[i][0] + x, poly[i][1] + y))
    return out


def simplify(poly, min_length):
    """Drops vertices that make edges shorter than min_length (they fold over when chamfered).

    Returns the points and, for each remaining edge, the index of the original edge it stands for
    (the longer of two merged edges), so per-edge materials follow.
    """
    idx = list(range(len(poly)))
    origin = list(range(len(poly)))
    merged = True
    while merged and len(idx) > 3:
        merged = False
        for k in range(len(idx)):
            k1, k2 = (k + 1) % len(idx), (k + 2) % len(idx)
            a, b, c = poly[idx[k]], poly[idx[k1]], poly[idx[k2]]
            if math.hypot(b[0] - a[0], b[1] - a[1]) < min_length:
                if math.hypot(c[0] - b[0], c[1] - b[1]) > math.hypot(b[0] - a[0], b[1] - a[1]):
                    origin[k] = origin[k1]
                del idx[k1]
                del origin[k1]
                merged = True
                break
    return [poly[i] for i in idx], origin


def triangulate(poly):
    """Ear-clipping triangles (index triples) of a simple counter-clockwise polygon."""
    idx = list(range(len(poly)))
    tris = []

    def inside(p, a, b, c):
        def side(p1, p2, p3):
            return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])
        d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
        return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))

    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        for k in range(len(idx)):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = poly[i0], poly[i1], poly[i2]
            cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
            if cross <= 1e-12:
                continue
            if any(inside(poly[j], a, b, c) for j in idx if j not in (i0, i1, i2)):
                continue
            tris.append((i0, i1, i2))
            idx.pop(k)
            break
        else:
            # numerically awkward remainder: fan it rather than lose the cap
            tris.extend((idx[0], idx[j], idx[j + 1]) for j in range(1, len(idx) - 1))
            return tris
    if len(idx) == 3:
        tris.append(tuple(idx))
    return tris


def arc(cx, cy, r, a0, a1, steps):
    """Points on a circle from angle a0 to a1 (degrees), both ends included."""
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def rounded_rect(w, h, r, steps=2, cx=0.0, cy=0.0):
    """A counter-clockwise rectangle, its corners rounded (faceted) with radius r when r > 0."""
    hw, hh = w / 2, h / 2
    if r <= 0:
        return [(cx + hw, cy - hh), (cx + hw, cy + hh), (cx - hw, cy + hh), (cx - hw, cy - hh)]
    pts = []
    for (x, y, a) in ((hw - r, -hh + r, -90), (hw - r, hh - r, 0), (-hw + r, hh - r, 90), (-hw + r, -hh + r, 180)):
        pts.extend(arc(cx + x, cy + y, r, a, a + 90, steps))
    return pts


# ---------------------------------------------------------------- solids

def _folds(poly, moved):
    """Whether an inset polygon turned over: an edge reversed or two edges crossing."""
    n = len(poly)
    if signed_area(moved) <= 0:
        return True
    for i in range(n):
        j = (i + 1) % n
        if ((poly[j][0] - poly[i][0]) * (moved[j][0] - moved[i][0])
                + (poly[j][1] - poly[i][1]) * (moved[j][1] - moved[i][1])) < 0:
            return True

    def side(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
    for i in range(n):
        a, b = moved[i], moved[(i + 1) % n]
        for k in range(i + 2, n):
            if i == 0 and k == n - 1:
                continue
            c, d = moved[k], moved[(k + 1) % n]
            if side(a, b, c) * side(a, b, d) < 0 and side(c, d, a) * side(c, d, b) < 0:
                return True
    return False


def _axis_map(axis):
    # (u, v, t) -> xyz: profile coordinates u, v and the extrusion coordinate t
    if axis == "x":
        return lambda u, v, t: (t, v, u)
    if axis == "y":
        return lambda u, v, t: (u, t, v)
    return lambda u, v, t: (u, v, t)


def prism(profile, length, mat, axis="z", chamfer=0.0, side_mat=None, cap_mat=None, t0=None, flat_edges=()):
    """A profile polygon (u, v) extruded over `length` along `axis`, its cap edges chamfered.

    axis "x": u is z, v is y (a car's side profile); "z": u is x, v is y; "y": u is x, v is z.
    side_mat(i) may give the material of the faces along profile edge i; edges listed in
    flat_edges keep a square edge (no chamfer), e.g. wheel arches cut through the body.
    """
    if signed_area(profile) < 0:
        n_in = len(profile)
        flat_edges = {(n_in - 2 - i) % n_in for i in flat_edges}
    poly = ccw(profile)
    to3 = _axis_map(axis)
    a = -length / 2 if t0 is None else t0
    b = a + length
    c = min(chamfer, length / 2 - 1e-4) if chamfer > 0 else 0.0
    origin = list(range(len(poly)))
    if c > 0:
        poly, origin = simplify(poly, 0.8 * c)
    n = len(poly)
    small = poly
    while c > 0:
        small = inset(poly, c, (lambda i: 0.0 if origin[i] in flat_edges else c))
        if not _folds(poly, small):
            break
        # the profile is thinner somewhere than twice the chamfer: bevel less rather than fold
        c = c * 0.6 if c > 0.005 else 0.0
        small = poly
    rings = [(small, a), (poly, a + c), (poly, b - c), (small, b)] if c > 0 else [(poly, a), (poly, b)]
    m = Mesh()
    cx = sum(p[0] for p in poly) / n
    cy = sum(p[1] for p in poly) / n
    for r in range(len(rings) - 1):
        (p0, ta), (p1, tb) = rings[r], rings[r + 1]
        for i in range(n):
            j = (i + 1) % n
            quad = [to3(p0[i][0], p0[i][1], ta), to3(p0[j][0], p0[j][1], ta),
                    to3(p1[j][0], p1[j][1], tb), to3(p1[i][0], p1[i][1], tb)]
            ex, ey = poly[j][0] - poly[i][0], poly[j][1] - poly[i][1]
            mid_t = (ta + tb) / 2
            outward_t = 0.0 if r == 1 or c == 0 else (-1.0 if r == 0 else 1.0)
            o = _sub(to3(cx + ey, cy - ex, mid_t + outward_t), to3(cx, cy, mid_t))
            mat_i = side_mat(origin[i]) if side_mat else mat
            if face_normal(quad) != (0.0, 0.0, 0.0):
                m.add(quad, mat_i, outward=o)
    # the cap is the inset ring: triangulated on its own, as insetting can change which ears are valid
    tris = triangulate(ccw(small)) if signed_area(small) > 0 else triangulate(poly)
    for ring, t, sign in ((rings[0][0], a, -1), (rings[-1][0], b, 1)):
        pts = [to3(p[0], p[1], t) for p in ring]
        o = _sub(to3(0, 0, sign), to3(0, 0, 0))
        m.add(pts, cap_mat or mat, tris=list(tris), outward=o)
    return m


def box(sx, sy, sz, mat, bevel=0.0, center=(0.0, 0.0, 0.0), base=False):
    """An axis-aligned box with bevelled edges (26 faces); base=True puts its bottom at center's y."""
    b = min(bevel, sx / 2 - 1e-4, sy / 2 - 1e-4, sz / 2 - 1e-4) if bevel > 0 else 0.0
    h = (sx / 2, sy / 2, sz / 2)
    cx, cy, cz = center[0], center[1] + (sy / 2 if base else 0.0), center[2]
    m = Mesh()

    def vert(axis, corner):
        # the corner as seen from the face across `axis`: the other two coordinates pulled in by b
        return tuple(cc + s * (h[i] - (0 if i == axis else b)) for i, (s, cc) in enumerate(zip(corner, (cx, cy, cz))))
    signs = (-1, 1)
    corners = [(x, y, z) for x in signs for y in signs for z in signs]
    for axis in range(3):
        for s in signs:
            cs = [c for c in corners if c[axis] == s]
            o1, o2 = [i for i in range(3) if i != axis]
            cs.sort(key=lambda c: math.atan2(c[o2], c[o1]))
            outward = tuple(s if i == axis else 0 for i in range(3))
            m.add([vert(axis, c) for c in cs], mat, outward=outward)
    if b > 0:
        for a1 in range(3):
            for a2 in range(a1 + 1, 3):
                for s1 in signs:
                    for s2 in signs:
                        c1 = tuple(s1 if i == a1 else s2 if i == a2 else -1 for i in range(3))
                        c2 = tuple(s1 if i == a1 else s2 if i == a2 else 1 for i in range(3))
                        outward = tuple(s1 if i == a1 else s2 if i == a2 else 0 for i in range(3))
                        m.add([vert(a1, c1), vert(a1, c2), vert(a2, c2), vert(a2, c1)], mat, outward=outward)
        for c in corners:
            m.add([vert(0, c), vert(1, c), vert(2, c)], mat, outward=c)
    return m


def lathe(profile, mat, segments=16, axis="y", start=0.0, mats=None):
    """A profile of (radius, height) points, bottom to top, revolved around `axis`.

    mats(i) may give the material of the band along profile edge i.
    """
    m = Mesh()
    ring = []
    for k in range(segments + 1):
        a = math.radians(start + 360.0 * k / segments)
        ring.append((math.cos(a), math.sin(a)))

    def to3(r, h, k):
        ca, sa = ring[k]
        if axis == "y":
            return (r * ca, h, r * sa)
        if axis == "x":
            return (h, r * ca, r * sa)
        return (r * ca, r * sa, h)

    def axis_dir(h):
        return to3(0, h, 0)

    for i in range(len(profile) - 1):
        (r0, h0), (r1, h1) = profile[i], profile[i + 1]
        mat_i = mats(i) if mats else mat
        for k in range(segments):
            pts = [to3(r0, h0, k), to3(r0, h0, k + 1), to3(r1, h1, k + 1), to3(r1, h1, k)]
            clean = []
            for p in pts:
                if not clean or max(abs(p[j] - clean[-1][j]) for j in range(3)) > 1e-9:
                    clean.append(p)
            if len(clean) > 1 and max(abs(clean[0][j] - clean[-1][j]) for j in range(3)) < 1e-9:
                clean.pop()
            if len(clean) < 3:
                continue
            # outward: the right-hand normal of the profile edge, taken around this segment
            dr, dh = r1 - r0, h1 - h0
            mid = (k + 0.5)
            ca = math.cos(math.radians(start + 360.0 * mid / segments))
            sa = math.sin(math.radians(start + 360.0 * mid / segments))
            nr, nh = dh, -dr
            if axis == "y":
                o = (nr * ca, nh, nr * sa)
            elif axis == "x":
                o = (nh, nr * ca, nr * sa)
            else:
                o = (nr * ca, nr * sa, nh)
            m.add(clean, mat_i, outward=o)
    return m


def cylinder(r, h, mat, segments=12, axis="y", bevel=0.0, cap_mat=None):
    """A closed cylinder standing on 0..h along `axis`, optionally with bevelled rims."""
    b = min(bevel, r / 2, h / 2)
    if b > 0:
        prof = [(0, 0), (r - b, 0), (r, b), (r, h - b), (r - b, h), (0, h)]
    else:
        prof = [(0, 0), (r, 0), (r, h), (0, h)]
    cm = cap_mat or mat
    last = len(prof) - 2
    return lathe(prof, mat, segments, axis, mats=(lambda i: cm if i in (0, last) else mat))


def cone(r, h, mat, segments=12, r_top=0.0):
    prof = [(0, 0), (r, 0), (r_top, h)] + ([(0, h)] if r_top > 0 else [])
    return lathe(prof, mat, segments)


def icosphere(r, mat, subdivisions=1, jitter=0.0, seed=1, squash=1.0):
    """A faceted sphere; jitter moves each vertex radially by up to that fraction (organic crowns)."""
    t = (1 + math.sqrt(5)) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
             (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
             (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    verts = [tuple(c / math.sqrt(sum(x * x for x in v)) for c in v) for v in verts]
    for _ in range(subdivisions):
        cache = {}
        new_faces = []

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in cache:
                p = [(verts[a][i] + verts[b][i]) / 2 for i in range(3)]
                ln = math.sqrt(sum(c * c for c in p))
                verts.append(tuple(c / ln for c in p))
                cache[key] = len(verts) - 1
            return cache[key]
        for a, b, c in faces:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            new_faces += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = new_faces
    rnd = random.Random(seed)
    scaled = [tuple(c * r * (1 + jitter * (rnd.random() * 2 - 1)) for c in v) for v in verts]
    scaled = [(p[0], p[1] * squash, p[2]) for p in scaled]
    m = Mesh()
    for a, b, c in faces:
        pts = [scaled[a], scaled[b], scaled[c]]
        centre = tuple(sum(p[i] for p in pts) / 3 for i in range(3))
        m.add(pts, mat, outward=centre)
    return m


def beam(a, b, t, mat):
    """A square beam of side t from point a to point b (struts, braces, booms)."""
    dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
    length = math.sqrt(dx * dx + dy * dy + dz * dz)
    m = box(t, length, t, mat).translate(0, length / 2, 0)
    pitch = math.degrees(math.acos(max(-1.0, min(1.0, dy / length))))
    yaw = math.degrees(math.atan2(dx, dz))
    return m.rotate("x", pitch).rotate("y", yaw).translate(*a)


def plane(sx, sz, mat, repeat_u=1.0, repeat_v=1.0, y=0.0):
    """A flat rectangle facing up, centred at the origin, with UVs repeating the texture."""
    hx, hz = sx / 2, sz / 2
    pts = [(-hx, y, hz), (hx, y, hz), (hx, y, -hz), (-hx, y, -hz)]
    uvs = [(0, 0), (repeat_u, 0), (repeat_u, repeat_v), (0, repeat_v)]
    return Mesh().add(pts, mat, uvs=uvs, outward=(0, 1, 0))


def quad(pts, mat, uvs=None, outward=None):
    return Mesh().add(pts, mat, uvs=uvs, outward=outward)


def merge(*meshes):
    return Mesh().extend(*meshes)
