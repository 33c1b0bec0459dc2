#!/usr/bin/env python3
"""Synthesises the game's sound clips into content/sounds/.

Every clip is made here from oscillators, plucked strings and filtered noise
with simple envelopes, so the game ships no audio of unknown origin. Run it
again after changing a recipe; the output is deterministic.

    python3 scripts/make_sounds.py [--only NAME,...]

The effects are 44.1 kHz stereo WAV. The two music tracks are composed here
too (an intro, then parts that change over a loop of at least 90 seconds)
and written as Ogg Vorbis through `oggenc` (Debian's vorbis-tools, needed
only to make them, not to build or play), with the sample the loop returns
to in the "LOOPSTART" comment: the game plays the intro once, then loops the
rest. The loop is rendered round (what rings past its end sounds at its
start), so the jump back has no step.
"""
import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import tempfile
import wave

RATE = 44100
TAU = 2 * math.pi
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")


def pole(c):
    """A one-pole coefficient first tuned at 22.05 kHz, kept at the same cutoff at RATE."""
    return c ** (22050 / RATE)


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
        phase += TAU * f / RATE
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
    smooth = pole(smooth) if smooth > 0 else 0.0
    for i in range(n):
        v = rnd.uniform(-1, 1)
        last = last * smooth + v * (1 - smooth)
        out.append(last * volume * envelope(i, n, attack, release))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        out[:len(t)] = [a + b for a, b in zip(out, t)]
    return out


def then(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def normalised(samples, peak):
    top = max(abs(v) for v in samples) or 1.0
    return [v * peak / top for v in samples]


def pcm16(left, right):
    frames = bytearray()
    for a, b in zip(left, right):
        frames += struct.pack("<hh", int(max(-1.0, min(1.0, a)) * 32767), int(max(-1.0, min(1.0, b)) * 32767))
    return bytes(frames)


def write_wav(path, left, right):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm16(left, right))


def write(name, left, right=None):
    """A stereo effect clip; a mono one plays the same in both ears."""
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".wav")
    write_wav(path, left, left if right is None else right)
    return path


def write_music(name, left, right, loop_start):
    """Music as Ogg Vorbis, looping back to sample loop_start after its last sample."""
    encoder = shutil.which("oggenc")
    if not encoder:
        raise SystemExit("make_sounds: the music needs oggenc (Debian: apt-get install vorbis-tools)")
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".ogg")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        write_wav(wav, left, right)
        subprocess.run([encoder, "-Q", "-q", "3", "-c", "LOOPSTART=%d" % loop_start, "-c",
                        "LOOPLENGTH=%d" % (len(left) - loop_start), "-o", path, wav], check=True)
    return path


# ------------------------------------------------------------------ effects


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
    fade = int(0.055 * RATE)
    grit, last = [], 0.0
    keep = pole(0.55)
    for _ in range(n + fade):
        last = last * keep + rnd.uniform(-1, 1) * (1 - keep)
        grit.append(last)
    grit = normalised(grit, 1.0)
    grit = seamless(grit, fade)
    out = []
    for i in range(n):
        ph = TAU * f0 * i / RATE
        # Harmonics falling off like a pulse train through an exhaust.
        s = sum(math.sin(k * ph + 0.3 * k) / k ** 0.9 for k in range(1, 17))
        # The firing of alternate cylinders differs a little: the half-order lump.
        lump = 1 + 0.25 * math.sin(ph / 2)
        # Each firing pushes a burst of combustion noise.
        burst = 0.5 + 0.5 * math.cos(ph)
        out.append(0.16 * s * lump + 0.12 * grit[i] * burst * lump)
    return normalised(out, 0.85)


class Svf:
    """A state-variable filter (band-pass out), retunable every sample."""

    def __init__(self, q):
        self.damp = 1.0 / q
        self.low = self.band = 0.0

    def __call__(self, x, fc):
        g = 2 * math.sin(math.pi * min(fc, RATE / 6) / RATE)
        high = x - self.low - self.damp * self.band
        self.band += g * high
        self.low += g * self.band
        return self.band


