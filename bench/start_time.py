#!/usr/bin/env python3
"""Start time of the songbook: from starting the program to its cover drawn
on the screen of a private Xvfb server, as the median of N starts, for a
first start (no setting yet) and for a start with the remembered device.
The built-in synthesizer records into a WAV file, as on a machine without a
sound card.

"Drawn" means the X server's screen shows the cover: the night sky of the
cover picture in a strip of it and the page colour beside it. The screen is
read straight from the X server (libX11 through ctypes) every half
millisecond, a few small rectangles at a time, so the watcher itself takes
little of the machine's two cores.

On a busy machine the wall time mostly counts waiting for a core; the main
thread's CPU time until the cover shows (user and system, 10 ms steps) is
printed beside it, as the part of the start that the program itself spends.

Usage: bench/start_time.py [--program PATH] [--starts N]
Needs Xvfb.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

import xscreen
from xscreen import is_page_colour

SW, SH = 1280, 1024
# The pages are centred on the screen; the cover picture lies at (3, 17) of
# its page.
OX, OY = (SW - 790) // 2, (SH - 570) // 2
TIMEOUT = 20.0


def cover_drawn(display):
    """Page colour left of the picture and below it, the night sky in a strip
    across its top."""
    if not (is_page_colour(xscreen.grab(display, OX + 1, OY + 300, 1, 1)(0, 0))
            and is_page_colour(xscreen.grab(display, OX + 395, OY + 495, 1, 1)(0, 0))):
        return False
    strip = xscreen.grab(display, OX + 303, OY + 77, 200, 1)
    sky = [strip(i, 0) for i in range(200)]
    return sum(1 for r, g, b in sky if r + g + b <= 180) > len(sky) // 2


def one_start(program, display, registry, wav):
    env = dict(os.environ, DISPLAY=display, TIRILO_REGISTRY_DIR=registry, TIRILO_SYNTH_WAV=wav)
    env.pop("QT_QPA_PLATFORM", None)
    if cover_drawn(display):
        raise SystemExit("start_time: the cover is on the screen before the start")
    t0 = time.monotonic()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        while not cover_drawn(display):
            if proc.poll() is not None:
                text = proc.stderr.read().decode(errors="replace")
                if "could not connect to display" in text:
                    return None  # the X server refused this client; counted and started again
                raise SystemExit(f"start_time: the program ended ({proc.returncode}) before its cover showed: "
                                 + text)
            if time.monotonic() - t0 > TIMEOUT:
                raise SystemExit("start_time: no cover after %d s" % TIMEOUT)
            time.sleep(0.0005)
        wall = (time.monotonic() - t0) * 1000.0
        with open(f"/proc/{proc.pid}/task/{proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        main_cpu = (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")
        return wall, main_cpu
    finally:
        proc.send_signal(signal.SIGTERM)
        end_and_clear(proc, display)


def end_and_clear(proc, display):
    """Waits for a program that was asked to end (killing it after 5 s), then
    until the root window is black again, ready for the next start."""
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    deadline = time.monotonic() + 5
    while cover_drawn(display) and time.monotonic() < deadline:
        time.sleep(0.01)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default=os.path.join(root, "build", "src", "app", "tirilo"))
    ap.add_argument("--starts", type=int, default=20)
    args = ap.parse_args()
    if not shutil.which("Xvfb"):
        raise SystemExit("Xvfb is missing")

    work = tempfile.mkdtemp(prefix="start_time.")
    xvfb, display = xscreen.start_xvfb(SW, SH, black_root=True)
    try:
        wav = os.path.join(work, "synth.wav")
        first, remembered, refused = [], [], 0
        for i in range(args.starts):
            fresh = os.path.join(work, "fresh%d" % i)
            os.makedirs(fresh)
            for values in (first, remembered):
                for _ in range(5):
                    ms = one_start(args.program, display, fresh, wav)
                    if ms is not None:
                        values.append(ms)
                        break
                    refused += 1
        for label, pairs in (("first start", first), ("remembered device", remembered)):
            values = [w for w, _ in pairs]
            cpu = [c for _, c in pairs]
            print(f"{label}: cover drawn after median {statistics.median(values):.0f} ms  (min {min(values):.0f}, "
                  f"max {max(values):.0f}, {len(values)} starts); main thread's CPU time by then: median "
                  f"{statistics.median(cpu):.0f} ms")
        if refused:
            print(f"({refused} starts refused by the X server and repeated)")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
