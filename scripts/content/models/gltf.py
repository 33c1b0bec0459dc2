"""A small glTF 2.0 binary (.glb) writer and reader for the game's models.

The writer takes a tree of Node objects whose meshes are toolkit Mesh objects
(see mesh.py); every face gets its own flat normal, which is the faceted
low-poly look the game wants. The reader reads a file back and checks what
the renderer relies on, so a broken writer fails the build, not the game.
"""
import json
import math
import struct

from mesh import face_normal, same_look, triangulate

GLB_MAGIC = 0x46546C67
CHUNK_JSON = 0x4E4F534A
CHUNK_BIN = 0x004E4942

FLOAT = 5126
UINT16 = 5123
UINT32 = 5125
ARRAY_BUFFER = 34962
ELEMENT_ARRAY_BUFFER = 34963
REPEAT = 10497
LINEAR = 9729
LINEAR_MIPMAP_LINEAR = 9987


class Texture:
    """An embedded PNG image; the same object shared by materials is written once per file."""

    def __init__(self, name, png):
        self.name = name
        self.png = png


class Material:
    """A metallic-roughness material. uv_scale: metres per texture repeat for faces without their own UVs."""

    def __init__(self, name, color=(1, 1, 1, 1), metallic=0.0, roughness=0.6, emissive=(0, 0, 0),
                 texture=None, uv_scale=1.0, double_sided=False):
        self.name = name
        self.color = tuple(color) if len(color) == 4 else tuple(color) + (1.0,)
        self.metallic = metallic
        self.roughness = roughness
        self.emissive = tuple(emissive)
        self.texture = texture
        self.uv_scale = uv_scale
        self.double_sided = double_sided


class Node:
    """A named node: an optional mesh, a local transform and children."""

    def __init__(self, name, mesh=None, translation=None, rotation=None, scale=None, children=None):
        self.name = name
        self.mesh = mesh
        self.translation = translation
        self.rotation = rotation
        self.scale = scale
        self.children = list(children or [])


def _unit_normal(pts):
    nx, ny, nz = face_normal(pts)
    length = math.sqrt(nx * nx + ny * ny + nz * nz)
    if length < 1e-12:
        return None
    return (nx / length, ny / length, nz / length)


def _polygon_triangles(pts, normal):
    """Triangles of a planar polygon wound like its normal: a fan where it is convex, ear clipping where not."""
    n = len(pts)
    fan = [(0, i, i + 1) for i in range(1, n - 1)]
    if n == 3:
        return fan
    # project onto the plane most facing the normal, keeping the polygon's winding
    ax = max(range(3), key=lambda i: abs(normal[i]))
    u, v = [(1, 2), (2, 0), (0, 1)][ax]
    flat = [(p[u], p[v]) for p in pts]
    if normal[ax] < 0:
        flat = [(x, -y) for x, y in flat]
    convex = all((flat[(i + 1) % n][0] - flat[i][0]) * (flat[(i + 2) % n][1] - flat[i][1])
                 - (flat[(i + 1) % n][1] - flat[i][1]) * (flat[(i + 2) % n][0] - flat[i][0]) >= -1e-12
                 for i in range(n))
    return fan if convex else triangulate(flat)


def _planar_uv(p, normal, scale):
    ax, ay, az = abs(normal[0]), abs(normal[1]), abs(normal[2])
    x, y, z = p
    if ay >= ax and ay >= az:
        u, v = x, -z if normal[1] > 0 else z
    elif ax >= az:
        u, v = (-z if normal[0] > 0 else z), y
    else:
        u, v = (x if normal[2] > 0 else -x), y
    return (u / scale, -v / scale)


def _primitive_data(faces, material):
    """Flat-shaded vertex arrays of the faces of one material."""
    pos, nor, uv, idx = [], [], [], []
    textured = material.texture is not None
    for face in faces:
        pts, uvs, tris = face.pts, face.uvs, face.tris
        normal = _unit_normal(pts)
        if normal is None:
            continue
        base = len(pos)
        for i, p in enumerate(pts):
            pos.append(p)
            nor.append(normal)
            if textured:
                uv.append(uvs[i] if uvs else _planar_uv(p, normal, material.uv_scale))
        if tris is None:
            tris = _polygon_triangles(pts, normal)
        for a, b, c in tris:
            idx.extend((base + a, base + b, base + c))
    return pos, nor, (uv if textured else None), idx