def screech_loop():
    """Tyres sliding: rubber tearing over the road, all noise. Two resonant bands that wander (a squeal near 1.9 kHz
    and a rasp near 3.6 kHz) over broad hiss, roughened by a grain that comes and goes; each ear its own noise.
    Blended round into a loop."""
    seconds, fade = 1.2, int(0.09 * RATE)
    n = int(seconds * RATE) + fade
    sides = []
    for seed in (5, 6):
        rnd = random.Random(seed)
        squeal, rasp, air = Svf(9.0), Svf(5.0), Svf(0.8)
        drift, grain, out = 0.0, 0.0, []
        keep = pole(0.9995)
        for i in range(n):
            t = i / RATE
            drift = drift * keep + rnd.uniform(-1, 1) * 0.02
            x = rnd.uniform(-1, 1)
            fc = 1900 * (1 + 0.08 * math.sin(TAU * 5.3 * t + seed) + 0.6 * drift)
            grain = grain * 0.995 + abs(rnd.uniform(-1, 1)) * 0.005
            g = 0.55 + 0.45 * math.sin(TAU * 17 * t + 3 * seed) ** 2
            out.append((0.55 * squeal(x, fc) + 0.35 * rasp(x, fc * 1.9) + 0.18 * air(x, 5000)) * g)
        sides.append(normalised(seamless(out, fade), 0.75))
    return sides


def crash(seed):
    """A hit: a deep thump, a burst of crunching noise and a few metallic partials ringing out."""
    seconds = 0.8
    n = int(seconds * RATE)
    rnd = random.Random(seed)
    out, phase, low = [], 0.0, 0.0
    keep = pole(0.6)
    for i in range(n):
        t = i / RATE
        f = 45 + 70 * math.exp(-t * 18)
        phase += TAU * f / RATE
        thump = math.sin(phase) * math.exp(-t * 9)
        low = low * keep + rnd.uniform(-1, 1) * (1 - keep)
        crunch = 1.6 * low * math.exp(-t * 7) * (1 if t > 0.002 else t / 0.002)
        # Debris: a few later crackles.
        crackle = rnd.uniform(-1, 1) * math.exp(-((t - 0.18) / 0.04) ** 2) * 0.5
        metal = sum(a * math.sin(TAU * fr * t) * math.exp(-t * d)
                    for fr, a, d in ((415, 0.25, 9), (1130, 0.18, 12), (2290, 0.1, 16), (3170, 0.06, 20)))
        out.append(0.55 * thump + 0.6 * crunch + 0.3 * crackle + 0.5 * metal)
    return [v * envelope(i, n, 0.0005, 0.1) for i, v in enumerate(normalised(out, 0.95))]


def whoosh(seed):
    """The nitro firing: rushing air whose band sweeps up, with a rising flame roar under it."""
    seconds = 1.1
    n = int(seconds * RATE)
    rnd = random.Random(seed)
    out, phase = [], 0.0
    band = Svf(2.0)
    for i in range(n):
        t = i / RATE
        fc = 300 + 2700 * (t / seconds) ** 0.7
        phase += TAU * (70 + 90 * t / seconds) / RATE
        roar = (phase / math.pi) % 2 - 1
        out.append(0.55 * band(rnd.uniform(-1, 1), fc) + 0.12 * roar * envelope(i, n, 0.1, 0.5))
    return [v * envelope(i, n, 0.05, 0.45) for i, v in enumerate(normalised(out, 0.85))]


def bell(freq, seconds, volume):
    """A bright struck note: a few partials with their own decays."""
    n = int(seconds * RATE)
    return [volume * sum(a * math.sin(TAU * freq * m * i / RATE) * math.exp(-i / RATE * d)
                         for m, a, d in ((1, 1.0, 3.5), (2, 0.45, 6), (3, 0.2, 9), (4.2, 0.12, 12)))
            * envelope(i, n, 0.003, 0.08) for i in range(n)]


def note(n):
    """Semitones from middle C to hertz."""
    return 440 * 2 ** ((n - 9) / 12)


def jingle():
    """A win: a rising major arpeggio ending on a held, sparkling chord, the notes spread across the ears."""
    beat = 0.11
    left, right = [0.0], [0.0]
    for k, (n, pan) in enumerate(((12, -0.5), (16, -0.2), (19, 0.2), (24, 0.5))):
        b = [0.0] * int(k * beat * RATE) + bell(note(n), 0.5, 0.3)
        left, right = mix(left, [v * (1 - pan) for v in b]), mix(right, [v * (1 + pan) for v in b])
    chord_at = int(4 * beat * RATE)
    for n, pan in ((24, -0.4), (28, 0.4), (31, -0.15), (36, 0.15)):
        b = [0.0] * chord_at + bell(note(n), 1.1, 0.22)
        left, right = mix(left, [v * (1 - pan) for v in b]), mix(right, [v * (1 + pan) for v in b])
    left = mix(left, [0.0] * chord_at + noise(0.5, 0.05, 0.01, 0.4, seed=9))
    right = mix(right, [0.0] * chord_at + noise(0.5, 0.05, 0.01, 0.4, seed=10))
    top = max(max(abs(v) for v in left), max(abs(v) for v in right))
    return [v * 0.9 / top for v in left], [v * 0.9 / top for v in right]


