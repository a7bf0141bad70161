#!/usr/bin/env python3
"""Checks key, tempo and melody-off in the sound, through the built-in
synthesizer: renders a melody as `tirilo-tool play` plays it (as written,
--key 2, --tempo 80, --no-melody, all four at once) into WAV files and
measures them with aubioonset and aubiopitch.

    scripts/parents_wav.py [TOOL] [MELODY]

TOOL defaults to build/tools/tirilo-tool, MELODY to song 1. Prints the
figures and exits 1 when one is out of bounds:
- --key 2: every onset where it was (once the two recordings' starts are
  aligned, 5th to 95th percentile of the differences within 2 ms, at most
  5 % of the onsets without a partner within 30 ms: the detector misses or
  splits a few), and the melody's pitch two semitones up in at least 90 % of
  its notes where a pitch is found;
- --tempo 80: every onset at 1.25 times its time: after scaling, the
  differences' standard deviation at most 1 ms and their 5th to 95th
  percentile within 1.6 ms either way (each recording puts a note on the
  synthesizer's 64-frame blocks of 1.45 ms, each rounding on its own), the
  same partner rule;
- --no-melody: the melody's own pitches gone from the notes where it sounds
  alone above the accompaniment.
Exit code 77 when aubio-tools or the tool is missing.
"""
import bisect
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
tool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "tools", "tirilo-tool")
melody = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "resources", "compiled", "1SOUND")
for need in ("aubioonset", "aubiopitch"):
    if not shutil.which(need):
        print(f"parents_wav: skipped, {need} is missing (aubio-tools)")
        sys.exit(77)
if not os.access(tool, os.X_OK):
    print(f"parents_wav: skipped, no tool at {tool}")
    sys.exit(77)

RENDERS = {"own": [], "key2": ["--key", "2"], "tempo80": ["--tempo", "80"], "nomelody": ["--no-melody"]}


def render(folder):
    procs = {}
    for name, flags in RENDERS.items():
        env = dict(os.environ, TIRILO_SYNTH_WAV=os.path.join(folder, name + ".wav"))
        procs[name] = subprocess.Popen([tool, "play", melody] + flags, env=env, stdout=subprocess.DEVNULL)
    for name, p in procs.items():
        if p.wait() != 0:
            sys.exit(f"parents_wav: tirilo-tool play failed for {name}")


def onsets(wav):
    out = subprocess.run(["aubioonset", "-i", wav, "-H", "64", "-B", "512", "-t", "0.3", "-M", "0.05"],
                         capture_output=True, text=True, check=True).stdout
    return [float(v) * 1000 for v in out.split()]


