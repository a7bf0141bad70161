#!/usr/bin/env python3
"""Start time of the songbook: from starting the program to its window
shown on the screen (mapped and viewable) on a private Xvfb server, as the
median of N starts, for a first start (no setting yet) and for a start with
the remembered device. The built-in synthesizer records into a WAV file, as
on a machine without a sound card.

On a busy machine the wall time mostly counts waiting for a core; the main
thread's CPU time until the window shows (user and system, 10 ms steps) is
printed beside it, as the part of the start that the program itself spends.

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
                text = proc.stderr.read().decode(errors="replace")
                if "could not connect to display" in text:
                    return None  # the X server refused this client; counted and started again
                raise SystemExit(f"start_time: the program ended ({proc.returncode}) before its window showed: "
                                 + text)
            if time.monotonic() - t0 > 20:
                raise SystemExit("start_time: no window after 20 s")
        wall = (time.monotonic() - t0) * 1000.0
        with open(f"/proc/{proc.pid}/task/{proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        main_cpu = (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")
        return wall, main_cpu
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def start_xvfb():
    """A private X server on a display number it picks itself."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default=os.path.join(root, "build", "src", "app", "tirilo"))
    ap.add_argument("--starts", type=int, default=20)
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="start_time.")
    xvfb, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display)
        for _ in range(100):
            if subprocess.run(["xwininfo", "-root"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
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
            print(f"{label}: median {statistics.median(values):.0f} ms  (min {min(values):.0f}, "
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