def fail_sting():
    """A loss: three notes falling to a flat, buzzing low note that dies away."""
    beat = 0.22
    out = then(tone(note(7), beat, "square", 0.16, 0.005, 0.05), tone(note(6), beat, "square", 0.16, 0.005, 0.05),
               tone(note(5), beat, "square", 0.16, 0.005, 0.05))
    low = [v * math.exp(-i / RATE * 1.6) for i, v in enumerate(tone(note(-8), 1.0, "saw", 0.28, 0.005, 0.3,
                                                                    slide=-12))]
    return then(out, mix(low, tone(note(4), 1.0, "square", 0.08, 0.005, 0.4)))


# ------------------------------------------------------------------ music

# Instruments return mono samples; a Song places them in stereo. Each voice is rendered once per pitch and
# length and reused, which keeps a 90-second piece to seconds of Python.
_cache = {}


def cached(fn):
    def wrapped(*args):
        key = (fn.__name__,) + args
        if key not in _cache:
            _cache[key] = fn(*args)
        return _cache[key]
    return wrapped


def lowpass(samples, fc):
    a = 1 - math.exp(-TAU * fc / RATE)
    out, y = [], 0.0
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


@cached
def kick(tone_hz):
    n = int(0.4 * RATE)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        ph += TAU * (tone_hz + 90 * math.exp(-t * 30)) / RATE
        click = math.exp(-t * 400) * 0.4
        out.append((math.sin(ph) * math.exp(-t * 7) + click) * envelope(i, n, 0.001, 0.05))
    return out


@cached
def snare(seed):
    n = int(0.28 * RATE)
    rnd = random.Random(seed)
    body, hiss = Svf(1.2), Svf(0.7)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        ph += TAU * 185 / RATE
        x = rnd.uniform(-1, 1)
        out.append(0.45 * math.sin(ph) * math.exp(-t * 30) + (0.7 * body(x, 1800) + 0.4 * hiss(x, 6000))
                   * math.exp(-t * 16))
    return out


@cached
def hat(open_, seed):
    n = int((0.3 if open_ else 0.06) * RATE)
    rnd = random.Random(seed)
    f = Svf(1.5)
    decay = 12 if open_ else 70
    return [f(rnd.uniform(-1, 1), 8500) * math.exp(-i / RATE * decay) * envelope(i, n, 0.0005, 0.02)
            for i in range(n)]


@cached
def cymbal(seed):
    n = int(2.0 * RATE)
    rnd = random.Random(seed)
    f = Svf(0.9)
    return [f(rnd.uniform(-1, 1), 7000) * math.exp(-i / RATE * 2.2) * envelope(i, n, 0.001, 0.3) for i in range(n)]


@cached
def tom(pitch):
    n = int(0.35 * RATE)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        ph += TAU * note(pitch) * (1 + 0.5 * math.exp(-t * 25)) / RATE
        out.append(math.sin(ph) * math.exp(-t * 9) * envelope(i, n, 0.001, 0.05))
    return out


@cached
def bass(pitch, seconds, bright):
    """A saw with a sub sine under it, its filter opening on the attack."""
    n = int(seconds * RATE)
    f0 = note(pitch)
    out, ph, y = [], 0.0, 0.0
    for i in range(n):
        t = i / RATE
        ph = (ph + f0 / RATE) % 1.0
        raw = 0.6 * (2 * ph - 1) + 0.7 * math.sin(TAU * ph)
        fc = 180 + bright * math.exp(-t * 9)
        y += (1 - math.exp(-TAU * fc / RATE)) * (raw - y)
        out.append(y * envelope(i, n, 0.004, 0.04))
    return out


