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


def seamless(samples, fade):
    """A loop from samples[:-fade]: its last `fade` samples are blended into its start, so the end runs on into
    the beginning without a step."""
    n = len(samples) - fade
    out = samples[:n]
    for i in range(fade):
        w = i / fade
        out[i] = samples[i] * w + samples[n + i] * (1 - w)
    return out


def engine_loop():
    """A low, lumpy engine note that loops without a seam: every periodic part completes a whole number of cycles
    in the loop, and the combustion noise is blended round. The game resamples it for the revs (pitch 1 = 90 Hz)."""
    seconds, f0 = 0.5, 90.0
    n = int(seconds * RATE)
    rnd = random.Random(11)
    fade = 1200
    grit, last = [], 0.0
    for _ in range(n + fade):
        last = last * 0.55 + rnd.uniform(-1, 1) * 0.45
        grit.append(last)
    grit = seamless(grit, fade)
    out = []
    for i in range(n):
        ph = 2 * math.pi * f0 * i / RATE
        # Harmonics falling off like a pulse train through an exhaust.
        s = sum(math.sin(k * ph + 0.3 * k) / k ** 0.9 for k in range(1, 17))
        # The firing of alternate cylinders differs a little: the half-order lump.
        lump = 1 + 0.25 * math.sin(ph / 2)
        # Each firing pushes a burst of combustion noise.
        burst = 0.5 + 0.5 * math.cos(ph)
        out.append(0.16 * s * lump + 0.22 * grit[i] * burst * lump)
    peak = max(abs(v) for v in out)
    return [0.85 * v / peak for v in out]


def screech_loop():
    """Tyres sliding: a squeal near 1 kHz that wavers, over rough hiss; blended round into a loop."""
    seconds, fade = 1.0, 2000
    n = int(seconds * RATE) + fade
    rnd = random.Random(5)
    out, phase, wobble, hiss, hiss2 = [], 0.0, 0.0, 0.0, 0.0
    for i in range(n):
        t = i / RATE
        wobble = wobble * 0.999 + rnd.uniform(-1, 1) * 0.8
        f = 1050 + 70 * math.sin(2 * math.pi * 6.5 * t) + 4 * wobble
        phase += 2 * math.pi * f / RATE
        tonal = math.sin(phase) + 0.35 * math.sin(2 * phase) + 0.15 * math.sin(3 * phase)
        v = rnd.uniform(-1, 1)
        hiss = hiss * 0.3 + v * 0.7
        hiss2 = hiss2 * 0.9 + hiss * 0.1  # keep the rough low part of the hiss
        grain = 0.75 + 0.25 * math.sin(2 * math.pi * 23 * t)
        out.append((0.32 * tonal + 0.25 * (hiss - hiss2)) * grain)
    out = seamless(out, fade)
    peak = max(abs(v) for v in out)
    return [0.8 * v / peak for v in out]


def crash():
    """A hit: a deep thump, a burst of crunching noise and a few metallic partials ringing out."""
    seconds = 0.8
    n = int(seconds * RATE)
    rnd = random.Random(21)
    out, phase, low = [], 0.0, 0.0
    for i in range(n):
        t = i / RATE
        f = 45 + 70 * math.exp(-t * 18)
        phase += 2 * math.pi * f / RATE
        thump = math.sin(phase) * math.exp(-t * 9)
        low = low * 0.6 + rnd.uniform(-1, 1) * 0.4
        crunch = low * math.exp(-t * 7) * (1 if t > 0.002 else t / 0.002)
        # Debris: a few later crackles.
        crackle = rnd.uniform(-1, 1) * math.exp(-((t - 0.18) / 0.04) ** 2) * 0.5
        metal = sum(a * math.sin(2 * math.pi * fr * t) * math.exp(-t * d)
                    for fr, a, d in ((415, 0.25, 9), (1130, 0.18, 12), (2290, 0.1, 16), (3170, 0.06, 20)))
        out.append(0.55 * thump + 0.6 * crunch + 0.3 * crackle + 0.5 * metal)
    peak = max(abs(v) for v in out)
    return [0.95 * v / peak * envelope(i, n, 0.0005, 0.1) for i, v in enumerate(out)]


