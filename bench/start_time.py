#!/usr/bin/env python3
"""Start time of the songbook: from starting the program to its window
shown on the screen (mapped and viewable) on a private Xvfb server, as the
median of N starts, for a first start (no setting yet) and for a start with
the remembered device. The built-in synthesizer records into a WAV file, as
on a machine without a sound card.

Usage: bench/start_time.py [--program PATH] [--starts N]
Needs Xvfb and xwininfo (x11-utils).
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import time


def viewable_window(display, name):
    """True once a viewable top-level window of that name is there."""
    env = dict(os.environ, DISPLAY=display)
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
    for line in tree.splitlines():
        if f'"{name}"' in line:
            wid = line.split()[0]
            info = subprocess.run(["xwininfo", "-id", wid], env=env, capture_output=True, text=True).stdout
            if "IsViewable" in info and "Width: 1\n" not in info:
                return True
    return False


def one_start(program, display, registry, wav):
    env = dict(os.environ, DISPLAY=display, TIRILO_REGISTRY_DIR=registry, TIRILO_SYNTH_WAV=wav)
    env.pop("QT_QPA_PLATFORM", None)
    t0 = time.monotonic()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        while not viewable_window(display, "Tirilo"):
            if proc.poll() is not None:
                raise SystemExit(f"start_time: the program ended ({proc.returncode}) before its window showed: "
                                 + proc.stderr.read().decode(errors="replace"))
            if time.monotonic() - t0 > 20:
                raise SystemExit("start_time: no window after 20 s")
        return (time.monotonic() - t0) * 1000.0
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default=os.path.join(root, "build", "src", "app", "tirilo"))
    ap.add_argument("--starts", type=int, default=20)
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="start_time.")
    display = ":%d" % (90 + os.getpid() % 100)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        env = dict(os.environ, DISPLAY=display)
        for _ in range(100):
            if subprocess.run(["xwininfo", "-root"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        wav = os.path.join(work, "synth.wav")
        first, remembered = [], []
        for i in range(args.starts):
            fresh = os.path.join(work, "fresh%d" % i)
            os.makedirs(fresh)
            first.append(one_start(args.program, display, fresh, wav))
            remembered.append(one_start(args.program, display, fresh, wav))
        for label, values in (("first start", first), ("remembered device", remembered)):
            print(f"{label}: median {statistics.median(values):.0f} ms  (min {min(values):.0f}, "
                  f"max {max(values):.0f}, {len(values)} starts)")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