@cached
def pluck(pitch, seconds, seed):
    """A plucked string (a noise burst in a tuned, damped delay line)."""
    n = int(seconds * RATE)
    period = max(2, int(round(RATE / note(pitch))))
    rnd = random.Random(seed * 1000 + pitch)
    line = lowpass([rnd.uniform(-1, 1) for _ in range(period)], 5000)
    out = []
    damp = 0.996 if pitch < 24 else 0.993
    for i in range(n):
        j = i % period
        v = line[j]
        line[j] = damp * 0.5 * (v + line[(j + 1) % period])
        out.append(v)
    return [v * envelope(i, n, 0.0, 0.05) for i, v in enumerate(out)]


@cached
def pad(pitch, seconds, detune_seed):
    """Three detuned saws through a low-pass: a soft held chord note."""
    n = int(seconds * RATE)
    rnd = random.Random(detune_seed * 100 + pitch)
    fs = [note(pitch) * 2 ** (c / 1200) for c in (-9 + rnd.uniform(-2, 2), 0, 8 + rnd.uniform(-2, 2))]
    phs = [rnd.random() for _ in fs]
    out = []
    for i in range(n):
        s = 0.0
        for k, f in enumerate(fs):
            phs[k] = (phs[k] + f / RATE) % 1.0
            s += 2 * phs[k] - 1
        out.append(s / 3 * envelope(i, n, min(0.35, seconds / 3), min(0.6, seconds / 2)))
    return lowpass(lowpass(out, 1400), 2400)


@cached
def lead(pitch, seconds, shape):
    """A singing lead: a pulse (or a softer triangle) with a delayed vibrato."""
    n = int(seconds * RATE)
    f0 = note(pitch)
    out, ph = [], 0.0
    for i in range(n):
        t = i / RATE
        vib = 1 + 0.006 * math.sin(TAU * 5.5 * t) * min(1.0, max(0.0, (t - 0.15) * 4))
        ph = (ph + f0 * vib / RATE) % 1.0
        if shape == "pulse":
            s = 1.0 if ph < 0.3 else -0.43
        else:
            s = 4 * abs(ph - 0.5) - 1
        out.append(s * envelope(i, n, 0.012, min(0.12, seconds / 3)))
    return lowpass(out, 3200 if shape == "pulse" else 5000)


class Song:
    """A piece of an intro and a loop, placed by beats. Events from the loop onwards wrap round inside it, so
    what rings past the loop's end sounds at its start; an echo bus is run round the loop twice for the same
    reason."""

    def __init__(self, bpm, intro_bars, loop_bars, beats_per_bar=4):
        self.beat = 60.0 / bpm
        self.bar = self.beat * beats_per_bar
        self.intro = int(round(intro_bars * self.bar * RATE))
        self.loop = int(round(loop_bars * self.bar * RATE))
        n = self.intro + self.loop
        self.dry = [[0.0] * n, [0.0] * n]
        self.send = [[0.0] * n, [0.0] * n]

    def place(self, at, start, samples, gain):
        n, src = len(at), 0
        while src < len(samples) and gain:
            if start >= n:
                start = self.intro + (start - n) % self.loop
            take = min(len(samples) - src, n - start)
            at[start:start + take] = [a + gain * b for a, b in zip(at[start:start + take], samples[src:src + take])]
            src += take
            start += take

    def add(self, bar, beat, samples, gain=1.0, pan=0.0, echo=0.0):
        """At beat `beat` (from 0) of bar `bar` (negative bars are the intro's), panned -1 left .. 1 right."""
        start = self.intro + int(round((bar * self.bar + beat * self.beat) * RATE))
        if start < self.intro < start + len(samples):
            # What the intro plays ends with it: the loop start must hold only what the loop's end runs into.
            keep = self.intro - start
            fade = min(keep, int(0.005 * RATE))
            samples = samples[:keep - fade] + [v * (fade - i) / fade for i, v in enumerate(samples[keep - fade:keep])]
        gl, gr = math.cos((pan + 1) * math.pi / 4) * gain, math.sin((pan + 1) * math.pi / 4) * gain
        self.place(self.dry[0], start, samples, gl)
        self.place(self.dry[1], start, samples, gr)
        if echo:
            self.place(self.send[0], start, samples, gl * echo)
            self.place(self.send[1], start, samples, gr * echo)

    def render(self, peak):
        """Dry plus a ping-pong echo of dotted eighths, normalised to `peak`."""
        delay = int(round(self.beat * 0.75 * RATE))
        n = len(self.dry[0])
        wet = [[0.0] * n, [0.0] * n]
        lines = [[0.0] * delay, [0.0] * delay]
        lp = [0.0, 0.0]
        a = 1 - math.exp(-TAU * 3000 / RATE)
        sl, sr = self.send
        wl, wr = wet
        ll, lr = lines
        # The intro once, then the loop twice: the second time round carries the echoes of the loop's end.
        order = list(range(self.intro)) + list(range(self.intro, n)) * 2
        second = self.intro + self.loop
        for k, i in enumerate(order):
            j = k % delay
            outl, outr = ll[j], lr[j]
            lp[0] += a * (outl - lp[0])
            lp[1] += a * (outr - lp[1])
            # Each side feeds the other: the repeats bounce between the ears.
            ll[j] = sl[i] + 0.42 * lp[1]
            lr[j] = sr[i] + 0.42 * lp[0]
            if k < self.intro or k >= second:
                wl[i] = outl
                wr[i] = outr
        left = [d + 0.5 * w for d, w in zip(self.dry[0], wl)]
        right = [d + 0.5 * w for d, w in zip(self.dry[1], wr)]
        top = max(max(abs(v) for v in left), max(abs(v) for v in right)) or 1.0
        # A gentle curve on the loudest moments instead of a hard edge.
        k = 1.0 / top
        return ([peak * math.tanh(1.2 * v * k) / math.tanh(1.2) for v in left],
                [peak * math.tanh(1.2 * v * k) / math.tanh(1.2) for v in right], self.intro)


