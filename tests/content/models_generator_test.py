"""The model generator's own faults, on small fixtures: run by CTest as content/models_generator."""
import os
import struct
import sys
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "content", "models"))

import gltf  # noqa: E402
import mesh  # noqa: E402
import textures  # noqa: E402

PAINT = gltf.Material("Body", (0.8, 0.2, 0.1))


def textured_plane(png):
    mat = gltf.Material("Ground", texture=gltf.Texture("ground", png))
    return gltf.encode([gltf.Node("ground", mesh.plane(4, 4, mat, 2, 2))])


def png_at_level(rows, level):
    """The same pixels as textures.png writes, compressed at another zlib level (another zlib build)."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, level))
            + chunk(b"IEND", b""))


class UpToDateCheck(unittest.TestCase):
    rows = [[(x * 16 % 256, y * 16 % 256, 90) for x in range(16)] for y in range(16)]

    def test_recompressed_images_are_the_same_model(self):
        a = textured_plane(textures.png(16, 16, self.rows))
        b = textured_plane(png_at_level(self.rows, 1))
        self.assertNotEqual(a, b)
        self.assertTrue(gltf.same_content(a, b))

    def test_a_changed_pixel_or_vertex_is_a_change(self):
        a = textured_plane(textures.png(16, 16, self.rows))
        changed = [list(r) for r in self.rows]
        changed[3][5] = (0, 0, 0)
        self.assertFalse(gltf.same_content(a, textured_plane(textures.png(16, 16, changed))))
        mat = gltf.Material("Ground", texture=gltf.Texture("ground", textures.png(16, 16, self.rows)))
        moved = gltf.encode([gltf.Node("ground", mesh.plane(4, 4.5, mat, 2, 2))])
        self.assertFalse(gltf.same_content(a, moved))


class Validation(unittest.TestCase):
    def test_chamfered_profiles_with_short_steps_and_arches_stay_outward(self):
        # a car's side: a 2 cm step at the nose and two arches cut into the sill; chamfering this
        # once folded the caps and twisted the bevel quads
        profiles = {
            "step": [(-1.9, 0.22), (1.9, 0.22), (1.9, 0.24), (1.92, 0.36), (1.9, 0.64), (1.2, 0.9), (-1.9, 0.9)],
            "arches": [(-1.9, 0.2)] + mesh.arc(-1.2, 0.33, 0.38, 198, -18, 6) + mesh.arc(1.2, 0.33, 0.38, 198, -18, 6)
            + [(1.9, 0.2), (1.9, 0.86), (-1.9, 0.86)],
            "thin wedge": [(0.12, 0.0), (-0.12, 0.0), (-0.14, 0.09), (0.06, 0.05)],
        }
        for name, profile in profiles.items():
            with self.subTest(name):
                solid = mesh.prism(profile, 1.7, PAINT, axis="x", chamfer=0.12)
                gltf.validate(gltf.encode([gltf.Node(name, solid)]))

    def test_a_triangle_wound_against_its_normal_is_refused(self):
        good = mesh.box(1, 1, 1, PAINT, bevel=0.1)
        gltf.validate(gltf.encode([gltf.Node("box", good)]))
        bad = mesh.box(1, 1, 1, PAINT)
        bad.faces[0].tris = [(0, 2, 1), (0, 3, 2)]
        with self.assertRaisesRegex(gltf.GlbError, "wound against its normal"):
            gltf.validate(gltf.encode([gltf.Node("box", bad)]))

    def test_one_material_name_means_one_look(self):
        # the game recolours by the name "Body": a second, different "Body" would be silently dropped
        red, blue = gltf.Material("Body", (1, 0, 0)), gltf.Material("Body", (0, 0, 1))
        same = mesh.merge(mesh.box(1, 1, 1, red), mesh.box(1, 1, 1, gltf.Material("Body", (1, 0, 0))))
        gltf.validate(gltf.encode([gltf.Node("same", same)]))
        with self.assertRaisesRegex(ValueError, "named 'Body'"):
            gltf.encode([gltf.Node("two", mesh.merge(mesh.box(1, 1, 1, red), mesh.box(1, 1, 1, blue)))])

    def test_a_concave_face_is_cut_into_ears_not_a_fan(self):
        # an L-shaped face: a fan from its first corner crosses the notch
        ell = [(0, 0, 0), (2, 0, 0), (2, 0, -1), (1, 0, -1), (1, 0, -2), (0, 0, -2)]
        face = mesh.Mesh().add(list(reversed(ell)), PAINT, outward=(0, 1, 0))
        doc, triangles = gltf.validate(gltf.encode([gltf.Node("ell", face)]))
        self.assertEqual(triangles, 4)


if __name__ == "__main__":
    unittest.main()
