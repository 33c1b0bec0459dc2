"""The showroom set shared by the main menu and the garage: a concrete floor
with a lit turntable, a back wall with the customisation parts on display,
angled side walls and workshop clutter in the corners."""
from lib import *
import vehicles
import world


def display(name, node, pos, scale=1.0, rot=None):
    """A customisation part shown on the wall, drawn from the parts model."""
    return obj(name, [comp("ModelRenderer", model=vehicles.PARTS, node=node)], pos=pos, rot=rot, scale=(scale,) * 3)


def showroom(with_car=True):
    v = vehicles.VEHICLES[0]
    tyres = [display(f"Tyre{k}", f"Tyre{k}", (-6.5 + 1.3 * k, 1.4, 8.4), 0.9, rot=(0, 90, 0)) for k in range(4)]
    wings = [display(f"Spoiler{k}", f"Spoiler{k}", (3.2 + 2.0 * (k % 2), 2.6 + 1.4 * (k // 2), 8.5), 0.8)
             for k in range(4)]
    parts = [
        obj("Floor", [comp("BoxCollider", center=[0, -0.5, 0], size=[30, 1, 30])], [
            world.piece("ground_concrete", "Slab", 0, 0, scale=(0.3, 1, 0.3)),
        ]),
        obj("Turntable", [mesh("Cylinder", "#3A4052")], pos=(0, 0.05, 0), scale=(6, 0.1, 6)),
        obj("TurntableRing", [mesh("Cylinder", ACCENT)], pos=(0, 0.03, 0), scale=(6.4, 0.06, 6.4)),
        obj("BackWall", [mesh("Box", "#1E2230")], pos=(0, 4, 9), scale=(30, 8, 0.3)),
        obj("SideLeft", [mesh("Box", "#252A38")], pos=(-11, 4, 4), rot=(0, -35, 0), scale=(0.3, 8, 14)),
        obj("SideRight", [mesh("Box", "#252A38")], pos=(11, 4, 4), rot=(0, 35, 0), scale=(0.3, 8, 14)),
        obj("Sun", [comp("Light", color="#FFF4E0", intensity=1.1, ambient="#404858")], rot=(50, -30, 0)),
        obj("Spot", [mesh("Box", ACCENT)], pos=(0, 7.5, 2), scale=(6, 0.1, 0.3)),
        obj("StripLeft", [mesh("Box", "#FFF6C8")], pos=(-4, 7.6, 3), scale=(0.2, 0.08, 8)),
        obj("StripRight", [mesh("Box", "#FFF6C8")], pos=(4, 7.6, 3), scale=(0.2, 0.08, 8)),
        obj("Banner", [mesh("Box", ACCENT_DARK)], pos=(0, 6.2, 8.8), scale=(9, 1.1, 0.1)),
        obj("TyreRack", [], [obj("Shelf", [mesh("Box", "#3A4052")], pos=(-4.55, 0.85, 8.4), scale=(5.6, 0.1, 0.9)),
                             *tyres]),
        obj("WingWall", [], wings),
        obj("Corners", [], [
            world.piece("crate", "Crate0", -9.5, 6.5, 15), world.piece("crate", "Crate1", -8.4, 6.9, -10),
            world.piece("crate", "Crate2", -9.0, 6.7, 40, y=1.0),
            world.piece("drum", "Drum0", 8.6, 6.8), world.piece("drum", "Drum1", 9.3, 6.1),
            world.piece("cone", "Cone0", -4.6, -2.2), world.piece("cone", "Cone1", 4.6, -2.2),
            world.piece("bench", "Bench", 7.5, 3.5, -35),
        ]),
    ]
    if with_car:
        car = vehicles.garage_model(v, "ShowCar", "Showroom/ShowCar", True)
        car["rotation"] = [0, 215, 0]
        parts.append(car)
    return obj("Showroom", [], parts)