# Chords as semitones from middle C (root first).
CHORDS = {
    "C": (0, 4, 7), "Dm": (2, 5, 9), "Em": (4, 7, 11), "F": (5, 9, 12), "G": (7, 11, 14), "Am": (9, 12, 16),
    "E": (4, 8, 11), "Bb": (-2, 2, 5), "Gsus": (7, 12, 14),
}


def melody_line(rnd, chords, scale, rhythm, low, high, rest=0.15):
    """A line over `chords` (one a bar): chord tones on the strong beats, steps of the scale between."""
    notes, last = [], None
    for bar, chord in enumerate(chords):
        tones = [t + o for t in CHORDS[chord] for o in (0, 12, 24) if low <= t + o <= high]
        for beat, length in rhythm:
            if rnd.random() < rest and beat > 0:
                continue
            strong = beat == int(beat) and int(beat) % 2 == 0
            pool = tones if strong or last is None else [s + o for s in scale for o in (0, 12, 24)
                                                         if low <= s + o <= high]
            if last is not None:
                # Near the last note, by step more than by leap, and seldom the same note again.
                pool = sorted(pool, key=lambda p: abs(p - last) + (4 if p == last else 0) + rnd.random() * 3)[:3]
            last = rnd.choice(pool)
            notes.append((bar, beat, last, length))
    return notes