class _Builder:
    def __init__(self):
        self.bin = bytearray()
        self.doc = {"asset": {"version": "2.0", "generator": "throttle model generator"},
                    "buffers": [], "bufferViews": [], "accessors": [], "meshes": [],
                    "materials": [], "nodes": [], "scenes": [], "scene": 0}
        self.materials = {}
        self.textures = {}
        self.meshes = {}
        self.pending_images = []
        self.material_objects = {}

    def _view(self, data, target):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin.extend(data)
        self.doc["bufferViews"].append(view)
        return len(self.doc["bufferViews"]) - 1

    def _vec_accessor(self, rows, kind, bounds):
        width = len(rows[0])
        data = struct.pack("<%df" % (len(rows) * width), *[c for r in rows for c in r])
        acc = {"bufferView": self._view(data, ARRAY_BUFFER), "componentType": FLOAT,
               "count": len(rows), "type": kind}
        if bounds:
            # min/max of the float32 values actually stored, so readers comparing them agree
            stored = struct.unpack("<%df" % (len(rows) * width), data)
            acc["min"] = [min(stored[i::width]) for i in range(width)]
            acc["max"] = [max(stored[i::width]) for i in range(width)]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def _index_accessor(self, idx, vertex_count):
        small = vertex_count <= 65535
        data = struct.pack("<%d%s" % (len(idx), "H" if small else "I"), *idx)
        if len(data) % 4:
            data += b"\0" * (4 - len(data) % 4)
        acc = {"bufferView": self._view(data, ELEMENT_ARRAY_BUFFER),
               "componentType": UINT16 if small else UINT32, "count": len(idx), "type": "SCALAR"}
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def _texture(self, tex):
        if id(tex) in self.textures:
            return self.textures[id(tex)]
        doc = self.doc
        doc.setdefault("images", [])
        doc.setdefault("textures", [])
        doc.setdefault("samplers", [{"magFilter": LINEAR, "minFilter": LINEAR_MIPMAP_LINEAR,
                                     "wrapS": REPEAT, "wrapT": REPEAT}])
        # image bytes go after all geometry (see encode), so a different zlib build moves nothing else
        doc["images"].append({"name": tex.name, "mimeType": "image/png"})
        self.pending_images.append((doc["images"][-1], tex.png))
        doc["textures"].append({"name": tex.name, "sampler": 0, "source": len(doc["images"]) - 1})
        self.textures[id(tex)] = len(doc["textures"]) - 1
        return self.textures[id(tex)]

    def _material(self, mat):
        if mat.name in self.materials:
            # the game finds materials by name ("Body" is the paint): one name, one look per file
            if not same_look(self.material_objects[mat.name], mat):
                raise ValueError("two different materials are both named %r" % mat.name)
            return self.materials[mat.name]
        self.material_objects[mat.name] = mat
        pbr = {"baseColorFactor": [round(c, 4) for c in mat.color],
               "metallicFactor": mat.metallic, "roughnessFactor": mat.roughness}
        if mat.texture is not None:
            pbr["baseColorTexture"] = {"index": self._texture(mat.texture)}
        entry = {"name": mat.name, "pbrMetallicRoughness": pbr}
        if any(mat.emissive):
            entry["emissiveFactor"] = [round(min(1.0, c), 4) for c in mat.emissive]
        if mat.color[3] < 1.0:
            entry["alphaMode"] = "BLEND"
        if mat.double_sided:
            entry["doubleSided"] = True
        self.doc["materials"].append(entry)
        self.materials[mat.name] = len(self.doc["materials"]) - 1
        return self.materials[mat.name]

    def mesh(self, name, mesh):
        # a mesh used by several nodes (four wheels) is stored once
        if id(mesh) in self.meshes:
            return self.meshes[id(mesh)]
        self.meshes[id(mesh)] = self._new_mesh(name, mesh)
        return self.meshes[id(mesh)]

    def _new_mesh(self, name, mesh):
        prims = []
        for material, faces in mesh.by_material():
            pos, nor, uv, idx = _primitive_data(faces, material)
            if not idx:
                continue
            attrs = {"POSITION": self._vec_accessor(pos, "VEC3", True),
                     "NORMAL": self._vec_accessor(nor, "VEC3", False)}
            if uv is not None:
                attrs["TEXCOORD_0"] = self._vec_accessor(uv, "VEC2", False)
            prims.append({"attributes": attrs, "indices": self._index_accessor(idx, len(pos)),
                          "material": self._material(material), "mode": 4})
        if not prims:
            return None
        self.doc["meshes"].append({"name": name, "primitives": prims})
        return len(self.doc["meshes"]) - 1

    def node(self, node):
        entry = {"name": node.name}
        self.doc["nodes"].append(entry)
        index = len(self.doc["nodes"]) - 1
        if node.mesh is not None:
            m = self.mesh(node.name, node.mesh)
            if m is not None:
                entry["mesh"] = m
        if node.translation is not None and any(abs(c) > 1e-9 for c in node.translation):
            entry["translation"] = [round(c, 5) for c in node.translation]
        if node.rotation is not None:
            entry["rotation"] = [round(c, 6) for c in node.rotation]
        if node.scale is not None:
            entry["scale"] = [round(c, 5) for c in node.scale]
        if node.children:
            entry["children"] = [self.node(c) for c in node.children]
        return index


