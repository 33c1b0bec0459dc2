#!/usr/bin/env python3
"""Writes the game's screens into content/ from the scripts beside this file.

    python3 scripts/content/build.py            # writes content/*.json, content/prefabs/ and content/levels/
    python3 scripts/content/build.py --check    # fails when content/ is out of date
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from lib import PREFABS  # noqa: E402
import gameplay  # noqa: E402
import garage  # noqa: E402
import levelselection  # noqa: E402
import mainmenu  # noqa: E402
import minimap  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import make_icons  # noqa: E402
import splash  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCREENS = [splash, mainmenu, garage, levelselection, gameplay]


WIDTH = 120


def dump(value, indent=0, column=None):
    """JSON with one space of indent a level, and every array or object that
    fits its line written on one line: a placed piece, a pose or a colour
    reads at a glance. `column` is where the value starts on its line."""
    flat = json.dumps(value, separators=(", ", ": "))
    if (indent if column is None else column) + len(flat) <= WIDTH or not isinstance(value, (list, dict)) or not value:
        return flat
    pad = " " * (indent + 1)
    if isinstance(value, list):
        items = [pad + dump(v, indent + 1) for v in value]
    else:
        items = [pad + json.dumps(k) + ": " + dump(v, indent + 1, indent + 3 + len(json.dumps(k)))
                 for k, v in value.items()]
    brackets = "[]" if isinstance(value, list) else "{}"
    return brackets[0] + "\n" + ",\n".join(items) + "\n" + " " * indent + brackets[1]


def render(screen):
    return dump(screen) + "\n"


def main():
    check = "--check" in sys.argv
    stale = []
    files = {}
    for module in SCREENS:
        screen = module.screen()
        files[screen["screen"] + ".json"] = screen
    # The prefabs the screens registered while they were made.
    files.update(PREFABS)
    def put(name, data):
        """Writes content/NAME when its bytes differ (with --check, notes it as stale instead)."""
        path = os.path.join(ROOT, "content", name)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            return
        if check:
            stale.append(path)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            print("wrote", os.path.relpath(path, ROOT))

    for name, data in files.items():
        put(name, render(data).encode())
    # The HUD map's pictures, drawn from the gameplay screen's roads.
    maps = minimap.pictures(files["Gameplay.json"], gameplay.MAP_CENTER, gameplay.MAP_HALF,
                            (gameplay.AREA_X, gameplay.AREA_Z))
    for name, data in maps.items():
        put(name, data)
    maps_dir = os.path.join(ROOT, "content", "ui", "maps")
    for name in sorted(os.listdir(maps_dir)) if os.path.isdir(maps_dir) else []:
        if f"ui/maps/{name}" not in maps:
            if check:
                stale.append(os.path.join(maps_dir, name))
            else:
                os.remove(os.path.join(maps_dir, name))
    # content/prefabs/ and content/levels/ are the scripts' own: a file they no longer make goes.
    for folder, _, names in [w for sub in ("prefabs", "levels") for w in os.walk(os.path.join(ROOT, "content", sub))]:
        for name in names:
            path = os.path.join(folder, name)
            if name.endswith(".json") and os.path.relpath(path, os.path.join(ROOT, "content")) not in files:
                if check:
                    stale.append(path)
                else:
                    os.remove(path)
                    print("removed", os.path.relpath(path, ROOT))
    # The interface's pictures (scripts/make_icons.py).
    if make_icons.main(["--check"] if check else []):
        stale.append(os.path.join(ROOT, "content", "ui"))
    if stale:
        print("out of date (run python3 scripts/content/build.py):", *stale, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