def menu_music():
    """The menu: 96 bpm in C major, a warm pad and a plucked arpeggio; a melody comes in, leaves for a quiet
    turn and comes back an octave up; 36 bars loop after a 4-bar intro."""
    s = Song(96, 4, 36)
    beat = s.beat
    rnd = random.Random(42)
    prog_a = ["C", "Am", "F", "G"]
    prog_b = ["F", "G", "Em", "Am"]
    prog_c = ["Dm", "G", "C", "Am"]
    intro = prog_a
    parts = [("A", prog_a * 2), ("B", prog_b * 2), ("A2", prog_a * 2), ("C", prog_c * 2), ("T", prog_a)]
    bars = [("I", c, b - 4) for b, c in enumerate(intro)]
    at = 0
    for name, chords in parts:
        for c in chords:
            bars.append((name, c, at))
            at += 1
    major = [0, 2, 4, 5, 7, 9, 11]
    for name, chord, bar in bars:
        root = CHORDS[chord][0]
        # The pad: the chord's three notes held across the bar, dying away under the next chord.
        held = 4.0 * beat + 0.6
        for k, p in enumerate(CHORDS[chord]):
            s.add(bar, 0, pad(p, held, 1), 0.10, (-0.5, 0.0, 0.5)[k], echo=0.0)
        # The arpeggio in eighths, up and down the chord, bouncing left and right.
        arp = [CHORDS[chord][i] + 12 for i in (0, 1, 2, 1)] * 2
        if name in ("A2", "T"):
            arp = [p + 12 if k % 2 else p for k, p in enumerate(arp)]
        for k, p in enumerate(arp):
            if name == "I" and bar < -2 and k % 2:
                continue
            s.add(bar, k * 0.5, pluck(p, 0.7, 1), 0.16, 0.35 if k % 2 else -0.35, echo=0.35)
        if name == "I":
            if bar == -1:
                for k in range(8):
                    s.add(bar, k * 0.5, hat(False, 1 + k % 3), 0.05 + 0.01 * k, 0.3)
            continue
        # The bass: root on the one and the three, a walk on the "and" of four.
        s.add(bar, 0, bass(root - 24, 1.4 * beat, 900), 0.30)
        s.add(bar, 2, bass(root - 24, 1.2 * beat, 700), 0.26)
        s.add(bar, 3.5, bass(root - 24 + (7 if name != "C" else 12), 0.45 * beat, 600), 0.2)
        # Drums, light: no kick in the quiet turn.
        quiet = name == "C"
        for b in range(4):
            if not quiet and b in (0, 2):
                s.add(bar, b, kick(50), 0.42)
            if b in (1, 3):
                s.add(bar, b, snare(3 + b), 0.10 if quiet else 0.2, 0.1, echo=0.15)
            for h in (0, 0.5):
                if not quiet or h == 0.5:
                    s.add(bar, b + h, hat(False, 2 + b), 0.07 if h else 0.05, 0.3)
        if name == "C" and bar == at - 5:
            for k, p in enumerate((19, 17, 14, 12, 10, 7, 5, 4)):
                s.add(bar, 2 + k * 0.25, tom(p - 12), 0.12, -0.4 + k * 0.1)
    # The melody: in the B part, then an octave up in A2; the turn hands back to the start.
    rhythm = [(0, 1.5), (1.5, 0.5), (2, 1.0), (3, 0.5), (3.5, 0.5)]
    for name, first, chords, shift, shape in (("B", 8, prog_b * 2, 0, "pulse"), ("A2", 16, prog_a * 2, 12, "tri")):
        for bar, b, p, length in melody_line(rnd, chords, major, rhythm, 12, 28):
            s.add(first + bar, b, lead(p + shift, length * beat * 0.95, shape), 0.11, 0.1, echo=0.4)
    s.add(0, 0, cymbal(1), 0.12, -0.2)
    return s.render(0.75)


