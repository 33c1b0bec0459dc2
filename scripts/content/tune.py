#!/usr/bin/env python3
"""Plays the takedown levels with the autoplay bot over a copy of the content
in which one level's start distance is nudged, and prints the times: the
spread shows how much a level's length depends on where the chase begins, so
a timed level's limit can be set with its worst case in view.

    python3 scripts/content/tune.py 7                # level 7, five start distances
    python3 scripts/content/tune.py 7 --nudge 0.05   # closer together

Needs the release build (build/bin/throttle). The levels before the one
tuned are played too, as the autoplay plays them in order."""
import argparse
import dataclasses
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import build  # noqa: E402
import gameplay  # noqa: E402
import levels  # noqa: E402


def play(level, start, throttle):
    """The bot's row for `level` with the player starting `start` radii out."""
    saved = levels.NUMBERED[level - 1]
    levels.NUMBERED[level - 1] = dataclasses.replace(saved, start=start)
    try:
        with tempfile.TemporaryDirectory(prefix="throttle-tune-") as tmp:
            content = os.path.join(tmp, "content")
            shutil.copytree(os.path.join(build.ROOT, "content"), content)
            with open(os.path.join(content, "Gameplay.json"), "w") as f:
                f.write(build.render(gameplay.screen()))
            out = subprocess.run([throttle, "autoplay", "--quiet", "--content", content, "--levels", str(level),
                                  "--chase", "0"], capture_output=True, text=True).stdout
    finally:
        levels.NUMBERED[level - 1] = saved
    rows = [r for r in out.splitlines() if re.match(rf"takedown {level}\s", r)]
    return rows[0] if rows else f"takedown {level}  not reached"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("level", type=int, help="the takedown level, from 1")
    parser.add_argument("--nudge", type=float, default=0.1, help="step of the start distance, in radii")
    parser.add_argument("--throttle", default=os.path.join(build.ROOT, "build", "bin", "throttle"))
    args = parser.parse_args()
    if not 1 <= args.level <= len(levels.NUMBERED):
        parser.error(f"a level from 1 to {len(levels.NUMBERED)}")
    base = levels.NUMBERED[args.level - 1].start
    for k in (-2, -1, 0, 1, 2):
        start = round(base + k * args.nudge, 3)
        print(f"start {start:5.2f}{' (as shipped)' if k == 0 else '             '}  {play(args.level, start, args.throttle)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