def whoosh():
    """The nitro firing: rushing air whose band sweeps up, with a rising flame roar under it."""
    seconds = 1.1
    n = int(seconds * RATE)
    rnd = random.Random(3)
    out, lp, bp, phase = [], 0.0, 0.0, 0.0
    for i in range(n):
        t = i / RATE
        # A state-variable filter whose centre sweeps from 300 Hz to 3 kHz.
        fc = 300 + 2700 * (t / seconds) ** 0.7
        g = 2 * math.sin(math.pi * fc / RATE)
        x = rnd.uniform(-1, 1)
        hp = x - lp - 0.5 * bp
        bp += g * hp
        lp += g * bp
        phase += 2 * math.pi * (70 + 90 * t / seconds) / RATE
        roar = (phase / math.pi) % 2 - 1
        out.append(0.55 * bp + 0.12 * roar * envelope(i, n, 0.1, 0.5))
    peak = max(abs(v) for v in out)
    return [0.85 * v / peak * envelope(i, n, 0.05, 0.45) for i, v in enumerate(out)]


def bell(freq, seconds, volume):
    """A bright struck note: a few partials with their own decays."""
    n = int(seconds * RATE)
    return [volume * sum(a * math.sin(2 * math.pi * freq * m * i / RATE) * math.exp(-i / RATE * d)
                         for m, a, d in ((1, 1.0, 3.5), (2, 0.45, 6), (3, 0.2, 9), (4.2, 0.12, 12)))
            * envelope(i, n, 0.003, 0.08) for i in range(n)]


def note(n):
    return 440 * 2 ** ((n - 9) / 12)


def jingle():
    """A win: a rising major arpeggio ending on a held, sparkling chord."""
    beat = 0.11
    parts = []
    for k, n in enumerate((12, 16, 19, 24)):
        parts.append(([0.0] * int(k * beat * RATE)) + bell(note(n), 0.5, 0.3))
    chord_at = int(4 * beat * RATE)
    chord = [[0.0] * chord_at + bell(note(n), 1.1, 0.22) for n in (24, 28, 31, 36)]
    sparkle = [0.0] * chord_at + [v for v in noise(0.5, 0.05, 0.01, 0.4, seed=9)]
    return mix(*parts, *chord, sparkle)


def fail_sting():
    """A loss: three notes falling to a flat, buzzing low note that dies away."""
    beat = 0.22
    out = then(tone(note(7), beat, "square", 0.16, 0.005, 0.05), tone(note(6), beat, "square", 0.16, 0.005, 0.05),
               tone(note(5), beat, "square", 0.16, 0.005, 0.05))
    low = [v * math.exp(-i / RATE * 1.6) for i, v in enumerate(tone(note(-8), 1.0, "saw", 0.28, 0.005, 0.3,
                                                                    slide=-12))]
    return then(out, mix(low, tone(note(4), 1.0, "square", 0.08, 0.005, 0.4)))


def melody(notes, beat, shape="square", volume=0.18):
    return then(*[tone(440 * 2 ** ((n - 9) / 12), beat * d, shape, volume, 0.01, 0.05) if n is not None
                  else [0.0] * int(beat * d * RATE) for n, d in notes])


def main():
    write("click", mix(tone(1400, 0.05, "sine", 0.5, 0.001, 0.04), noise(0.02, 0.15, 0.001, 0.015)))
    write("engine", engine_loop())
    write("screech", screech_loop())
    write("crash", crash())
    write("boost", whoosh())
    write("hit", mix(noise(0.25, 0.6, 0.001, 0.2, seed=7, smooth=0.3), tone(90, 0.25, "sine", 0.5, 0.001, 0.2,
                                                                          slide=-120)))
    write("reward", jingle())
    write("fail", fail_sting())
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
