#!/usr/bin/env python3
"""Footprint figures: resident memory of the songbook at its cover page under
Xvfb once the built-in synthesizer has loaded; the songbook singing song 1
(chosen and started with the pointer through xdotool): its largest resident
memory and its CPU time over 30 s of singing, split into the main thread
(clock, dispatch, lyrics), the synthesizer's rendering (the busiest other
thread) and the rest; and the CPU time of a song played live by
`tirilo-tool play`, split into the thread that runs the clock and
dispatches (the main thread) and the synthesizer's rendering threads.

Usage: bench/footprint.py [--program PATH] [--tool PATH] [--song FILE]
Needs Xvfb, xwininfo and xdotool.
"""
import argparse
import array
import os
import shutil
import signal
import subprocess
import tempfile
import time

import xscreen

TICKS = os.sysconf("SC_CLK_TCK")


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def thread_cpu(pid):
    """CPU seconds per thread id, while the process lives."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            out[int(tid)] = (int(fields[11]) + int(fields[12])) / TICKS
        except (FileNotFoundError, ProcessLookupError):
            pass
    return out


def wav_peak(path):
    """Largest sample of the songbook's 16-bit WAV file (its 44-byte header
    left out, whatever sizes it states) as a fraction of full scale."""
    with open(path, "rb") as f:
        data = f.read()[44:]
    samples = array.array("h", data[:len(data) // 2 * 2])
    return max((abs(v) for v in samples), default=0) / 32768.0


def sing(pid, env, seconds=30.0, full=False):
    """Opens the contents, song 1 and plays it; prints the figures of the
    singing. The pages are centred on the 1280 x 1024 screen; in full screen
    the way goes by keys."""
    ox, oy = (1280 - 790) // 2, (1024 - 570) // 2

    def click(x, y, pause):
        subprocess.run(["xdotool", "mousemove", str(ox + x), str(oy + y), "sleep", "0.3", "click", "1"], env=env,
                       check=True)
        time.sleep(pause)

    def key(name, pause):
        subprocess.run(["xdotool", "key", name], env=env, check=True)
        time.sleep(pause)

    if full:
        key("F11", 2.0)
        key("Return", 2.0)  # the contents
        key("Down", 2.0)    # title 1 lit
        key("Return", 3.0)  # song 1
        key("space", 3.0)   # play
    else:
        click(236, 530, 1.0)  # the cover's button to the contents
        click(195, 56, 3.0)   # title 1; its song page is ready well within this
        click(88, 504, 3.0)   # play; the first seconds are left out
    before, t0, peak = thread_cpu(pid), time.monotonic(), 0.0
    while time.monotonic() - t0 < seconds:
        peak = max(peak, rss_mb(pid))
        time.sleep(0.5)
    after, wall = thread_cpu(pid), time.monotonic() - t0
    used = {tid: after[tid] - before.get(tid, 0.0) for tid in after}
    main_cpu = used.pop(pid, 0.0)
    render = max(used.values(), default=0.0)
    rest = sum(used.values()) - render
    print(f"songbook singing song 1 ({wall:.0f} s): peak RSS {peak:.1f} MB; main thread (clock, dispatch, lyrics) "
          f"{100.0 * main_cpu / wall:.2f} % of a core, synthesizer rendering {100.0 * render / wall:.1f} %, "
          f"other threads {100.0 * rest / wall:.2f} %")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--program", default=os.path.join(root, "build", "src", "app", "tirilo"))
    ap.add_argument("--tool", default=os.path.join(root, "build", "tools", "tirilo-tool"))
    ap.add_argument("--song", default=os.path.join(root, "resources", "compiled", "1SOUND"))
    ap.add_argument("--fullscreen", metavar="WxH",
                    help="sing in full screen on a screen of that size (e.g. 3840x2160), by keys")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="footprint.")
    size = tuple(int(v) for v in args.fullscreen.split("x")) if args.fullscreen else (1280, 1024)
    xvfb, display = xscreen.start_xvfb(*size)
    try:
        env = dict(os.environ, DISPLAY=display, TIRILO_REGISTRY_DIR=work,
                   TIRILO_SYNTH_WAV=os.path.join(work, "cover.wav"))
        env.pop("QT_QPA_PLATFORM", None)
        for _ in range(100):
            if subprocess.run(["xwininfo", "-root"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        app = subprocess.Popen([args.program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(5.0)
        print(f"songbook at the cover, synthesizer loaded: RSS {rss_mb(app.pid):.1f} MB")
        sing(app.pid, env, full=bool(args.fullscreen))
        if args.fullscreen:
            print(f"  (in full screen on {args.fullscreen})")
        app.send_signal(signal.SIGTERM)
        app.wait()
        print(f"  (peak level of its recording: {wav_peak(env['TIRILO_SYNTH_WAV']):.2f} of full scale, so it sang)")

        env = dict(os.environ, TIRILO_SYNTH_WAV=os.path.join(work, "song.wav"), QT_QPA_PLATFORM="offscreen")
        tool = subprocess.Popen([args.tool, "play", args.song], env=env, stdout=subprocess.DEVNULL)
        t0, last, peak = time.monotonic(), {}, 0.0
        while tool.poll() is None:
            # Threads that have ended keep their last reading.
            for tid, seconds in thread_cpu(tool.pid).items():
                last[tid] = max(seconds, last.get(tid, 0.0))
            peak = max(peak, rss_mb(tool.pid) if tool.poll() is None else 0.0)
            time.sleep(0.5)
        wall = time.monotonic() - t0
        main_cpu = last.get(tool.pid, 0.0)
        other = sum(v for k, v in last.items() if k != tool.pid)
        print(f"song played live by tirilo-tool: {wall:.1f} s, main thread (clock, dispatch) "
              f"{100.0 * main_cpu / wall:.2f} % of a core, synthesizer threads {100.0 * other / wall:.1f} %, "
              f"peak RSS {peak:.1f} MB")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
