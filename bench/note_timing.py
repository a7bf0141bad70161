#!/usr/bin/env python3
"""Note timing of the built-in synthesizer played live, against FluidSynth's
offline render of the same melody.

Plays the melody in real time with `tirilo-tool play` into a WAV file
(TIRILO_SYNTH_WAV), renders it offline with the `fluidsynth` program, finds
every note onset of the melody in both by cross-correlating the attack that
follows it (high-passed, so a new note stands out of the ones still
sounding), and prints per onset the live render's offset from the offline
one, less the median offset:

  spread   largest minus smallest offset, ms
  std      standard deviation of the offsets, ms
  drift    slope of the offsets over the song times the song's length, ms

Usage:
  bench/note_timing.py [--tool PATH] [--song FILE] [--seconds N] [--busy]
                       [--runs N] [--keep DIR]

--seconds N plays only the first N seconds of the melody (default: all of
it); --busy keeps one core spinning while it plays. Standard library only.

The built-in synthesizer starts each note in the block where the offline
player starts it, so every offset is the same and spread, std and drift are
0. An onset whole blocks late is a note dispatched later than the
synthesizer's latency allows (seen with both cores busy building).
"""
import argparse
import array
import json
import math
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import wave

SOUND_FONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"
RATE = 44100
# Gain of the built-in synthesizer at its start volume (2.0 x 0xC000/0xFFFF),
# so that both renders have the same level.
GAIN = "1.5"
WINDOW_MS = 12.0  # attack compared after each onset
SEARCH_MS = 4.0   # offsets looked for around the first onset's
MIN_GAP_MS = 30.0 # onsets closer to the previous one are left out


def load_events(tool, song):
    """Tracks as lists of (tick, status, data1, data2) channel events, the
    division and the tempo, as the songbook's own reader sees the melody."""
    out = subprocess.run([tool, "events", song], check=True, capture_output=True).stdout
    doc = json.loads(out.decode("utf-8", "replace"))
    division = doc["TicksPerQuarter"]
    tempo = round(doc["MicrosecondsPerTick"] * division)
    tracks = [[(e["Time"], e["Status"], e["Data1"], e["Data2"]) for e in t if 0x80 <= e["Status"] < 0xF0]
              for t in doc["Tracks"]]
    last = max((e["Time"] for t in doc["Tracks"] for e in t), default=0)
    return tracks, division, tempo, last


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def write_midi(tracks, division, tempo, until_tick):
    """The melody's channel events up to until_tick, and the note-offs that
    end its notes (FluidSynth's file player waits for those), each with its
    status."""
    conductor = vlq(0) + b"\xff\x51\x03" + tempo.to_bytes(3, "big") + vlq(0) + b"\xff\x2f\x00"
    chunks = [conductor]
    for events in tracks:
        body, last = b"", 0
        for tick, status, d1, d2 in events:
            note_off = 0x80 <= status < 0x90 or (0x90 <= status < 0xA0 and d2 == 0)
            if tick > until_tick and not note_off:
                continue
            body += vlq(tick - last) + bytes([status, d1] + ([] if 0xC0 <= status < 0xE0 else [d2]))
            last = tick
        chunks.append(body + vlq(0) + b"\xff\x2f\x00")
    out = b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), division)
    for body in chunks:
        out += b"MTrk" + struct.pack(">I", len(body)) + body
    return out


def onsets_ms(tracks, division, tempo, until_tick):
    ticks = sorted({t for events in tracks for t, status, d1, d2 in events
                    if 0x90 <= status < 0xA0 and d2 > 0 and t <= until_tick})
    ms = [t * tempo / division / 1000.0 for t in ticks]
    kept = []
    for m in ms:
        if not kept or m - kept[-1] >= MIN_GAP_MS:
            kept.append(m)
    return kept


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getframerate() == RATE and w.getsampwidth() == 2
        channels = w.getnchannels()
        frames = array.array("h", w.readframes(w.getnframes()))
    mono = [float(frames[i] + frames[i + 1]) for i in range(0, len(frames) - 1, channels)] if channels == 2 \
        else [float(v) for v in frames]
    # High-pass (first difference): an attack stands out of held notes.
    return [mono[i + 1] - mono[i] for i in range(len(mono) - 1)]


def first_sound(x, level):
    for i, v in enumerate(x):
        if abs(v) > level:
            return i
    return None