def drive_music():
    """The driving music: 128 bpm in A minor, four on the floor. A filtered intro, then parts that swap the
    riff, the lead and the chords: a breakdown that builds back, a part an octave up, and a turn back to the
    start; 48 bars loop after a 4-bar intro."""
    s = Song(128, 4, 48)
    beat = s.beat
    rnd = random.Random(7)
    prog_a = ["Am", "F", "C", "G"]
    prog_b = ["Am", "Em", "F", "G"]
    prog_c = ["Dm", "Am", "Bb", "E"]
    parts = [("A", prog_a * 2), ("B", prog_a * 2), ("C", prog_c * 2), ("D", prog_b * 2), ("E", prog_a * 2),
             ("F", prog_b * 2)]
    bars = [("I", c, b - 4) for b, c in enumerate(prog_a)]
    at = 0
    for name, chords in parts:
        for k, c in enumerate(chords):
            bars.append((name, c, at, k))
            at += 1
    minor = [9, 11, 12, 14, 16, 17, 19]
    for entry in bars:
        name, chord, bar = entry[0], entry[1], entry[2]
        k_in = entry[3] if len(entry) > 3 else bar + 4
        root = CHORDS[chord][0]
        low_root = root - 24 if root < 6 else root - 36
        breakdown = name == "D"
        # The riff: driving eighths on the root, an octave jump on the off-beats of the second half.
        bright = 250 if name == "I" else (400 if breakdown else 1500)
        for k in range(8):
            p = low_root + (12 if k in (3, 7) and name != "I" else 0)
            if breakdown and k % 2:
                continue
            s.add(bar, k * 0.5, bass(p, 0.5 * beat + 0.03, bright), 0.22 if name != "I" else 0.16)
        # Chords: stabs in the full parts, a held pad in the breakdown and the C part.
        for k, p in enumerate(CHORDS[chord]):
            pan = (-0.6, 0.0, 0.6)[k]
            if breakdown or name in ("C", "I"):
                s.add(bar, 0, pad(p, 4 * beat + 0.6, 2), 0.09, pan)
            else:
                s.add(bar, 0, pad(p, 4 * beat + 0.6, 2), 0.035, pan)
                for b in (0.5, 1.5, 2.5, 3.5):
                    s.add(bar, b, pad(p, 0.4 * beat, 3), 0.07, pan, echo=0.2)
        # The arpeggio in sixteenths, from the C part on.
        if name in ("C", "D", "E", "F"):
            tones = [CHORDS[chord][i] + 12 for i in (0, 1, 2, 1)]
            for k in range(16):
                if breakdown and k_in < 4 and k % 2:
                    continue
                s.add(bar, k * 0.25, pluck(tones[k % 4] + (12 if name == "E" else 0), 0.3, 2), 0.09,
                      0.4 if k % 2 else -0.4, echo=0.3)
        # Drums.
        for b in range(4):
            if not breakdown or k_in >= 6:
                s.add(bar, b, kick(48), 0.5 if name != "I" else 0.3)
            if b in (1, 3) and name != "I" and not breakdown:
                s.add(bar, b, snare(7 + b), 0.26, 0.05, echo=0.12)
            for h in (0, 0.25, 0.5, 0.75):
                if name == "I" and bar < -2 and h != 0.5:
                    continue
                if h == 0.5:
                    s.add(bar, b + h, hat(True, 4), 0.06, 0.3)
                elif not breakdown:
                    s.add(bar, b + h, hat(False, 5 + b), 0.05, 0.3)
        # The breakdown builds back: a snare roll over its last two bars.
        if breakdown and k_in >= 6:
            for r in range(16):
                s.add(bar, r * 0.25, snare(20 + r % 3), 0.05 + 0.012 * (r + (k_in - 6) * 16) / 2, 0.0)
        # A tom fill into each part.
        if k_in == 7 and name in ("B", "C", "F"):
            for r, p in enumerate((5, 5, 2, 2, -1, -1, -5, -5)):
                s.add(bar, 2 + r * 0.25, tom(p - 12), 0.14, -0.5 + r * 0.14)
        if k_in == 0 and name != "I":
            s.add(bar, 0, cymbal(2), 0.1, 0.3)
    s.add(-1, 0, cymbal(3), 0.05, -0.3)
    rhythm = [(0, 0.75), (0.75, 0.75), (1.5, 0.5), (2, 1.0), (3, 0.5), (3.5, 0.5)]
    for first, chords, shift, shape, gain in ((8, prog_a * 2, 12, "pulse", 0.1), (32, prog_a * 2, 24, "tri", 0.09),
                                              (40, prog_b * 2, 12, "pulse", 0.08)):
        for bar, b, p, length in melody_line(rnd, chords, minor, rhythm, 9, 24, rest=0.2):
            s.add(first + bar, b, lead(p + shift, length * beat * 0.9, shape), gain, -0.1, echo=0.35)
    # The C part's answer: long notes over the new chords.
    for bar, p in enumerate((14, 12, 14, 16, 17, 16, 14, 20)):
        s.add(16 + bar, 0, lead(p + 12, 3.6 * beat, "tri"), 0.09, 0.2, echo=0.4)
    return s.render(0.75)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", help="comma-separated clip names")
    only = parser.parse_args().only
    wanted = set(only.split(",")) if only else None

    def want(name):
        return wanted is None or name in wanted

    if want("click"):
        write("click", mix(tone(1400, 0.05, "sine", 0.5, 0.001, 0.04), noise(0.02, 0.15, 0.001, 0.015)))
    if want("engine"):
        write("engine", engine_loop())
    if want("screech"):
        write("screech", *screech_loop())
    if want("crash"):
        write("crash", crash(21), crash(22))
    if want("boost"):
        write("boost", whoosh(3), whoosh(4))
    if want("hit"):
        write("hit", mix(noise(0.25, 0.6, 0.001, 0.2, seed=7, smooth=0.3),
                         tone(90, 0.25, "sine", 0.5, 0.001, 0.2, slide=-120)),
              mix(noise(0.25, 0.6, 0.001, 0.2, seed=8, smooth=0.3), tone(90, 0.25, "sine", 0.5, 0.001, 0.2,
                                                                         slide=-120)))
    if want("reward"):
        write("reward", *jingle())
    if want("fail"):
        write("fail", fail_sting())
    if want("music_menu"):
        write_music("music_menu", *menu_music())
    if want("music_drive"):
        write_music("music_drive", *drive_music())


if __name__ == "__main__":
    main()
