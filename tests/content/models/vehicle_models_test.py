#!/usr/bin/env python3
"""The content scripts reading a generated vehicle model: node positions and
bounds from the file's JSON chunk, turned into engine axes (X mirrored), and
the measurements the levels were tuned with when there is no model."""
import json
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts", "content"))

import glb  # noqa: E402
import vehicles  # noqa: E402


def write_glb(path, doc):
    """A glb with the JSON chunk only (no binary chunk: bounds live in the accessors)."""
    text = json.dumps(doc).encode()
    text += b" " * (-len(text) % 4)
    with open(path, "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text)))
        f.write(struct.pack("<II", len(text), 0x4E4F534A))
        f.write(text)


def car_doc():
    """A car 4.0 long, 1.8 wide, 1.4 high; front-left wheel at glTF x = +0.8 (the car's left)."""
    acc = lambda lo, hi: {"count": 3, "type": "VEC3", "componentType": 5126, "min": lo, "max": hi}
    mesh = lambda a: {"primitives": [{"attributes": {"POSITION": a}}]}
    wheels = [("Wheel_FL", [0.8, 0.34, 1.3]), ("Wheel_FR", [-0.8, 0.34, 1.3]),
              ("Wheel_RL", [0.8, 0.34, -1.2]), ("Wheel_RR", [-0.8, 0.34, -1.2])]
    nodes = [{"name": "Body", "mesh": 0, "children": [1, 2]},
             {"name": "Spoiler_Mount", "translation": [0.1, 1.1, -1.8]},
             {"name": "Decal_Mount", "translation": [0, 1.0, 0.9]}]
    nodes += [{"name": n, "mesh": 1, "translation": t} for n, t in wheels]
    return {"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 3, 4, 5, 6]}], "nodes": nodes,
            "meshes": [mesh(0), mesh(1)],
            "accessors": [acc([-0.9, 0.1, -2.0], [0.9, 1.4, 2.0]), acc([-0.12, -0.34, -0.34], [0.12, 0.34, 0.34])]}


class VehicleModelTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "car.glb")
        self.read = glb.read
        glb.read = lambda rel: self.read(self.path)

    def tearDown(self):
        glb.read = self.read
        self.dir.cleanup()

    def test_a_model_gives_wheels_mounts_and_body_in_engine_axes(self):
        write_glb(self.path, car_doc())
        s = vehicles.shape("hatchback")
        cases = [
            ("front-left wheel on the engine's left (x < 0)", s["wheels"][0], (-0.8, 0.34, 1.3)),
            ("front-right wheel", s["wheels"][1], (0.8, 0.34, 1.3)),
            ("rear-left wheel", s["wheels"][2], (-0.8, 0.34, -1.2)),
            ("spoiler mount under the body, mirrored", s["spoiler"], (-0.1, 1.1, -1.8)),
            ("decal mount", s["decal"], (0.0, 1.0, 0.9)),
        ]
        for what, got, want in cases:
            with self.subTest(what):
                for g, w in zip(got, want):
                    self.assertAlmostEqual(g, w, places=3)
        self.assertAlmostEqual(s["radius"], 0.34, places=3)
        self.assertEqual((s["length"], s["width"], s["height"]), (4.0, 1.8, 1.4))
        hull = s["hull"]
        # Clear of the ground, under the roof, within the body.
        self.assertGreater(hull["center"][1] - hull["size"][1] / 2, 0.1)
        self.assertLess(hull["center"][1] + hull["size"][1] / 2, 1.4)
        self.assertLessEqual(hull["size"][0], 1.8)
        self.assertLessEqual(hull["size"][2], 4.0)

    def test_without_a_readable_model_the_tuned_measurements_stay(self):
        tuned = vehicles.tuned("hatchback")
        for what, content in (("no file", None), ("not a glb", b"not a model"), ("no wheels", "nowheels")):
            with self.subTest(what):
                if os.path.exists(self.path):
                    os.remove(self.path)
                if content == "nowheels":
                    doc = car_doc()
                    doc["nodes"] = doc["nodes"][:3]
                    write_glb(self.path, doc)
                elif content:
                    with open(self.path, "wb") as f:
                        f.write(content)
                s = vehicles.shape("hatchback")
                self.assertEqual(s["wheels"], tuned["wheels"])
                self.assertEqual(s["hull"], tuned["hull"])
                self.assertEqual(s["radius"], 0.36)


if __name__ == "__main__":
    unittest.main()