def encode(roots, scene_name="Scene"):
    """The GLB bytes of a scene made of the given root nodes."""
    b = _Builder()
    roots_idx = [b.node(r) for r in roots]
    b.doc["scenes"].append({"name": scene_name, "nodes": roots_idx})
    for image, data in b.pending_images:
        image["bufferView"] = b._view(data, None)
    for key in ("meshes", "materials"):
        if not b.doc[key]:
            del b.doc[key]
    while len(b.bin) % 4:
        b.bin.append(0)
    b.doc["buffers"].append({"byteLength": len(b.bin)})
    js = json.dumps(b.doc, separators=(",", ":"), sort_keys=True).encode()
    js += b" " * ((4 - len(js) % 4) % 4)
    total = 12 + 8 + len(js) + 8 + len(b.bin)
    return (struct.pack("<III", GLB_MAGIC, 2, total) + struct.pack("<II", len(js), CHUNK_JSON) + js
            + struct.pack("<II", len(b.bin), CHUNK_BIN) + bytes(b.bin))


# ---------------------------------------------------------------- reading back

class GlbError(Exception):
    pass


COMPONENTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}
COMPONENT_FORMAT = {FLOAT: "f", UINT16: "H", UINT32: "I", 5121: "B"}


def read(data):
    """(json document, bin bytes) of GLB bytes; raises GlbError on a malformed container."""
    if len(data) < 20:
        raise GlbError("shorter than a GLB header")
    magic, version, length = struct.unpack_from("<III", data, 0)
    if magic != GLB_MAGIC or version != 2:
        raise GlbError("not a glTF 2.0 binary")
    if length != len(data):
        raise GlbError("header length %d, file %d bytes" % (length, len(data)))
    jlen, jtype = struct.unpack_from("<II", data, 12)
    if jtype != CHUNK_JSON or jlen % 4 or 20 + jlen > len(data):
        raise GlbError("bad JSON chunk")
    doc = json.loads(data[20:20 + jlen])
    binary = b""
    off = 20 + jlen
    if off < len(data):
        blen, btype = struct.unpack_from("<II", data, off)
        if btype != CHUNK_BIN or blen % 4 or off + 8 + blen > len(data):
            raise GlbError("bad BIN chunk")
        binary = data[off + 8:off + 8 + blen]
    return doc, binary


def same_content(a, b):
    """Whether two GLBs hold the same model: equal bytes, or equal but for how their PNGs were compressed.

    zlib builds differ in the bytes they write for the same pixels, so images are compared decoded;
    the writer puts them after all geometry, so nothing else moves.
    """
    if a == b:
        return True
    try:
        (da, ba), (db, bb) = read(a), read(b)
    except GlbError:
        return False

    def split(doc, binary):
        from textures import decode_png
        views = doc.get("bufferViews", [])
        image_views = [img["bufferView"] for img in doc.get("images", [])]
        pixels = []
        for v in image_views:
            start = views[v].get("byteOffset", 0)
            pixels.append(decode_png(binary[start:start + views[v]["byteLength"]]))
        geometry_end = min([views[v].get("byteOffset", 0) for v in image_views] or [len(binary)])
        masked = json.loads(json.dumps(doc))
        for v in image_views:
            masked["bufferViews"][v] = None
        masked["buffers"] = None
        return masked, binary[:geometry_end], pixels
    return split(da, ba) == split(db, bb)


def accessor_values(doc, binary, index):
    """The rows of accessor `index` as tuples; raises GlbError when they lie outside their buffer view."""
    acc = doc["accessors"][index]
    view = doc["bufferViews"][acc["bufferView"]]
    width = COMPONENTS[acc["type"]]
    fmt = COMPONENT_FORMAT[acc["componentType"]]
    size = struct.calcsize("<" + fmt) * width
    start = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
    stride = view.get("byteStride", size)
    end = start + stride * (acc["count"] - 1) + size
    if view.get("byteOffset", 0) + view["byteLength"] > len(binary):
        raise GlbError("buffer view %d runs past the buffer" % acc["bufferView"])
    if end > view.get("byteOffset", 0) + view["byteLength"]:
        raise GlbError("accessor %d runs past its buffer view" % index)
    return [struct.unpack_from("<%d%s" % (width, fmt), binary, start + i * stride) for i in range(acc["count"])]


