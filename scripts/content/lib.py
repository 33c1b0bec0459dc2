"""Building blocks for the game's screens as data.

Every screen of content/ is generated from these scripts (python3
scripts/content/build.py). Each helper returns plain dicts in the screen
file format (docs/screen-data.md), so a screen reads as a tree of calls.
"""

# Palette: bright, high-contrast UI that reads at a glance.
INK = "#14161C"
PANEL = "#1E2230E8"
PANEL_LIGHT = "#2C3348F0"
ACCENT = "#FFB400"
ACCENT_DARK = "#C98A00"
GOOD = "#38C172"
BAD = "#E3342F"
WHITE = "#FFFFFF"
MUTED = "#9AA3B5"
SKY = "#7EC8F0"
GEM = "#6CD4FF"


def comp(type_, **fields):
    """A component: its type and field values (None values are left out)."""
    c = {"type": type_}
    c.update({k: v for k, v in fields.items() if v is not None})
    return c


def obj(name, components=(), children=(), active=True, pos=None, rot=None, scale=None, tag=None, prefab=None):
    o = {"name": name}
    if prefab:
        o["prefab"] = prefab
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = list(pos)
    if rot is not None:
        o["rotation"] = list(rot)
    if scale is not None:
        o["scale"] = list(scale)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


# The prefabs the screens use, by path from the content folder: build.py writes
# each to content/<path> beside the screens.
PREFABS = {}


def prefab(path, o):
    """Registers the object `o` as the prefab at content/`path` and gives the path;
    a second registration of one path must be the same object."""
    if PREFABS.setdefault(path, o) != o:
        raise ValueError(f"two different prefabs at {path}")
    return path


def instance(path, name, components=(), children=(), **pose):
    """An object made from the prefab at `path`, writing only what differs from it:
    components merge into the prefab's of the same type, a child named like one of
    the prefab's merges into it, others are added (docs/screen-data.md)."""
    return obj(name, components, children, prefab=path, **pose)


def call(target, method, arg=None, dynamic=False):
    """One wired call of an event: target is "path" or "path:Type"."""
    c = {"target": target, "method": method}
    if arg is not None:
        c["arg"] = arg
    if dynamic:
        c["dynamic"] = True
    return c


def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), stretch=None, pivot=None):
    """A RectTransform. anchor is a point of the parent (0..1); stretch=(minx, miny, maxx, maxy) fills a part of it."""
    if stretch:
        return comp("RectTransform", anchorMin=[stretch[0], stretch[1]], anchorMax=[stretch[2], stretch[3]],
                    sizeDelta=[size[0], size[1]] if size != (100, 100) else [0, 0], anchoredPosition=list(pos),
                    pivot=list(pivot) if pivot else None)
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), sizeDelta=list(size),
                anchoredPosition=list(pos), pivot=list(pivot) if pivot else None)


def full():
    return rect(stretch=(0, 0, 1, 1))


def text(name, value, anchor=(0.5, 0.5), size=(400, 60), pos=(0, 0), font=32, color=WHITE, align="MiddleCenter",
         active=True, extra=(), children=(), outline=None):
    """A label; `outline` is the colour of a rim round its letters (for lettering over the world or a fill)."""
    return obj(name, [rect(anchor, size, pos), comp("Text", text=value, fontSize=font, color=color, alignment=align,
                                                    outline=outline), *extra], children, active=active)


def image(name, color=PANEL, anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), stretch=None, sprite=None, fill=None,
          raycast=True, active=True, extra=(), children=()):
    r = rect(anchor, size, pos, stretch) if stretch else rect(anchor, size, pos)
    return obj(name, [r, comp("Image", color=color, sprite=sprite, fillAmount=fill,
                              raycastTarget=None if raycast else False), *extra], children, active=active)


def button(name, label, on_click, anchor=(0.5, 0.5), size=(260, 72), pos=(0, 0), color=ACCENT, label_color=INK,
           font=30, active=True, interactable=None, extra=(), children=(), click=True):
    """A button: image + button, with its label as the first child (object "Text"). With click, a press that its
    handlers leave silent still plays the click sound (ClickSound)."""
    label_obj = obj("Text", [full(), comp("Text", text=label, fontSize=font, color=label_color)])
    clicks = [comp("ClickSound")] if click else []
    return obj(name, [rect(anchor, size, pos), comp("Image", color=color),
                      comp("Button", onClick=list(on_click), interactable=interactable), *clicks, *extra],
               [label_obj, *children], active=active)


def panel(name, children=(), color=PANEL, size=(760, 520), anchor=(0.5, 0.5), pos=(0, 0), active=False,
          blocker=True, extra=()):
    """A dialog: a dimmed full-screen blocker (takes presses) with a framed box in the middle."""
    box = image("Box", color, anchor, size, pos, children=children)
    parts = [full(), comp("Image", color="#00000099" if blocker else "#00000000", raycastTarget=blocker),
             comp("ObjectActions"), *extra]
    return obj(name, parts, [box], active=active)


def close_button(panel_path, label="CLOSE", pos=(0, -200), extra_calls=()):
    return button("Close", label, [call(panel_path + ":ObjectActions", "Hide"), *extra_calls], pos=pos,
                  color=PANEL_LIGHT, label_color=WHITE)


def mesh(shape, color=None, material=None):
    return comp("MeshRenderer", mesh=shape, color=color, material=material)


def box(name, pos, scale, color, rot=None, collider=True, tag=None, active=True, children=(), extra=()):
    comps = [mesh("Box", color)]
    if collider:
        comps.append(comp("BoxCollider"))
    return obj(name, [*comps, *extra], children, active=active, pos=pos, rot=rot, scale=scale, tag=tag)