def pitches(wav):
    out = subprocess.run(["aubiopitch", "-i", wav, "-p", "yinfft", "-u", "midi", "-H", "256", "-B", "2048"],
                         capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        t, p = line.split()
        rows.append((float(t) * 1000, float(p)))
    return rows


def melody_notes():
    """The melody's notes (channel of the lyrics track): (start ms, end ms, key)."""
    events = json.loads(subprocess.run([tool, "events", melody], capture_output=True, text=True, check=True).stdout)
    ms_per_tick = events["MicrosecondsPerTick"] / 1000
    for track in events["Tracks"]:
        if not any(e["Status"] == 255 and e["Data1"] == 5 for e in track):
            continue
        notes, open_ = [], {}
        for e in track:
            kind = e["Status"] & 0xF0
            if kind == 0x90 and e["Data2"] > 0:
                open_[e["Data1"]] = e["Time"]
            elif kind in (0x80, 0x90) and e["Data1"] in open_:
                start = open_.pop(e["Data1"])
                notes.append((start * ms_per_tick, e["Time"] * ms_per_tick, e["Data1"]))
        return notes
    return []


def first_sound(wav):
    return onsets(wav)[0]


def match(reference, other, scale=1.0, tolerance=30.0):
    """For each reference onset (from the first, scaled) the difference to the
    nearest onset of the other recording (from its first); onsets without a
    partner within `tolerance` ms (the detector missed or split one) are left
    out and counted."""
    r0, o0 = reference[0], other[0]
    shifted = [t - o0 for t in other]
    diffs, unmatched = [], 0
    for t in reference:
        want = (t - r0) * scale
        i = bisect.bisect_left(shifted, want)
        near = min((shifted[j] for j in (i - 1, i) if 0 <= j < len(shifted)), key=lambda v: abs(v - want))
        if abs(near - want) <= tolerance:
            diffs.append(near - want)
        else:
            unmatched += 1
    return sorted(diffs), unmatched


def pitch_in(rows, start, end, offset):
    values = [p for t, p in rows if start + offset + 30 <= t <= end + offset - 10 and p > 30]
    return statistics.median(values) if len(values) >= 3 else None


def main():
    folder = os.environ.get("PARENTS_WAV_DIR") or tempfile.mkdtemp(prefix="parents-wav-")
    if not all(os.path.exists(os.path.join(folder, n + ".wav")) for n in RENDERS):
        print(f"parents_wav: rendering {len(RENDERS)} recordings in real time into {folder} ...", flush=True)
        render(folder)
    wav = {n: os.path.join(folder, n + ".wav") for n in RENDERS}
    ok = True
    on = {n: onsets(wav[n]) for n in ("own", "key2", "tempo80")}

    d, missed = match(on["own"], on["key2"])
    lo, hi = d[len(d) // 20], d[len(d) * 19 // 20]
    print(f"key 2: {len(on['own'])} onsets as written, {len(on['key2'])} at +2; {len(d)} matched, {missed} without "
          f"partner; differences {d[0]:.2f} .. {d[-1]:.2f} ms, 5th-95th percentile {lo:.2f} .. {hi:.2f} ms")
    ok &= missed <= len(on["own"]) // 20 and hi - lo <= 2.0

    d, missed = match(on["own"], on["tempo80"], 1.25)
    lo, hi = d[len(d) // 20], d[len(d) * 19 // 20]
    print(f"tempo 80: {len(on['own'])} onsets as written, {len(on['tempo80'])} at 80 %; {len(d)} matched, {missed} "
          f"without partner; after scaling by 1.25 the differences lie in {d[0]:.2f} .. {d[-1]:.2f} ms, "
          f"5th-95th percentile {lo:.2f} .. {hi:.2f} ms, standard deviation {statistics.pstdev(d):.2f} ms, "
          f"mean {statistics.fmean(d):.2f} ms")
    # Both recordings put each note on the synthesizer's 64-frame blocks
    # (1.45 ms), each rounding on its own: differences up to a block either
    # way come from the grid, not from the tempo.
    ok &= missed <= len(on["own"]) // 20 and max(-lo, hi) <= 1.6 and statistics.pstdev(d) <= 1.0

    notes = melody_notes()
    rows = {n: pitches(wav[n]) for n in ("own", "key2", "nomelody")}
    offsets = {n: first_sound(wav[n]) for n in ("own", "key2", "nomelody")}
    own_hits = key_hits = found = 0
    gone = sounded = 0
    for start, end, key in notes:
        p_own = pitch_in(rows["own"], start, end, offsets["own"])
        p_key = pitch_in(rows["key2"], start, end, offsets["key2"])
        p_no = pitch_in(rows["nomelody"], start, end, offsets["nomelody"])
        if p_own is not None and abs(p_own - key) <= 0.5:
            own_hits += 1
            if p_key is not None:
                found += 1
                key_hits += abs(p_key - (key + 2)) <= 0.5
            sounded += 1
            gone += p_no is None or abs(p_no - key) > 0.5
    print(f"key 2: the melody's pitch found in {own_hits} of {len(notes)} notes as written; "
          f"{key_hits} of {found} of those two semitones up at +2")
    ok &= found > 0 and key_hits >= 0.9 * found
    print(f"no melody: of the {sounded} notes whose pitch the melody gives as written, {gone} lose it")
    ok &= sounded > 0 and gone >= 0.9 * sounded
    print("parents_wav: " + ("all within bounds" if ok else "OUT OF BOUNDS"))
    return 0 if ok else 1


sys.exit(main())