def validate(data):
    """Checks a GLB the way the renderer will use it; returns (doc, triangle count) or raises GlbError."""
    doc, binary = read(data)
    nodes = doc.get("nodes", [])
    meshes = doc.get("meshes", [])
    mats = doc.get("materials", [])
    for i, node in enumerate(nodes):
        if "name" not in node:
            raise GlbError("node %d has no name" % i)
        if "mesh" in node and not 0 <= node["mesh"] < len(meshes):
            raise GlbError("node %s names a missing mesh" % node["name"])
        for c in node.get("children", []):
            if not 0 <= c < len(nodes):
                raise GlbError("node %s has a missing child" % node["name"])
    for s in doc.get("scenes", []):
        for r in s["nodes"]:
            if not 0 <= r < len(nodes):
                raise GlbError("scene names a missing node")
    mesh_triangles = []
    for mesh in meshes:
        count = 0
        for prim in mesh["primitives"]:
            attrs = prim["attributes"]
            for key in ("POSITION", "NORMAL"):
                if key not in attrs:
                    raise GlbError("mesh %s has no %s" % (mesh.get("name"), key))
            pos = accessor_values(doc, binary, attrs["POSITION"])
            acc = doc["accessors"][attrs["POSITION"]]
            for axis in range(3):
                lo = min(p[axis] for p in pos)
                hi = max(p[axis] for p in pos)
                if abs(lo - acc["min"][axis]) > 1e-5 or abs(hi - acc["max"][axis]) > 1e-5:
                    raise GlbError("mesh %s: POSITION min/max do not match the data" % mesh.get("name"))
            for key in attrs:
                if doc["accessors"][attrs[key]]["count"] != len(pos):
                    raise GlbError("mesh %s: %s count differs from POSITION" % (mesh.get("name"), key))
            for n in accessor_values(doc, binary, attrs["NORMAL"]):
                if abs(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] - 1.0) > 1e-3:
                    raise GlbError("mesh %s: a normal is not unit length" % mesh.get("name"))
            mat = prim.get("material")
            if mat is None or not 0 <= mat < len(mats):
                raise GlbError("mesh %s: primitive without a material" % mesh.get("name"))
            if "baseColorTexture" in mats[mat]["pbrMetallicRoughness"] and "TEXCOORD_0" not in attrs:
                raise GlbError("mesh %s: textured without TEXCOORD_0" % mesh.get("name"))
            idx = [i[0] for i in accessor_values(doc, binary, prim["indices"])]
            if len(idx) % 3:
                raise GlbError("mesh %s: index count not a multiple of 3" % mesh.get("name"))
            if idx and max(idx) >= len(pos):
                raise GlbError("mesh %s: an index past the vertices" % mesh.get("name"))
            normals = accessor_values(doc, binary, attrs["NORMAL"])
            for k in range(0, len(idx), 3):
                # a triangle wound against its normal is culled as a back face by the renderer
                p0, p1, p2 = pos[idx[k]], pos[idx[k + 1]], pos[idx[k + 2]]
                e1 = [p1[i] - p0[i] for i in range(3)]
                e2 = [p2[i] - p0[i] for i in range(3)]
                n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
                if sum(c * c for c in n) < 1e-12:
                    continue
                if sum(n[i] * normals[idx[k]][i] for i in range(3)) < 0:
                    raise GlbError("mesh %s: triangle %d is wound against its normal" % (mesh.get("name"), k // 3))
            count += len(idx) // 3
        mesh_triangles.append(count)
    triangles = 0
    seen = set()

    def walk(i, depth):
        nonlocal triangles
        if i in seen or depth > 64:
            raise GlbError("node %d is reached twice" % i)
        seen.add(i)
        if "mesh" in nodes[i]:
            triangles += mesh_triangles[nodes[i]["mesh"]]
        for c in nodes[i].get("children", []):
            walk(c, depth + 1)
    for s in doc.get("scenes", []):
        for r in s["nodes"]:
            walk(r, 0)
    for img in doc.get("images", []):
        view = doc["bufferViews"][img["bufferView"]]
        start = view.get("byteOffset", 0)
        if binary[start:start + 8] != b"\x89PNG\r\n\x1a\n":
            raise GlbError("image %s is not a PNG" % img.get("name"))
    return doc, triangles
