"""The showroom set shared by the main menu and the garage: a closed room
with a concrete floor, a lit turntable, the customisation parts on display
on the back wall and workshop clutter in the corners."""
from lib import *
import vehicles
import world


def display(name, kind, k, pos, scale=1.0, rot=None):
    """A customisation part shown on the wall, drawn from the parts model."""
    return instance(vehicles.part(kind, k), name, pos=pos, rot=rot, scale=(scale,) * 3)


ROOM = 14.0  # half the room's width: past the orbit camera's furthest (12 m) all round


def showroom(with_car=True):
    v = vehicles.VEHICLES[0]
    back = ROOM - 0.6  # in front of the back wall
    tyres = [display(f"Tyre{k}", "Tyre", k, (-6.5 + 1.3 * k, 1.4, back), 0.9, rot=(0, 90, 0)) for k in range(4)]
    wings = [display(f"Spoiler{k}", "Spoiler", k, (3.2 + 2.0 * (k % 2), 2.6 + 1.4 * (k // 2), back + 0.1), 0.8)
             for k in range(4)]
    wall = lambda name, x, z, yaw, colour: obj(name, [mesh("Box", colour)], pos=(x, 4, z), rot=(0, yaw, 0),
                                               scale=(2 * ROOM + 0.3, 8, 0.3))
    parts = [
        obj("Floor", [comp("BoxCollider", center=[0, -0.5, 0], size=[2 * ROOM + 2, 1, 2 * ROOM + 2])], [
            world.piece("ground_concrete", "Slab", 0, 0, scale=(0.3, 1, 0.3)),
        ]),
        obj("Turntable", [mesh("Cylinder", "#3A4052")], pos=(0, 0.05, 0), scale=(6, 0.1, 6)),
        obj("TurntableRing", [mesh("Cylinder", ACCENT)], pos=(0, 0.03, 0), scale=(6.4, 0.06, 6.4)),
        wall("BackWall", 0, ROOM, 0, "#1E2230"),
        wall("FrontWall", 0, -ROOM, 0, "#1E2230"),
        wall("SideLeft", -ROOM, 0, 90, "#252A38"),
        wall("SideRight", ROOM, 0, 90, "#252A38"),
        obj("Sun", [comp("Light", color="#FFF4E0", intensity=1.1, ambient="#404858")], rot=(50, -30, 0)),
        obj("Spot", [mesh("Box", ACCENT)], pos=(0, 7.5, 2), scale=(6, 0.1, 0.3)),
        obj("StripLeft", [mesh("Box", "#FFF6C8")], pos=(-4, 7.6, 3), scale=(0.2, 0.08, 8)),
        obj("StripRight", [mesh("Box", "#FFF6C8")], pos=(4, 7.6, 3), scale=(0.2, 0.08, 8)),
        obj("Banner", [mesh("Box", "#2E3446")], pos=(0, 6.2, ROOM - 0.2), scale=(9, 1.1, 0.1)),
        obj("TyreRack", [], [obj("Shelf", [mesh("Box", "#3A4052")], pos=(-4.55, 0.85, back), scale=(5.6, 0.1, 0.9)),
                             *tyres]),
        obj("WingWall", [], wings),
        obj("Corners", [], [
            world.piece("crate", "Crate0", -ROOM + 2.5, ROOM - 2.5, 15),
            world.piece("crate", "Crate1", -ROOM + 3.6, ROOM - 2.1, -10),
            world.piece("crate", "Crate2", -ROOM + 3.0, ROOM - 2.3, 40, y=1.0),
            world.piece("drum", "Drum0", ROOM - 2.4, ROOM - 2.2), world.piece("drum", "Drum1", ROOM - 1.7, ROOM - 2.9),
            world.piece("cone", "Cone0", -4.6, -2.2), world.piece("cone", "Cone1", 4.6, -2.2),
            world.piece("bench", "Bench", ROOM - 1.5, 4.0, -90),
        ]),
    ]
    if with_car:
        car = vehicles.garage_model(v, "ShowCar", "Showroom/ShowCar", True)
        car["rotation"] = [0, 215, 0]
        parts.append(car)
    return obj("Showroom", [], parts)
