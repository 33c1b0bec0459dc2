#!/usr/bin/env python3
"""A software preview of .glb files: flat-shaded, orthographic, z-buffered PNGs and contact sheets.

    python3 scripts/content/models/preview.py content/models/vehicles/suv.glb -o /tmp/suv.png
    python3 scripts/content/models/preview.py --sheet /tmp/vehicles.png content/models/vehicles/*.glb

For authors judging silhouettes, colours and proportions without the game; it draws base colours,
embedded textures (nearest texel), emissive colour and one sun. The view looks at the model's front
and its left side (glTF +Z and +X); --back looks from the rear right.
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gltf  # noqa: E402
import textures  # noqa: E402

SKY = (196, 220, 240)


def _quat_matrix(q):
    x, y, z, w = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]


def _node_matrix(node):
    r = _quat_matrix(node.get("rotation", [0, 0, 0, 1]))
    s = node.get("scale", [1, 1, 1])
    t = node.get("translation", [0, 0, 0])
    return [[r[i][0] * s[0], r[i][1] * s[1], r[i][2] * s[2], t[i]] for i in range(3)]


def _mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) + (a[i][3] if j == 3 else 0) for j in range(4)]
            for i in range(3)]


def _apply(m, p):
    return tuple(m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3] for i in range(3))


def load_triangles(path, parts=(), node=None):
    """Every triangle of the default scene in model space: (p0, p1, p2, uv triple or None, material dict).

    parts: names of parts.glb nodes (beside the file) to show at the car's mounts, the way the
    garage fits them: Spoiler* at Spoiler_Mount, Decal* at Decal_Mount, Tyre* scaled into each wheel.
    node: only this node's subtree, without its own transform.
    """
    fitted = {}
    for name in parts:
        part = load_triangles(os.path.join(os.path.dirname(path), "parts.glb"), node=name)
        mount = "Spoiler_Mount" if name.startswith("Spoiler") else "Decal_Mount" if name.startswith("Decal") else "Wheel"
        fitted[mount] = part
    data = open(path, "rb").read()
    doc, binary = gltf.read(data)
    images = {}
    for ti, tex in enumerate(doc.get("textures", [])):
        view = doc["bufferViews"][doc["images"][tex["source"]]["bufferView"]]
        raw = binary[view.get("byteOffset", 0):view.get("byteOffset", 0) + view["byteLength"]]
        images[ti] = textures.decode_png(raw)
    tris = []

    def walk(index, parent, own=True):
        node = doc["nodes"][index]
        m = _mul(parent, _node_matrix(node)) if own else parent
        name = node.get("name", "")
        if name in fitted or (name.startswith("Wheel_") and "Wheel" in fitted):
            part = fitted[name if name in fitted else "Wheel"]
            k = 1.0
            if name.startswith("Wheel_"):
                k = node.get("translation", [0, 0.5, 0])[1] / 0.5
            fit = _mul(m, [[k, 0, 0, 0], [0, k, 0, 0], [0, 0, k, 0]])
            tris.extend((_apply(fit, a), _apply(fit, b), _apply(fit, c), uv, mat) for a, b, c, uv, mat in part)
            if name.startswith("Wheel_"):
                return
        if "mesh" in node:
            for prim in doc["meshes"][node["mesh"]]["primitives"]:
                pos = gltf.accessor_values(doc, binary, prim["attributes"]["POSITION"])
                uv = (gltf.accessor_values(doc, binary, prim["attributes"]["TEXCOORD_0"])
                      if "TEXCOORD_0" in prim["attributes"] else None)
                idx = [i[0] for i in gltf.accessor_values(doc, binary, prim["indices"])]
                mat = dict(doc["materials"][prim["material"]])
                tex = mat["pbrMetallicRoughness"].get("baseColorTexture")
                mat["_image"] = images.get(tex["index"]) if tex else None
                world = [_apply(m, p) for p in pos]
                for k in range(0, len(idx), 3):
                    a, b, c = idx[k:k + 3]
                    tris.append((world[a], world[b], world[c], (uv[a], uv[b], uv[c]) if uv else None, mat))
        for c in node.get("children", []):
            walk(c, m)
    ident = [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0]]
    if node is not None:
        walk([n.get("name") for n in doc["nodes"]].index(node), ident, own=False)
        return tris
    for r in doc["scenes"][doc.get("scene", 0)]["nodes"]:
        walk(r, ident)
    return tris


def render(tris, w, h, yaw=35.0, pitch=28.0, margin=0.08):
    """RGB rows of the triangles seen orthographically from the given yaw (around Y, from +Z) and pitch."""
    cy, sy = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    cp, sp = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))
    fwd = (-sy * cp, -sp, -cy * cp)          # from the camera into the scene
    right = (cy, 0.0, -sy)
    up = (right[1] * fwd[2] - right[2] * fwd[1], right[2] * fwd[0] - right[0] * fwd[2],
          right[0] * fwd[1] - right[1] * fwd[0])
    sun = (0.45, 0.8, 0.4)
    ln = math.sqrt(sum(c * c for c in sun))
    sun = tuple(c / ln for c in sun)

    def proj(p):
        return (p[0] * right[0] + p[1] * right[1] + p[2] * right[2], p[0] * up[0] + p[1] * up[1] + p[2] * up[2],
                p[0] * fwd[0] + p[1] * fwd[1] + p[2] * fwd[2])
    projected = [(proj(a), proj(b), proj(c)) for a, b, c, _, _ in tris]
    xs = [v[0] for t in projected for v in t]
    ys = [v[1] for t in projected for v in t]
    scale = min(w * (1 - 2 * margin) / max(max(xs) - min(xs), 1e-3), h * (1 - 2 * margin) / max(max(ys) - min(ys), 1e-3))
    ox = w / 2 - (max(xs) + min(xs)) / 2 * scale
    oy = h / 2 + (max(ys) + min(ys)) / 2 * scale
    img = [[SKY] * w for _ in range(h)]
    zbuf = [[1e30] * w for _ in range(h)]
    for (pa, pb, pc), (a, b, c, uv, mat) in zip(projected, tris):
        e1 = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
        e2 = (c[0] - a[0], c[1] - a[1], c[2] - a[2])
        n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
        nl = math.sqrt(sum(k * k for k in n))
        if nl < 1e-12:
            continue
        n = tuple(k / nl for k in n)
        facing = n[0] * fwd[0] + n[1] * fwd[1] + n[2] * fwd[2]
        double = mat.get("doubleSided", False)
        if facing > 0:
            if not double:
                continue
            n = tuple(-k for k in n)
        pbr = mat["pbrMetallicRoughness"]
        base = pbr.get("baseColorFactor", [1, 1, 1, 1])
        emis = mat.get("emissiveFactor", [0, 0, 0])
        light = 0.42 + 0.62 * max(0.0, sum(n[i] * sun[i] for i in range(3))) + 0.08 * n[1]
        spec = 0.0
        if pbr.get("roughnessFactor", 1) < 0.3:
            spec = 0.18 * max(0.0, n[1])
        x0, y0 = ox + pa[0] * scale, oy - pa[1] * scale
        x1, y1 = ox + pb[0] * scale, oy - pb[1] * scale
        x2, y2 = ox + pc[0] * scale, oy - pc[1] * scale
        area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
        if abs(area) < 1e-9:
            continue
        img_tex = mat.get("_image")
        minx, maxx = max(0, int(min(x0, x1, x2))), min(w - 1, int(max(x0, x1, x2)) + 1)
        miny, maxy = max(0, int(min(y0, y1, y2))), min(h - 1, int(max(y0, y1, y2)) + 1)
        flat = None
        if img_tex is None:
            flat = tuple(_c255((base[i] * light + spec) * 255 + emis[i] * 200) for i in range(3))
        for py in range(miny, maxy + 1):
            fy = py + 0.5
            zrow, irow = zbuf[py], img[py]
            for px in range(minx, maxx + 1):
                fx = px + 0.5
                w0 = ((x1 - fx) * (y2 - fy) - (x2 - fx) * (y1 - fy)) / area
                w1 = ((x2 - fx) * (y0 - fy) - (x0 - fx) * (y2 - fy)) / area
                w2 = 1 - w0 - w1
                if w0 < -1e-6 or w1 < -1e-6 or w2 < -1e-6:
                    continue
                z = w0 * pa[2] + w1 * pb[2] + w2 * pc[2]
                if z >= zrow[px]:
                    continue
                zrow[px] = z
                if flat is not None:
                    irow[px] = flat
                else:
                    tw, th, ch, rows = img_tex
                    u = w0 * uv[0][0] + w1 * uv[1][0] + w2 * uv[2][0]
                    v = w0 * uv[0][1] + w1 * uv[1][1] + w2 * uv[2][1]
                    t = rows[int(v * th) % th][int(u * tw) % tw]
                    irow[px] = tuple(_c255(t[i] * base[i] * light + emis[i] * 200) for i in range(3))
    return img


def _c255(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


def sheet(paths, out, tile=(300, 240), columns=4, back=False, parts=()):
    """A contact sheet PNG of the files, each labelled with its name."""
    tw, th = tile
    rows_n = (len(paths) + columns - 1) // columns
    canvas = textures.Canvas(tw * columns, (th + 16) * rows_n, (250, 250, 250))
    for i, path in enumerate(paths):
        img = render(load_triangles(path, parts), tw, th, yaw=215.0 if back else 35.0)
        ox, oy = (i % columns) * tw, (i // columns) * (th + 16)
        for y in range(th):
            canvas.px[oy + y][ox:ox + tw] = img[y]
        canvas.text(ox + 4, oy + th + 4, os.path.splitext(os.path.basename(path))[0], (30, 30, 30), scale=2)
    with open(out, "wb") as f:
        f.write(canvas.png())


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("files", nargs="+")
    ap.add_argument("-o", "--out", default="preview.png")
    ap.add_argument("--sheet", help="write one labelled contact sheet of all files here")
    ap.add_argument("--back", action="store_true", help="look from the rear right instead")
    ap.add_argument("--size", default="480x360")
    ap.add_argument("--columns", type=int, default=4)
    ap.add_argument("--node", help="draw only this node's subtree (e.g. a part of parts.glb)")
    ap.add_argument("--parts", default="", help="parts.glb nodes to fit to a car, e.g. Spoiler1,Decal0,Tyre2")
    args = ap.parse_args()
    w, h = (int(v) for v in args.size.split("x"))
    parts = [p for p in args.parts.split(",") if p]
    if args.sheet:
        sheet(args.files, args.sheet, (w, h), args.columns, args.back, parts)
        return 0
    img = render(load_triangles(args.files[0], parts, args.node), w, h, yaw=215.0 if args.back else 35.0)
    with open(args.out, "wb") as f:
        f.write(textures.png(w, h, img))
    return 0


if __name__ == "__main__":
    sys.exit(main())
