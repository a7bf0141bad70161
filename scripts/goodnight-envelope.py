#!/usr/bin/env python3
"""Checks the bedtime fade in a recording of `tirilo-tool play --list NAME --goodnight MINUTES`.

    goodnight-envelope.py WAV [--fade-from SECONDS]

Reads the 16-bit WAV the built-in synthesizer wrote (TIRILO_SYNTH_WAV), takes the level of every 100 ms (RMS, dB
below full scale) and its envelope (the loudest 100 ms within the second around it, so that the gaps between notes
do not count as steps). Finds the fade as the last stretch over which the envelope falls from the row's level to
silence (or takes its start from --fade-from, the time the tool printed), and checks:

- the envelope never steps down by more than STEP_DB from one 100 ms to the next within the fade, and never rises by
  more than RISE_DB (the music's own swell) there;
- the fade takes between 20 and 40 seconds from its start to 60 dB below where it began;
- after it, silence: no 100 ms louder than SILENCE_DB;
- no click: no jump between two neighbouring samples in the fade's last 10 seconds and after it larger than
  CLICK_FRACTION of full scale.

Prints the envelope's figures (level before the fade, the fade's length, its largest step, the level after) and
exits 1 when a check fails.
"""

import argparse
import array
import math
import sys
import wave

WINDOW_S = 0.1
ENVELOPE_WINDOWS = 10  # a second
STEP_DB = 3.0
RISE_DB = 3.0
SILENCE_DB = -80.0
CLICK_FRACTION = 0.02


def levels(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit("%s: not 16-bit" % path)
        channels, rate = w.getnchannels(), w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    step = int(rate * WINDOW_S) * channels
    out = []
    for i in range(0, len(data) - step + 1, step):
        chunk = data[i:i + step]
        mean = sum(s * s for s in chunk) / len(chunk)
        out.append(10 * math.log10(mean / (32768.0 ** 2)) if mean > 0 else -150.0)
    return data, channels, rate, out


def envelope(db):
    half = ENVELOPE_WINDOWS // 2
    return [max(db[max(0, i - half):i + half + 1]) for i in range(len(db))]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("wav")
    ap.add_argument("--fade-from", type=float, help="where the fade began, seconds into the recording")
    args = ap.parse_args()
    data, channels, rate, db = levels(args.wav)
    env = envelope(db)
    sounding = [i for i, v in enumerate(env) if v > SILENCE_DB]
    if not sounding:
        sys.exit("%s: silent" % args.wav)
    last = sounding[-1]
    floor = env[last]
    # The fade's start: going back from its end, the envelope keeps rising
    # (allowing the music's own swell) until it reaches the level it had
    # before: the last window whose envelope is within 1 dB of the loudest
    # of the 10 seconds before it.
    start = last
    peak = env[last]
    for i in range(last, 0, -1):
        peak = max(peak, env[i])
        before = max(env[max(0, i - 100):i])
        if env[i] >= before - 1.0 and env[i] >= peak - 1.0:
            start = i
            break
    if args.fade_from is not None:
        start = min(int(round(args.fade_from / WINDOW_S)), last)
    top = env[start]
    end60 = next((i for i in range(start, len(env)) if env[i] <= top - 60), last)
    steps = [env[i] - env[i + 1] for i in range(start, end60)]
    largest_fall = max(steps) if steps else 0.0
    largest_rise = max([-s for s in steps] + [0.0])
    after = max(db[last + ENVELOPE_WINDOWS:] or [-150.0])
    tail_from = max(0, (end60 - 100) * int(rate * WINDOW_S) * channels)
    jumps = max((abs(data[i + channels] - data[i]) for i in range(tail_from, len(data) - channels)), default=0)
    fade_s = (end60 - start) * WINDOW_S
    print("level before the fade %.1f dB, fade from %.1f s, 60 dB down after %.1f s, largest fall %.2f dB and rise "
          "%.2f dB per 100 ms, loudest after it %.1f dB, largest sample step in its last 10 s %.4f of full scale"
          % (top, start * WINDOW_S, fade_s, largest_fall, largest_rise, after, jumps / 32768.0))
    problems = []
    if largest_fall > STEP_DB:
        problems.append("a step of %.2f dB" % largest_fall)
    if largest_rise > RISE_DB:
        problems.append("a rise of %.2f dB within the fade" % largest_rise)
    if not 20 <= fade_s <= 40:
        problems.append("the fade takes %.1f s" % fade_s)
    if after > SILENCE_DB:
        problems.append("%.1f dB after the fade" % after)
    if jumps / 32768.0 > CLICK_FRACTION:
        problems.append("a click (%.4f of full scale)" % (jumps / 32768.0))
    for p in problems:
        print("FAIL: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
