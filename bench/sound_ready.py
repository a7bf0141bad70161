#!/usr/bin/env python3
"""Time from the songbook's cover drawn on the screen (its first paint) until
a song can sound: the built-in synthesizer has loaded its sound font, which it
does on a thread of its own from the start. Runs the program under strace,
which stamps the end of that thread (the one that opens the sound font);
the cover is watched as bench/start_time.py does. Prints, per sound font,
the median of N starts: start to cover, start to sound font loaded, and the
time from the cover until then (0 when it was loaded before the cover).

strace slows the program's file opening a little, so the start-to-cover
figure here is a few ms above bench/start_time.py's.

Usage: bench/sound_ready.py [--program PATH] [--starts N] [SOUNDFONT...]
  default sound fonts: Debian's FluidR3_GM and TimGM6mb where installed
Needs Xvfb and strace.
"""
import argparse
import datetime
import os
import re
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

import xscreen
from start_time import SW, SH, TIMEOUT, cover_drawn, end_and_clear

FONTS = ["/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"]
LINE = re.compile(r"^(\d+) (\d\d):(\d\d):(\d\d\.\d+) (.*)$")


def seconds_of_day(h, m, s):
    return int(h) * 3600 + int(m) * 60 + float(s)


def loaded_at(trace, font):
    """Time of day (seconds) at which the first of the threads that opened
    `font` ended: the loader (the main thread only checks its header and
    lives to the end)."""
    openers, ends = set(), []
    with open(trace) as f:
        for line in f:
            m = LINE.match(line)
            if not m:
                continue
            tid, rest = m.group(1), m.group(5)
            if "openat(" in rest and f'"{font}"' in rest and "ENOENT" not in rest:
                openers.add(tid)
            elif tid in openers and rest.startswith("+++ exited"):
                ends.append(seconds_of_day(m.group(2), m.group(3), m.group(4)))
    return min(ends) if ends else None


def one_start(program, display, work, font):
    env = dict(os.environ, DISPLAY=display, TIRILO_REGISTRY_DIR=work, TIRILO_SOUNDFONT=font,
               TIRILO_SYNTH_WAV=os.path.join(work, "synth.wav"))
    env.pop("QT_QPA_PLATFORM", None)
    trace = os.path.join(work, "trace.txt")
    if cover_drawn(display):
        raise SystemExit("sound_ready: the cover is on the screen before the start")
    now = datetime.datetime.now()
    day_start = now.replace(hour=0, minute=0, second=0, microsecond=0).timestamp()
    t0 = time.time()
    proc = subprocess.Popen(["strace", "-f", "-tt", "-e", "trace=openat", "-e", "signal=none", "-o", trace, program],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while not cover_drawn(display):
            if proc.poll() is not None:
                raise SystemExit(f"sound_ready: the program ended ({proc.returncode}) before its cover showed")
            if time.time() - t0 > TIMEOUT:
                raise SystemExit("sound_ready: no cover after %d s" % TIMEOUT)
            time.sleep(0.0005)
        cover = time.time()
        time.sleep(4)
    finally:
        # The program is strace's child: it gets the signal, strace ends with it.
        try:
            with open(f"/proc/{proc.pid}/task/{proc.pid}/children") as f:
                for child in f.read().split():
                    os.kill(int(child), signal.SIGTERM)
        except (FileNotFoundError, ProcessLookupError):
            pass
        end_and_clear(proc, display)
    end = loaded_at(trace, font)
    if end is None:
        raise SystemExit(f"sound_ready: {font} was not loaded within 4 s of the cover")
    loaded = day_start + end
    return (cover - t0) * 1000.0, (loaded - t0) * 1000.0


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default=os.path.join(root, "build", "src", "app", "tirilo"))
    ap.add_argument("--starts", type=int, default=10)
    ap.add_argument("fonts", nargs="*", default=[f for f in FONTS if os.path.exists(f)])
    args = ap.parse_args()
    for tool in ("Xvfb", "strace"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing")
    work = tempfile.mkdtemp(prefix="sound_ready.")
    xvfb, display = xscreen.start_xvfb(SW, SH, black_root=True)
    try:
        for font in args.fonts:
            runs = [one_start(args.program, display, work, font) for _ in range(args.starts)]
            cover = [c for c, _ in runs]
            loaded = [l for _, l in runs]
            after = [max(0.0, l - c) for c, l in runs]
            print(f"{os.path.basename(font)}: cover after median {statistics.median(cover):.0f} ms, sound font "
                  f"loaded after {statistics.median(loaded):.0f} ms (min {min(loaded):.0f}, max {max(loaded):.0f}); "
                  f"from the cover until a song can sound: median {statistics.median(after):.0f} ms "
                  f"(max {max(after):.0f}), {len(runs)} starts")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
