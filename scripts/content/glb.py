"""What the content needs to know of a generated model file (content/models/**.glb):
the translation of its named nodes and the bounds of their meshes. Read from
the file's JSON chunk when the file is there, so wheels, mounts and colliders
follow the model; None when it is not, and callers fall back to the sizes
the model contract promises."""
import json
import os
import struct

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def read(rel):
    """{node name: {"t": translation, "world": translation under its parents,
    "min"/"max": its mesh bounds or None}} in glTF axes, or None when there is
    no readable file. rel is a path from the content folder (or absolute)."""
    path = os.path.join(ROOT, "content", rel)
    try:
        with open(path, "rb") as f:
            data = f.read()
        magic, _version, _length = struct.unpack_from("<III", data, 0)
        chunk_len, chunk_type = struct.unpack_from("<II", data, 12)
        if magic != 0x46546C67 or chunk_type != 0x4E4F534A:
            return None
        doc = json.loads(data[20:20 + chunk_len])
    except (OSError, ValueError, struct.error):
        return None
    accessors = doc.get("accessors", [])
    meshes = doc.get("meshes", [])
    nodes = doc.get("nodes", [])
    out = {}

    def bounds(mesh_index):
        lo, hi = [1e9] * 3, [-1e9] * 3
        for prim in meshes[mesh_index].get("primitives", []):
            acc = accessors[prim["attributes"]["POSITION"]]
            if "min" in acc and "max" in acc:
                lo = [min(a, b) for a, b in zip(lo, acc["min"])]
                hi = [max(a, b) for a, b in zip(hi, acc["max"])]
        return (lo, hi) if lo[0] <= hi[0] else (None, None)

    def visit(i, offset):
        n = nodes[i]
        t = n.get("translation", [0.0, 0.0, 0.0])
        world = [offset[k] + t[k] for k in range(3)]
        entry = {"t": t, "world": world, "min": None, "max": None}
        if "mesh" in n:
            entry["min"], entry["max"] = bounds(n["mesh"])
        if "name" in n:
            out[n["name"]] = entry
        for c in n.get("children", []):
            visit(c, world)

    try:
        scene = doc.get("scenes", [{}])[doc.get("scene", 0)]
        for r in scene.get("nodes", range(len(nodes))):
            visit(r, [0.0, 0.0, 0.0])
    except (IndexError, KeyError, TypeError):
        return None
    return out
