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
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

SW, SH = 1280, 1024
# The pages are centred on the screen; the cover picture lies at (3, 17) of
# its page.
OX, OY = (SW - 790) // 2, (SH - 570) // 2
TIMEOUT = 20.0


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


X11 = ctypes.CDLL(ctypes.util.find_library("X11"))
X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XDefaultRootWindow.restype = ctypes.c_ulong
X11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X11.XGetImage.restype = ctypes.POINTER(XImage)
X11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
X11.XFree.argtypes = [ctypes.c_void_p]


def grab(dpy, x, y, w, h):
    """The screen's pixels of one rectangle as (r, g, b) tuples, row by row."""
    image = X11.XGetImage(dpy, X11.XDefaultRootWindow(dpy), x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
    img = image.contents
    if img.bits_per_pixel != 32:
        raise SystemExit("%d bits per pixel not handled" % img.bits_per_pixel)
    data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
    line = img.bytes_per_line
    X11.XFree(img.data)
    X11.XFree(ctypes.cast(image, ctypes.c_void_p))
    return [(data[j * line + i * 4 + 2], data[j * line + i * 4 + 1], data[j * line + i * 4])  # B, G, R, unused
            for j in range(h) for i in range(w)]


def is_page_colour(rgb):
    r, g, b = rgb
    return abs(r - 245) <= 8 and abs(g - 245) <= 8 and abs(b - 180) <= 10


def cover_drawn(dpy):
    """Page colour left of the picture and below it, the night sky in a strip
    across its top."""
    if not all(is_page_colour(p) for p in grab(dpy, OX + 1, OY + 300, 1, 1) + grab(dpy, OX + 395, OY + 495, 1, 1)):
        return False
    sky = grab(dpy, OX + 303, OY + 77, 200, 1)
    return sum(1 for r, g, b in sky if r + g + b <= 180) > len(sky) // 2


def one_start(program, dpy, display, registry, wav):
    env = dict(os.environ, DISPLAY=display, TIRILO_REGISTRY_DIR=registry, TIRILO_SYNTH_WAV=wav)
    env.pop("QT_QPA_PLATFORM", None)
    if cover_drawn(dpy):
        raise SystemExit("start_time: the cover is on the screen before the start")
    t0 = time.monotonic()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        while not cover_drawn(dpy):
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
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        # The root window is black again before the next start.
        deadline = time.monotonic() + 5
        while cover_drawn(dpy) and time.monotonic() < deadline:
            time.sleep(0.01)


def start_xvfb():
    """A private X server on a display number it picks itself, black root."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (SW, SH), "-br",
                             "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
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
    if not shutil.which("Xvfb"):
        raise SystemExit("Xvfb is missing")

    work = tempfile.mkdtemp(prefix="start_time.")
    xvfb, display = start_xvfb()
    try:
        dpy = None
        for _ in range(100):
            dpy = X11.XOpenDisplay(display.encode())
            if dpy:
                break
            time.sleep(0.1)
        if not dpy:
            raise SystemExit("start_time: cannot open " + display)
        wav = os.path.join(work, "synth.wav")
        first, remembered, refused = [], [], 0
        for i in range(args.starts):
            fresh = os.path.join(work, "fresh%d" % i)
            os.makedirs(fresh)
            for values in (first, remembered):
                for _ in range(5):
                    ms = one_start(args.program, dpy, display, fresh, wav)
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
