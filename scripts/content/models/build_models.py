#!/usr/bin/env python3
"""Writes every model of the game into content/models/ and reads each back to check it.

    python3 scripts/content/models/build_models.py           # writes content/models/**.glb
    python3 scripts/content/models/build_models.py --check   # fails when a file is missing or out of date
    python3 scripts/content/models/build_models.py --only suv,crane   # just these (while authoring)

The output is byte-for-byte deterministic, so --check compares bytes.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gltf  # noqa: E402
import vehicles  # noqa: E402
import world  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
OUT = os.path.join(ROOT, "content", "models")

VEHICLE_BUDGET = (1000, 3000)


def catalogue():
    """Every shipped model: (relative path, builder of its root nodes, (min, max) triangles)."""
    items = []
    for key, fn in vehicles.GARAGE.items():
        items.append(("vehicles/%s.glb" % key, fn, VEHICLE_BUDGET))
    items.append(("vehicles/parts.glb", vehicles.parts, (0, 12000)))
    for key, fn in vehicles.TRAFFIC.items():
        items.append(("traffic/%s.glb" % key, fn, VEHICLE_BUDGET))
    for key, (fn, budget) in world.WORLD.items():
        items.append(("world/%s.glb" % key, fn, (0, budget)))
    return items


def main(argv):
    check = "--check" in argv
    only = None
    if "--only" in argv:
        only = set(argv[argv.index("--only") + 1].split(","))
    stale, failures = [], []
    total = 0
    for rel, fn, (lo, hi) in catalogue():
        key = os.path.splitext(os.path.basename(rel))[0]
        if only and key not in only:
            continue
        try:
            data = gltf.encode(fn())
            _, tris = gltf.validate(data)
        except (gltf.GlbError, ValueError) as e:
            failures.append("%s: %s" % (rel, e))
            continue
        if not lo <= tris <= hi:
            failures.append("%s: %d triangles, budget %d..%d" % (rel, tris, lo, hi))
        total += len(data)
        path = os.path.join(OUT, rel)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data or (check and old is not None and gltf.same_content(old, data)):
            continue
        if check:
            stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote content/models/%s (%d triangles, %d bytes)" % (rel, tris, len(data)))
    if not only:
        # a file no builder writes any more would ship stale: name it
        known = {rel for rel, _, _ in catalogue()}
        for folder, _, names in os.walk(OUT):
            for name in names:
                rel = os.path.relpath(os.path.join(folder, name), OUT).replace(os.sep, "/")
                if name.endswith(".glb") and rel not in known:
                    failures.append("%s: no builder makes this file (delete it or add it to the catalogue)" % rel)
    for f in failures:
        print("invalid:", f)
    if stale:
        print("out of date (run python3 scripts/content/models/build_models.py):", *stale, sep="\n  ")
    if not check and not only:
        print("content/models: %.2f MB" % (total / 1e6))
    return 1 if failures or stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
