#!/usr/bin/env python3
"""Synthesises the game's sound clips into content/sounds/*.wav.

Every clip is made here from sine, square and noise sources with simple
envelopes, so the game ships no audio of unknown origin. Run it again after
changing a recipe; the output is deterministic.

    python3 scripts/make_sounds.py
"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")


def envelope(i, n, attack=0.01, release=0.2):
    t = i / RATE
    total = n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (total - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def tone(freq, seconds, shape="sine", volume=0.5, attack=0.005, release=0.1, slide=0.0):
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = freq + slide * i / RATE
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            s = math.sin(phase)
        elif shape == "square":
            s = 1.0 if math.sin(phase) >= 0 else -1.0
        else:  # saw
            s = (phase / math.pi) % 2 - 1
        out.append(s * volume * envelope(i, n, attack, release))
    return out


def noise(seconds, volume=0.4, attack=0.005, release=0.2, seed=1, smooth=0.0):
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    out, last = [], 0.0
    for i in range(n):
        v = rnd.uniform(-1, 1)
        last = last * smooth + v * (1 - smooth)
        out.append(last * volume * envelope(i, n, attack, release))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def then(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def write(name, samples):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples))
    return path


def melody(notes, beat, shape="square", volume=0.18):
    return then(*[tone(440 * 2 ** ((n - 9) / 12), beat * d, shape, volume, 0.01, 0.05) if n is not None
                  else [0.0] * int(beat * d * RATE) for n, d in notes])


def main():
    write("click", mix(tone(1400, 0.05, "sine", 0.5, 0.001, 0.04), noise(0.02, 0.15, 0.001, 0.015)))
    write("engine", mix(tone(55, 1.0, "saw", 0.3, 0.05, 0.05), tone(110, 1.0, "square", 0.08, 0.05, 0.05)))
    write("boost", mix(noise(0.9, 0.35, 0.02, 0.4, seed=3, smooth=0.6), tone(180, 0.9, "saw", 0.15, 0.02, 0.4,
                                                                          slide=400)))
    write("hit", mix(noise(0.25, 0.6, 0.001, 0.2, seed=7, smooth=0.3), tone(90, 0.25, "sine", 0.5, 0.001, 0.2,
                                                                          slide=-120)))
    write("reward", then(tone(880, 0.09, "square", 0.2), tone(1175, 0.09, "square", 0.2),
                         tone(1568, 0.22, "square", 0.2, release=0.15)))
    # Two short loops: C major in the menu, a driving A minor in play.
    menu = [(0, 1), (4, 1), (7, 1), (12, 1), (7, 1), (4, 1), (5, 1), (9, 1), (12, 2), (None, 2),
            (2, 1), (5, 1), (9, 1), (14, 1), (12, 2), (None, 2)]
    write("music_menu", mix(melody(menu, 0.22), then(*[tone(130.8, 0.88, "sine", 0.12, 0.02, 0.2)] * 4)))
    drive = [(9, 0.5), (9, 0.5), (12, 0.5), (9, 0.5), (14, 0.5), (12, 0.5), (9, 1), (7, 0.5), (7, 0.5), (11, 0.5),
             (7, 0.5), (12, 0.5), (11, 0.5), (9, 1)]
    bass = then(*[tone(110, 0.25, "saw", 0.12, 0.005, 0.05)] * 16)
    write("music_drive", mix(melody(drive, 0.25, "saw", 0.12), bass))


if __name__ == "__main__":
    main()
