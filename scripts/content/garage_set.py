"""The showroom set shared by the main menu and the garage."""
from lib import *
import vehicles


def showroom(with_car=True):
    v = vehicles.VEHICLES[0]
    parts = [
        obj("Floor", [mesh("Plane", "#2B2F3A"), comp("PlaneCollider")], scale=(30, 1, 30)),
        obj("Turntable", [mesh("Cylinder", "#3A4052")], pos=(0, 0.05, 0), scale=(6, 0.1, 6)),
        obj("BackWall", [mesh("Box", "#1E2230")], pos=(0, 4, 9), scale=(30, 8, 0.3)),
        obj("Sun", [comp("Light", color="#FFF4E0", intensity=1.1, ambient="#404858")], rot=(50, -30, 0)),
        obj("Spot", [mesh("Box", ACCENT)], pos=(0, 7.5, 2), scale=(6, 0.1, 0.3)),
    ]
    if with_car:
        car = vehicles.garage_model(v, "ShowCar", "Showroom/ShowCar", True)
        car["rotation"] = [0, 215, 0]
        parts.append(car)
    return obj("Showroom", [], parts)