def best_lag(ref, live, start, guess, window, search):
    seg = ref[start:start + window]
    e1 = sum(v * v for v in seg)
    best, best_score = None, -2.0
    scores = {}
    for lag in range(guess - search, guess + search + 1):
        a = start + lag
        if a < 0 or a + window > len(live):
            continue
        other = live[a:a + window]
        dot = sum(p * q for p, q in zip(seg, other))
        e2 = sum(q * q for q in other)
        score = dot / math.sqrt(e1 * e2) if e1 > 0 and e2 > 0 else -1.0
        scores[lag] = score
        if score > best_score:
            best, best_score = lag, score
    # Parabolic refinement between neighbouring lags.
    if best is not None and best - 1 in scores and best + 1 in scores:
        l, c, r = scores[best - 1], scores[best], scores[best + 1]
        den = l - 2 * c + r
        if den != 0:
            return best + 0.5 * (l - r) / den, best_score
    return best, best_score


def fit_slope(xs, ys):
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx else 0.0


def measure(live_wav, offline_wav, times):
    ref, live = read_wav(offline_wav), read_wav(live_wav)
    level = 0.02 * max(abs(v) for v in ref)
    r0, l0 = first_sound(ref, level), first_sound(live, level)
    if r0 is None or l0 is None:
        sys.exit("note_timing: a render is silent")
    guess = l0 - r0
    window = int(WINDOW_MS * RATE / 1000)
    search = int(SEARCH_MS * RATE / 1000)
    offsets, used = [], []
    for t in times:
        start = int(t * RATE / 1000)
        lag, score = best_lag(ref, live, start, guess, window, search)
        # A weak match is a pitch period mistaken for the attack: left out, and counted.
        if lag is None or score < 0.8:
            continue
        offsets.append(lag * 1000.0 / RATE)
        used.append(t)
    median = statistics.median(offsets)
    rel = [o - median for o in offsets]
    span = used[-1] - used[0] if len(used) > 1 else 0.0
    return {
        "onsets": len(rel),
        "of": len(times),
        "spread": max(rel) - min(rel),
        "std": statistics.pstdev(rel),
        "drift": fit_slope(used, rel) * span,
        "span": span / 1000.0,
        "latency": median,
    }


def spin(stop_at):
    while time.monotonic() < stop_at:
        pass


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tool", default=os.path.join(root, "build", "tools", "tirilo-tool"))
    ap.add_argument("--song", default=os.path.join(root, "resources", "compiled", "1SOUND"))
    ap.add_argument("--seconds", type=float, default=0.0)
    ap.add_argument("--busy", action="store_true")
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--keep", default="")
    args = ap.parse_args()

    tracks, division, tempo, last = load_events(args.tool, args.song)
    until = int(args.seconds * 1000000 / tempo * division) if args.seconds > 0 else last
    times = onsets_ms(tracks, division, tempo, until)

    work = args.keep or tempfile.mkdtemp(prefix="note_timing.")
    os.makedirs(work, exist_ok=True)
    # No ".mid": tirilo-tool takes a name without an importer's ending as a
    # melody of the songbook as it is, rather than importing it.
    mid = os.path.join(work, "melodie")
    with open(mid, "wb") as f:
        f.write(write_midi(tracks, division, tempo, until))
    offline = os.path.join(work, "offline.wav")
    subprocess.run(["fluidsynth", "-ni", "-g", GAIN, "-F", offline, "-r", str(RATE), SOUND_FONT, mid],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    print(f"{os.path.basename(args.song)}: {len(times)} onsets over {times[-1] / 1000.0:.1f} s"
          f"{', one core busy' if args.busy else ''}")
    for run in range(args.runs):
        live = os.path.join(work, f"live{run}.wav")
        busy = None
        if args.busy:
            import multiprocessing
            busy = multiprocessing.Process(target=spin, args=(time.monotonic() + 3600,))
            busy.start()
        try:
            env = dict(os.environ, TIRILO_SYNTH_WAV=live, TIRILO_SOUNDFONT=SOUND_FONT, QT_QPA_PLATFORM="offscreen")
            subprocess.run([args.tool, "play", mid], env=env, check=True, stdout=subprocess.DEVNULL)
        finally:
            if busy:
                busy.terminate()
                busy.join()
        r = measure(live, offline, times)
        print(f"run {run + 1}: {r['onsets']}/{r['of']} onsets  spread {r['spread']:.2f} ms  std {r['std']:.2f} ms"
              f"  drift {r['drift']:+.2f} ms over {r['span']:.1f} s  (live after offline by {r['latency']:.1f} ms)")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
