"""The benchmarks' private X server and its screen: starts Xvfb on a display
number it picks itself, and reads rectangles of the screen straight from the
X server through libX11 (ctypes), without starting a process per read."""
import ctypes
import ctypes.util
import os
import subprocess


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
_displays = {}


def start_xvfb(width, height, black_root=False):
    """A private X server of that screen size; returns (process, ":N")."""
    read, write = os.pipe()
    command = ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"]
    if black_root:
        command.insert(-2, "-br")
    xvfb = subprocess.Popen(command, pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def grab(display, x, y, width, height):
    """The screen's pixels of one rectangle, as a function (x, y) -> (r, g, b)
    relative to the rectangle."""
    if display not in _displays:
        dpy = X11.XOpenDisplay(display.encode())
        if not dpy:
            raise SystemExit("cannot open display " + display)
        _displays[display] = dpy
    dpy = _displays[display]
    image = X11.XGetImage(dpy, X11.XDefaultRootWindow(dpy), x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
    img = image.contents
    if img.bits_per_pixel != 32:
        raise SystemExit("%d bits per pixel not handled" % img.bits_per_pixel)
    data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
    line = img.bytes_per_line
    X11.XFree(img.data)
    X11.XFree(ctypes.cast(image, ctypes.c_void_p))

    def pixel(px, py):  # little-endian B, G, R, unused
        i = py * line + px * 4
        return data[i + 2], data[i + 1], data[i]

    return pixel


def region(pixel, x, y, w, h, step=2):
    return [pixel(x + i, y + j) for j in range(0, h, step) for i in range(0, w, step)]


def is_page_colour(rgb):
    """The songbook's page colour (245, 245, 180), give or take a little."""
    r, g, b = rgb
    return abs(r - 245) <= 8 and abs(g - 245) <= 8 and abs(b - 180) <= 10
