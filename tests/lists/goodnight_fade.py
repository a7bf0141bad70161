#!/usr/bin/env python3
"""The bedtime fade as it is heard: tirilo-tool plays a two-song row with a sleep timer into a WAV file, and the
recording is set against a recording of the first song played alone, unfaded, through the same synthesizer.

    goodnight_fade.py TIRILO_TOOL

The row is "Backe backe Kuchen" and "Häschen in der Grube" with a timer of a quarter of a minute, so the timer runs
out in the middle of the first song, less than the whole fade before its end. Per 100 ms, the level of the row less
the level of the song alone is the gain the bedtime row gave it (counted where the song sounds fully, so that the
gaps between notes do not count). Checks:

- before the fade the gain stays where it was (within 1 dB);
- the fade begins where the tool says (at a phrase end, which the tool's own tests check), follows an even fall of
  60 dB over the length the tool names (within 1.5 dB) with no step between neighbouring 100 ms larger than 1.5 dB,
  and the row ends in silence: no 100 ms louder than -90 dB below full scale after it, the second song never begun;
- no click: neighbouring samples from the fade's last 5 s on never differ by more than 1 % of full scale.

Real time: about 90 seconds. Prints the figures.
"""

import array
import math
import os
import re
import subprocess
import sys
import tempfile
import wave

WINDOW = 0.1
FLOOR_DB = -60.0
SOUND_FONT = "/usr/share/sounds/sf2/TimGM6mb.sf2"


def samples(path):
    with wave.open(path, "rb") as w:
        channels, rate = w.getnchannels(), w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    return data, channels, rate


def levels(data, channels, rate, window, skip_frames=0):
    """dB below full scale of every `window` seconds, from frame `skip_frames` on."""
    step = int(rate * window) * channels
    db = []
    for i in range(skip_frames * channels, len(data) - step + 1, step):
        mean = sum(s * s for s in data[i:i + step]) / step
        db.append(10 * math.log10(mean / 32768.0 ** 2) if mean > 0 else -150.0)
    return db


def main():
    tool = sys.argv[1]
    if not os.path.exists(SOUND_FONT):
        print("skipped: %s is not installed" % SOUND_FONT)
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, TIRILO_REGISTRY_DIR=os.path.join(tmp, "reg"), TIRILO_LIBRARY_DIR=os.path.join(tmp, "lib"),
                   TIRILO_SOUNDFONT=SOUND_FONT)
        subprocess.run([tool, "list", "Abend", "3", "13"], env=env, check=True, stdout=subprocess.DEVNULL)
        row_wav, alone_wav = os.path.join(tmp, "row.wav"), os.path.join(tmp, "alone.wav")
        out = subprocess.run([tool, "play", "--list", "Abend", "--goodnight", "0.25"],
                             env=dict(env, TIRILO_SYNTH_WAV=row_wav), check=True, capture_output=True, text=True).stdout
        subprocess.run([tool, "play", "--song", "3"], env=dict(env, TIRILO_SYNTH_WAV=alone_wav), check=True,
                       capture_output=True)
        found = re.search(r"klingt ab ([0-9.]+) s .* in ([0-9.]+) s aus", out)
        if not found or "leise ausgeklungen" not in out or "Pause vor" in out:
            print(out)
            print("FAIL: the row did not fade out within its first song")
            return 1
        fade_from, fade_s = float(found.group(1)), float(found.group(2))
        data, channels, rate = samples(row_wav)
        alone_data, _, _ = samples(alone_wav)

    # The two recordings start a few milliseconds apart: the shift (5 ms
    # steps, up to 100 ms either way) whose 5 ms levels match best before the fade.
    cut = int((fade_from - 1) * rate) * channels
    fine_row = levels(data[:cut], channels, rate, 0.005)
    fine_alone = levels(alone_data[:cut], channels, rate, 0.005)

    def mismatch(shift):
        pairs = [(fine_row[i + shift], v) for i, v in enumerate(fine_alone)
                 if v > -45 and 0 <= i + shift < len(fine_row)]
        mean = sum(r - a for r, a in pairs) / len(pairs)
        return sum((r - a - mean) ** 2 for r, a in pairs) / len(pairs)
    shift = min(range(-20, 21), key=mismatch)
    frames = int(abs(shift) * 0.005 * rate)
    row = levels(data, channels, rate, WINDOW, frames if shift > 0 else 0)
    alone = levels(alone_data, channels, rate, WINDOW, frames if shift < 0 else 0)
    first = int(round(fade_from / WINDOW))
    loud = max(alone[:first])

    def gain(i):
        ok = i < len(row) and i < len(alone) and alone[i] > loud - 20 and row[i] > -100
        return row[i] - alone[i] if ok else None

    before = sorted(g for g in (gain(i) for i in range(10, first)) if g is not None)
    level = before[len(before) // 2]
    steady = max(abs(g - level) for g in before)
    worst, largest_step, previous = 0.0, 0.0, None
    for i in range(first, first + int(fade_s / WINDOW)):
        g = gain(i)
        if g is None:
            previous = None
            continue
        expected = level + FLOOR_DB * min(max((i - first) * WINDOW / fade_s, 0.0), 1.0)
        worst = max(worst, abs(g - expected))
        if previous is not None:
            largest_step = max(largest_step, abs(g - previous))
        previous = g
    after = max(row[first + int(fade_s / WINDOW) + 5:] or [-150.0])
    tail = int((fade_from + fade_s - 5) * rate) * channels
    click = max((abs(data[i + channels] - data[i]) for i in range(tail, len(data) - channels)), default=0) / 32768.0
    print("fade from %.1f s over %.1f s; gain before it steady within %.2f dB; during it at most %.2f dB off an even "
          "fall of 60 dB, largest step %.2f dB per 100 ms; loudest 100 ms after it %.1f dB; largest sample step from "
          "its last 5 s on %.4f of full scale" % (fade_from, fade_s, steady, worst, largest_step, after, click))
    problems = []
    if steady > 1.0:
        problems.append("the level moved by %.2f dB before the fade" % steady)
    if worst > 1.5 or largest_step > 1.5:
        problems.append("the fade is not even")
    if after > -90:
        problems.append("sound after the fade")
    if click > 0.01:
        problems.append("a click")
    for p in problems:
        print("FAIL: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
