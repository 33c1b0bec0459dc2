#!/usr/bin/env python3
"""Writes the game's screens into content/ from the scripts beside this file.

    python3 scripts/content/build.py            # writes content/*.json
    python3 scripts/content/build.py --check    # fails when content/ is out of date
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gameplay  # noqa: E402
import garage  # noqa: E402
import levelselection  # noqa: E402
import mainmenu  # noqa: E402
import splash  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCREENS = [splash, mainmenu, garage, levelselection, gameplay]


def render(screen):
    return json.dumps(screen, indent=1) + "\n"


def main():
    check = "--check" in sys.argv
    stale = []
    for module in SCREENS:
        screen = module.screen()
        path = os.path.join(ROOT, "content", screen["screen"] + ".json")
        text = render(screen)
        old = open(path).read() if os.path.exists(path) else None
        if old == text:
            continue
        if check:
            stale.append(path)
        else:
            with open(path, "w") as f:
                f.write(text)
            print("wrote", os.path.relpath(path, ROOT))
    if stale:
        print("out of date (run python3 scripts/content/build.py):", *stale, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
