#!/usr/bin/env python3
"""Live sound through a real sound server, measured at the sink.

Starts a sound server of its own in a private runtime folder, with a null
sink as its default sink: PulseAudio (as the sound_server test does), or
with --server pipewire PipeWire with pipewire-pulse and WirePlumber on a
private D-Bus session. Plays the first minute of a melody (default song 1)
with `tirilo-tool play` through the songbook's real output, records the
sink's monitor through the PulseAudio client library (a read every 10 ms,
each stamped with the monotonic clock less the recording's latency; a note is heard at
the earliest of the reads around it), and
prints per run:

  underruns  the tool's own count (ALSA's pulse plug-in tells none)
  delay      median of (heard at the sink - due on the song's time line),
             against the delay the device reports (OutputDelayMs)
  spread     largest minus smallest onset offset against FluidSynth's
             offline render of the same notes, after the straight line
             fitted through the offsets (the sink clock's drift against
             the monotonic clock) is removed; the drift over the minute.
             Where the sink skips time (a null sink whose cycle comes
             late) the program moves the notes after the skip as much
             earlier in its stream, to stay with the red syllable: their
             offsets step. With --keep, lagsN.txt has each note's offset
             and when it was heard after it was due, stampsN.txt the reads
  notes      notes found where the offline render has them (within 4 ms of
             the note before, so that the drift is followed)
  glitches   stretches of 10 ms where the sink's level or click level
             (first difference) is off the offline render's by more than
             four times in some 2.5 ms (a gap or crackle after an underrun, a note
             out of place), and their length
--route alsa makes the PulseAudio client find no server (PULSE_SERVER
points nowhere), so the program falls back to ALSA's default device: on
PipeWire pipewire-alsa routes it to the server, on PulseAudio an
~/.asoundrc in the private home points ALSA's pulse plug-in at it.
--sink pipe plays to a pipe sink instead (module-pipe-sink), read here as
the server writes it: each block is heard when it is written, with no
monitor stream and its own latency report in the way, so the delay is
measured against the server's clock alone; there is no listener then (the
server runs its own cycle). --quantum FRAMES fixes PipeWire's cycle (its
graph runs at 48 kHz; unset, the smallest latency its streams ask for).
--idle SECONDS measures the songbook (src/app/tirilo under Xvfb) idling on
its cover against the same server instead: the CPU of the program and of
the server's processes, the server's also without the program.

Run as root, the tool and the program run as `nobody` (--user), so that
their threads get no real-time priority, as on a desktop user's session.
Every daemon it starts is stopped at the end, also on failure or Ctrl+C.

Usage:
  bench/live_sound.py [--server pulseaudio|pipewire] [--route pulse|alsa]
                      [--sink null|pipe] [--quantum FRAMES]
                      [--runs N] [--seconds S] [--busy] [--keep DIR]
                      [--idle SECONDS] [--tool PATH] [--program PATH]
Needs pulseaudio (or pipewire, pipewire-pulse, wireplumber, dbus) and
fluidsynth; --idle needs Xvfb. Standard library only (with Python 3.13,
as on Debian 13, its audioop from python3-audioop-lts).
"""
import argparse
import bisect
import atexit
import ctypes
import ctypes.util
import os
import pwd
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import wave

import note_timing as nt

try:
    import audioop  # Python 3.13 dropped it: Debian 13's python3-audioop-lts brings it back
except ImportError:
    sys.exit("live_sound.py needs Python's audioop: on Debian 13 apt-get install python3-audioop-lts")

RATE = nt.RATE
READ_FRAMES = 441  # 10 ms per read of the monitor
SINK = "tirilo"
SEARCH_MS = 4.0      # a note found further than this from its place is not there
GLITCH_WINDOW = 441  # 10 ms
# A level this many times another's is not the same sound (a gap, a click).
GLITCH = 4.0
TICKS = os.sysconf("SC_CLK_TCK")

_daemons = []


def _die_with_parent():
    # The daemon ends with this script, even when the script is killed.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def daemon(args, env, log):
    with open(log, "ab") as out:
        p = subprocess.Popen(args, env=env, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                             preexec_fn=_die_with_parent)
    _daemons.append(p)
    return p


def stop_daemons():
    """Newest first, each given 3 s to end before it is killed."""
    while _daemons:
        p = _daemons.pop()
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(3)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


atexit.register(stop_daemons)
for _sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(_sig, lambda *_: sys.exit(1))


def wait_for(path, proc, what, seconds=10.0):
    until = time.monotonic() + seconds
    while not os.path.exists(path):
        if proc.poll() is not None or time.monotonic() > until:
            raise SystemExit(f"live_sound: {what} did not start (see its log in the work folder)")
        time.sleep(0.05)


def open_socket(path):
    # The tool may run as another user: every user may connect.
    os.chmod(path, 0o777)


class Server:
    """A private sound server; .env is what a client needs to find it."""

    def __init__(self, kind, work, listen=True, sink="null", quantum=0):
        self.kind, self.work, self.quantum = kind, work, quantum
        self.fifo = os.path.join(work, "sink.fifo") if sink == "pipe" else None
        self.run = os.path.join(work, "run")
        os.makedirs(self.run, mode=0o755)
        os.chmod(self.run, 0o755)
        self.env = dict(os.environ, HOME=self.run, XDG_RUNTIME_DIR=self.run, XDG_CONFIG_HOME=self.run,
                        PULSE_RUNTIME_PATH=self.run, PULSE_STATE_PATH=self.run)
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.pids = {}
        if kind == "pulseaudio":
            self._pulseaudio()
        else:
            self._pipewire()
        self.env["PULSE_SERVER"] = "unix:" + self.socket
        if listen and not self.fifo:
            self._listen()

    def _listen(self):
        # A listener with a 10 ms latency keeps the null sink running in
        # short blocks, as a sound card's period does (idle, it renders in
        # blocks of up to two seconds, and a new stream waits for the next).
        listener = daemon(["parec", "--latency-msec=10", "-d", SINK + ".monitor", "/dev/null"], self.env,
                          os.path.join(self.work, "listener.log"))
        time.sleep(0.3)
        if listener.poll() is not None:
            raise SystemExit("live_sound: parec (pulseaudio-utils) cannot record the null sink")
        self.pids["parec"] = listener.pid

    def _sink_module(self):
        """The sink's module and its arguments."""
        if self.fifo:
            os.mkfifo(self.fifo)
            # Opened before the server writes, so that none of it is lost.
            self.fifo_fd = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
            extra = " use_system_clock_for_timing=yes" if self.kind == "pulseaudio" else ""
            return ["module-pipe-sink", f"file={self.fifo}", f"sink_name={SINK}", "format=s16le", f"rate={RATE}",
                    f"channels=2{extra}"]
        return ["module-null-sink", f"sink_name={SINK}", f"rate={RATE}", "channels=2"]

    def _pulseaudio(self):
        # PulseAudio keeps its runtime folder to itself (0700); the socket
        # lies beside it, for a tool run as another user.
        self.socket = os.path.join(self.work, "native")
        p = daemon(["pulseaudio", "-n", "--daemonize=no", "--disable-shm=yes", "--exit-idle-time=-1",
                    "--use-pid-file=no", "--high-priority=yes", "--realtime=yes", "-L",
                    f"module-native-protocol-unix auth-anonymous=1 socket={self.socket}", "-L",
                    " ".join(self._sink_module())],
                   self.env, os.path.join(self.work, "pulseaudio.log"))
        wait_for(self.socket, p, "pulseaudio")
        open_socket(self.socket)
        self.pids["pulseaudio"] = p.pid

    def _pipewire(self):
        for program in ("pipewire", "pipewire-pulse", "wireplumber", "dbus-daemon", "pactl"):
            if not shutil.which(program):
                raise SystemExit(f"live_sound: {program} is not installed")
        log = os.path.join(self.work, "pipewire.log")
        bus = daemon(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                      f"--address=unix:path={self.run}/bus"], self.env, log)
        wait_for(os.path.join(self.run, "bus"), bus, "dbus-daemon")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={self.run}/bus"
        self.env["PIPEWIRE_RUNTIME_DIR"] = self.run
        if self.quantum:
            config = os.path.join(self.run, "pipewire", "pipewire.conf.d")
            os.makedirs(config, exist_ok=True)
            with open(os.path.join(config, "quantum.conf"), "w") as f:
                f.write("context.properties = {{ default.clock.quantum = {0} default.clock.min-quantum = {0} "
                        "default.clock.max-quantum = {0} }}\n".format(self.quantum))
        pw = daemon(["pipewire"], self.env, log)
        wait_for(os.path.join(self.run, "pipewire-0"), pw, "pipewire")
        open_socket(os.path.join(self.run, "pipewire-0"))
        # No Bluetooth (before 90-enable-all.lua): its monitor needs logind,
        # and WirePlumber ends when
        # a part of it fails to start (as in a root without systemd).
        config = os.path.join(self.run, "wireplumber", "bluetooth.lua.d")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "80-no-bluetooth.lua"), "w") as f:
            f.write("bluez_monitor.enabled = false\n")
        wp = daemon(["wireplumber"], self.env, log)
        pulse = daemon(["pipewire-pulse"], self.env, log)
        # In PULSE_RUNTIME_PATH, which is the runtime folder here.
        self.socket = os.path.join(self.run, "native")
        wait_for(self.socket, pulse, "pipewire-pulse")
        open_socket(self.socket)
        env = dict(self.env, PULSE_SERVER="unix:" + self.socket)
        subprocess.run(["pactl", "load-module"] + self._sink_module(), env=env, check=True,
                       stdout=subprocess.DEVNULL)
        # WirePlumber links new streams to the default sink.
        until = time.monotonic() + 10
        while True:
            subprocess.run(["pactl", "set-default-sink", SINK], env=env, stderr=subprocess.DEVNULL)
            out = subprocess.run(["pactl", "get-default-sink"], env=env, capture_output=True, text=True).stdout
            if out.strip() == SINK:
                break
            if time.monotonic() > until:
                raise SystemExit("live_sound: the null sink did not become PipeWire's default")
            time.sleep(0.2)
        self.pids.update({"pipewire": pw.pid, "pipewire-pulse": pulse.pid, "wireplumber": wp.pid})

    def cpu(self):
        return {name: process_cpu(pid) for name, pid in self.pids.items()}


def process_cpu(pid):
    """CPU seconds of a process, all its threads."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


class PaSampleSpec(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]


class PaBufferAttr(ctypes.Structure):
    _fields_ = [(n, ctypes.c_uint32) for n in ("maxlength", "tlength", "prebuf", "minreq", "fragsize")]


class Recorder:
    """The sink's monitor, read on a thread of its own; for each read the
    monotonic time (ns) at which its last frame was captured."""

    def __init__(self, server_address):
        lib = ctypes.util.find_library("pulse-simple") or "libpulse-simple.so.0"
        self.pa = pa = ctypes.CDLL(lib)
        pa.pa_simple_new.restype = ctypes.c_void_p
        pa.pa_simple_new.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p,
                                     ctypes.POINTER(PaSampleSpec), ctypes.c_void_p, ctypes.POINTER(PaBufferAttr),
                                     ctypes.POINTER(ctypes.c_int)]
        pa.pa_simple_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_int)]
        pa.pa_simple_get_latency.restype = ctypes.c_uint64
        pa.pa_simple_get_latency.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
        pa.pa_simple_free.argtypes = [ctypes.c_void_p]
        sample_format = PaSampleSpec(3, RATE, 2)  # PA_SAMPLE_S16LE
        attr = PaBufferAttr(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, READ_FRAMES * 4)
        error = ctypes.c_int(0)
        self.stream = pa.pa_simple_new(server_address.encode(), b"live_sound", 2, (SINK + ".monitor").encode(),
                                       b"monitor", ctypes.byref(sample_format), None, ctypes.byref(attr), ctypes.byref(error))
        if not self.stream:
            raise SystemExit(f"live_sound: cannot record {SINK}.monitor (error {error.value})")
        self.chunks, self.stamps, self.stop = [], [], False
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        buffer = ctypes.create_string_buffer(READ_FRAMES * 4)
        error = ctypes.c_int(0)
        frames = 0
        while not self.stop:
            if self.pa.pa_simple_read(self.stream, buffer, READ_FRAMES * 4, ctypes.byref(error)) < 0:
                return
            now = time.monotonic_ns()
            latency = self.pa.pa_simple_get_latency(self.stream, ctypes.byref(error))
            self.chunks.append(buffer.raw)
            frames += READ_FRAMES
            self.stamps.append((frames, now - latency * 1000))

    def finish(self):
        self.stop = True
        self.thread.join()
        self.pa.pa_simple_free(self.stream)
        return b"".join(self.chunks), self.stamps


class PipeRecorder:
    """The pipe sink's blocks, read on a thread of its own as the server
    writes them; each read is stamped so that its first frame is heard when
    it was read (the block was just written), in the monitor recorder's
    form."""

    def __init__(self, fd):
        self.fd = fd
        self.poll = select.poll()
        self.poll.register(fd, select.POLLIN)
        self.chunks, self.stamps, self.stop, self.partial = [], [], False, b""
        try:  # what the sink wrote before this run
            while os.read(fd, 1 << 20):
                pass
        except BlockingIOError:
            pass
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        frames = 0
        while not self.stop:
            if not self.poll.poll(100):
                continue
            now = time.monotonic_ns()
            try:
                data = self.partial + os.read(self.fd, 1 << 20)
            except BlockingIOError:
                continue
            whole = len(data) // 4 * 4
            data, self.partial = data[:whole], data[whole:]
            if not data:
                time.sleep(0.001)  # no writer yet
                continue
            n = len(data) // 4
            self.chunks.append(data)
            frames += n
            self.stamps.append((frames, now + n * 1000000000 // RATE))

    def finish(self):
        self.stop = True
        self.thread.join()
        return b"".join(self.chunks), self.stamps


def heard_ms(stamps, frame, near=10, earliest=True):
    """Monotonic time (ms) at which the recording's `frame` was captured:
    the earliest of the readings of the reads around it. A read that comes
    late reads late, and so does one that finds its frames there already:
    PipeWire hands the monitor a whole cycle's frames at once, and the
    latency it tells leaves out what still waits behind the read, so all
    reads of a cycle's frames but the first read late (by 4 ms at a
    1024-frame cycle, 19 ms at 2048, against the pipe sink's figures).
    `earliest=False`: their median, the measure used before. Read near the
    frame, not from one origin for the whole recording: a null sink that
    falls behind on a busy machine skips time, so its frames do not keep
    the monotonic clock's pace."""
    i = bisect.bisect_left(stamps, (frame, 0))
    around = stamps[max(0, i - near):i + near]
    readings = [t / 1e6 - (f - frame) * 1000.0 / RATE for f, t in around]
    return min(readings) if earliest else statistics.median(readings)


def write_wav(path, data):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def mono_bytes(stereo):
    """16-bit mono of 16-bit stereo, as bytes."""
    return audioop.tomono(stereo, 2, 0.5, 0.5)


def _levels(seg):
    """Level and first-difference level (clicks) of 16-bit mono bytes."""
    diff = audioop.add(seg[2:], audioop.mul(seg[:-2], 2, -1.0), 2)
    return audioop.rms(seg, 2), audioop.rms(diff, 2)


def glitches(ref, live, lag_at, first, last):
    """10 ms windows of the offline render (frames first..last) whose
    counterpart at the sink (at the best of a few lags around the notes'
    own) has, in some 2.5 ms of it, less than a quarter or more than four times
    the level or the click level (first difference) of the offline render: a
    gap, a click, a note out of place. Levels, not samples, are compared, so
    that a server's resampling (PipeWire at 48 kHz) does not count. Runs of
    such windows are one glitch. Returns (glitches, milliseconds)."""
    w, part = GLITCH_WINDOW, GLITCH_WINDOW // 4
    floor = 0.05 * audioop.rms(ref, 2)
    count, bad, previous = 0, 0, False
    for i in range(first, last - w, w):
        r = ref[2 * i:2 * (i + w)]
        best = None
        # The lags of the notes sounding at the window's start and end, and
        # a block either side (a note a block off is spread, not a glitch).
        shifts = [b + d for b in (-64, 0, 64) for d in range(-2, 3)]
        for lag in sorted({l + d for l in (lag_at(i), lag_at(i + w)) for d in shifts}):
            a = i + lag
            if a < 0 or 2 * (a + w) > len(live):
                continue
            seg = live[2 * a:2 * (a + w)]
            e = audioop.rms(audioop.add(seg, audioop.mul(r, 2, -1.0), 2), 2)
            if best is None or e < best[0]:
                best = (e, seg)
        if best is None:
            break
        seg = best[1]
        wrong = False
        for k in range(0, w, part):
            mine, theirs = _levels(seg[2 * k:2 * (k + part)]), _levels(r[2 * k:2 * (k + part)])
            for a, b in zip(mine, theirs):
                if max(a, b) > floor and (a > GLITCH * b or b > GLITCH * a):
                    wrong = True
        if wrong:
            bad += 1
            if not previous:
                count += 1
        previous = wrong
    return count, bad * w * 1000.0 / RATE


def analyse(live_wav, live_mono, offline_hp, offline_mono, times, end_ms, stamps, start_ms, reported_ms):
    live = nt.read_wav(live_wav)
    level = 0.02 * max(abs(v) for v in offline_hp)
    r0, l0 = nt.first_sound(offline_hp, level), nt.first_sound(live, level)
    if l0 is None:
        return {"silent": True}
    window = int(nt.WINDOW_MS * RATE / 1000)
    search = int(SEARCH_MS * RATE / 1000)
    # The first loud spot at the sink may be a click before the song: the
    # first note is looked for after each of the first few.
    guess, best = l0 - r0, -2.0
    first = int(times[0] * RATE / 1000)
    at = l0
    for _ in range(8):
        lag, score = nt.best_lag(offline_hp, live, first, at - r0, window, search)
        if lag is not None and score > best:
            guess, best = round(lag), score
        if best >= 0.8:
            break
        nxt = nt.first_sound(live[at + RATE // 20:], level)
        if nxt is None:
            break
        at += RATE // 20 + nxt
    found = []  # (song ms, live frame of the offline render's frame at that ms)
    around = guess  # the last note's lag: the sink clock's drift is followed
    for t in times:
        start = int(t * RATE / 1000)
        lag, score = nt.best_lag(offline_hp, live, start, around, window, search)
        if lag is None or score < 0.8:
            # Further off: the stream's time settling after its start. Only
            # a close match counts there: a note that matches poorly where
            # it belongs (it sounds unlike the offline render) has its best
            # match 7 blocks off now and then.
            lag, score = nt.best_lag(offline_hp, live, start, around, window, 3 * search)
            if score < 0.9:
                lag = None
        if lag is None:
            # Far off, and a near-perfect match: the notes before were off
            # (the first one of a stream whose time moved after its start),
            # or the sink skipped time and the notes followed.
            lag, score = nt.best_lag(offline_hp, live, start, around, window, 10 * search)
            if score < 0.95:
                lag = None
        if lag is not None and score >= 0.8:
            found.append((t, start + lag, lag))
            around = round(lag)
    result = {"silent": False, "found": len(found), "of": len(times),
              "lags": [(t, lag * 1000.0 / RATE, heard_ms(stamps, frame) - (start_ms + t)) for t, frame, lag in found]}
    if len(found) >= 2:
        lags = [lag * 1000.0 / RATE for _, _, lag in found]
        ts = [t for t, _, _ in found]
        slope = nt.fit_slope(ts, lags)
        mean_t, mean_l = statistics.fmean(ts), statistics.fmean(lags)
        residual = [l - (mean_l + slope * (t - mean_t)) for t, l in zip(ts, lags)]
        result["spread"] = max(residual) - min(residual)
        result["drift"] = slope * (ts[-1] - ts[0])
        heard = [heard_ms(stamps, frame) - (start_ms + t) for t, frame, _ in found]
        result["delay"] = statistics.median(heard)
        result["against"] = result["delay"] - reported_ms
        by_median = [heard_ms(stamps, frame, earliest=False) - (start_ms + t) for t, frame, _ in found]
        result["against_median"] = statistics.median(by_median) - reported_ms
    lags = [(start, lag) for _, start, lag in ((t, int(t * RATE / 1000), round(lag)) for t, _, lag in found)]

    def lag_at(frame):
        # The lag of the last note placed at or before the frame.
        best = guess
        for at, lag in lags:
            if at > frame:
                break
            best = lag
        return best
    # Up to the last note's end: the tool then cuts what still sounds.
    result["glitches"], result["glitch_ms"] = glitches(offline_mono, live_mono, lag_at, max(0, r0 - RATE // 10),
                                                       int((end_ms - 50) * RATE / 1000))
    return result


def as_user(user):
    """preexec_fn and owner for running as `user` (None: as we are)."""
    if not user:
        return None, None
    entry = pwd.getpwnam(user)

    def switch():
        _die_with_parent()
        os.setgroups([])
        os.setgid(entry.pw_gid)
        os.setuid(entry.pw_uid)
    return switch, entry


def tool_env(server, route, home):
    env = dict(server.env, HOME=home, TIRILO_VERBOSE="1", TIRILO_SOUNDFONT=nt.SOUND_FONT,
               QT_QPA_PLATFORM="offscreen")
    env.pop("TIRILO_SYNTH_WAV", None)
    if route == "alsa":
        env["PULSE_SERVER"] = "unix:" + os.path.join(server.run, "no-server-here")
        if server.kind == "pulseaudio":
            # ALSA's pulse plug-in, told the server's address itself.
            with open(os.path.join(home, ".asoundrc"), "w") as f:
                f.write(f'pcm.!default {{ type pulse server "{server.env["PULSE_SERVER"]}" }}\n'
                        f'ctl.!default {{ type pulse server "{server.env["PULSE_SERVER"]}" }}\n')
    return env


def excerpt(tracks, until):
    """The tracks up to `until` and the note-offs of the notes still
    sounding then (each the first after it), so the file ends with them."""
    out = []
    for events in tracks:
        kept, sounding = [], set()
        for tick, status, d1, d2 in events:
            kind, key = status & 0xF0, (status & 0x0F, d1)
            off = kind == 0x80 or (kind == 0x90 and d2 == 0)
            if tick <= until:
                kept.append((tick, status, d1, d2))
                if kind == 0x90 and d2 > 0:
                    sounding.add(key)
                elif off:
                    sounding.discard(key)
            elif off and key in sounding:
                kept.append((tick, status, d1, d2))
                sounding.discard(key)
        out.append(kept)
    return out


def load_line():
    with open("/proc/loadavg") as f:
        return "load average " + " ".join(f.read().split()[:3])


def play_runs(args, server, work, user):
    tracks, division, tempo, last = nt.load_events(args.tool, args.song)
    until = int(args.seconds * 1000000 / tempo * division)
    tracks = excerpt(tracks, until)
    end_ms = max(e[0] for events in tracks for e in events) * tempo / division / 1000.0
    times = nt.onsets_ms(tracks, division, tempo, until)
    # No ".mid": tirilo-tool takes a name without an importer's ending as a
    # melody of the songbook as it is, rather than importing it.
    mid = os.path.join(work, "melodie")
    with open(mid, "wb") as f:
        f.write(nt.write_midi(tracks, division, tempo, until))
    os.chmod(mid, 0o644)
    offline = os.path.join(work, "offline.wav")
    subprocess.run(["fluidsynth", "-ni", "-g", nt.GAIN, "-F", offline, "-r", str(RATE), nt.SOUND_FONT, mid],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    offline_hp = nt.read_wav(offline)
    with wave.open(offline, "rb") as w:
        offline_mono = mono_bytes(w.readframes(w.getnframes()))

    switch, entry = as_user(user)
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    if entry:
        os.chown(home, entry.pw_uid, entry.pw_gid)
    env = tool_env(server, args.route, home)
    print(f"{os.path.basename(args.song)}, first {args.seconds:.0f} s: {len(times)} note onsets; server "
          f"{args.server}, route {args.route}, {args.sink} sink"
          f"{f', cycle {args.quantum} frames' if args.quantum else ''}{', one core busy' if args.busy else ''}; "
          f"{load_line()}")
    sys.stdout.flush()
    recorded = []
    for run in range(args.runs):
        recorder = PipeRecorder(server.fifo_fd) if server.fifo else Recorder(server.env["PULSE_SERVER"])
        time.sleep(0.5)
        busy = None
        if args.busy:
            import multiprocessing
            busy = multiprocessing.Process(target=nt.spin, args=(time.monotonic() + 3600,))
            busy.start()
        try:
            tool = subprocess.run([args.tool, "play", mid], env=env, capture_output=True, text=True,
                                  preexec_fn=switch, timeout=args.seconds + 60)
        finally:
            if busy:
                busy.terminate()
                busy.join()
        time.sleep(0.5)
        data, stamps = recorder.finish()
        live = os.path.join(work, f"live{run + 1}.wav")
        write_wav(live, data)
        with open(os.path.join(work, f"tool{run + 1}.txt"), "w") as f:
            f.write(tool.stdout + tool.stderr)
        if args.keep:
            # Each read of the monitor: frames so far, monotonic ns of the last.
            with open(os.path.join(work, f"stamps{run + 1}.txt"), "w") as f:
                f.writelines(f"{frame} {ns}\n" for frame, ns in stamps)
        recorded.append((live, mono_bytes(data), stamps, tool, load_line()))
    # Measured after all runs, so that no run shares the machine with it.
    rows = []
    for run, (live, live_mono, stamps, tool, load) in enumerate(recorded, 1):
        text = tool.stdout + tool.stderr
        start = re.findall(r"time line from ([0-9.]+) ms of the tick clock", text)
        status = [line for line in text.splitlines() if line.startswith("output:")]
        delay = re.findall(r"delay ([0-9.]+) ms", status[-1]) if status else []
        underruns = re.findall(r"underruns (\d+)", status[-1]) if status else []
        if tool.returncode != 0 or not start or not delay:
            print(f"run {run}: tool failed ({tool.returncode}): {text.strip()[-400:]}")
            continue
        start_ms = unwrap_tick_ms(float(start[-1]))
        r = analyse(live, live_mono, offline_hp, offline_mono, times, end_ms, stamps, start_ms, float(delay[0]))
        if args.keep and "lags" in r:
            # Where each note was found at the sink against the offline
            # render, and when it was heard after it was due (ms): to see
            # when the stream's time moved.
            with open(os.path.join(work, f"lags{run}.txt"), "w") as f:
                f.writelines(f"{t:.1f} {lag:.2f} {heard:.2f}\n" for t, lag, heard in r["lags"])
        under = underruns[0] if underruns else "-"
        output = "ALSA" if "ALSA" in status[-1] else "server" if "sound server" in status[-1] else "?"
        if r["silent"]:
            print(f"run {run}: silent at the sink; output {output}, underruns {under}; {load}")
            continue
        line = (f"run {run}: output {output}, underruns {under}; notes {r['found']}/{r['of']} in place, "
                f"glitches {r['glitches']} ({r['glitch_ms']:.0f} ms)")
        if "spread" in r:
            line += (f"; spread {r['spread']:.2f} ms (drift {r['drift']:+.2f} ms removed); due to sink "
                     f"{r['delay']:.1f} ms, reported {float(delay[0]):.1f} ms, heard {r['against']:+.1f} ms "
                     f"against it ({r['against_median']:+.1f} ms by the reads' median)")
        print(line + f"; {load}")
        r["underruns"] = under
        rows.append(r)
        sys.stdout.flush()
    if rows and all("spread" in r for r in rows):
        spreads = [r["spread"] for r in rows]
        against = [r["against"] for r in rows]
        by_median = [r["against_median"] for r in rows]
        print(f"{len(rows)} runs: spread {min(spreads):.2f}-{max(spreads):.2f} ms; heard against reported "
              f"{min(against):+.1f} to {max(against):+.1f} ms ({min(by_median):+.1f} to {max(by_median):+.1f} ms by "
              f"the reads' median); "
              f"underruns {sum(int(r['underruns']) for r in rows if r['underruns'].isdigit())}; notes out of place "
              f"{sum(r['of'] - r['found'] for r in rows)}; glitches {sum(r['glitches'] for r in rows)}")


def unwrap_tick_ms(tick_ms):
    """The tick clock's milliseconds (CLOCK_MONOTONIC modulo 2^32) as
    monotonic milliseconds."""
    now = time.monotonic_ns() / 1e6
    wraps = round((now - tick_ms) / 4294967296.0)
    return tick_ms + wraps * 4294967296.0


def idle_cost(args, server, work, user):
    """CPU of the server alone, then of the songbook on its cover and of the
    server meanwhile, over `args.idle` seconds each."""
    import xscreen
    wall = args.idle

    def server_share():
        before, t0 = server.cpu(), time.monotonic()
        time.sleep(wall)
        after, dt = server.cpu(), time.monotonic() - t0
        return {k: 100.0 * (after[k] - before[k]) / dt for k in after}

    def fmt(shares):
        return ", ".join(f"{k} {v:.2f} %" for k, v in shares.items()) + \
            (f" (together {sum(shares.values()):.2f} %)" if len(shares) > 1 else "")

    print(f"idle, server {args.server}, route {args.route}: {load_line()}")
    alone = server_share()
    print(f"  server without the songbook over {wall:.0f} s: {fmt(alone)} of a core; {load_line()}")
    switch, entry = as_user(user)
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    registry = os.path.join(work, "registry")
    os.makedirs(registry, exist_ok=True)
    if entry:
        for d in (home, registry):
            os.chown(d, entry.pw_uid, entry.pw_gid)
    xvfb, display = xscreen.start_xvfb(1280, 1024)
    _daemons.append(xvfb)
    env = dict(tool_env(server, args.route, home), DISPLAY=display, TIRILO_REGISTRY_DIR=registry)
    env.pop("QT_QPA_PLATFORM", None)
    log = os.path.join(work, "songbook.log")
    app = daemon([args.program], env, log) if not switch else None
    if switch:
        with open(log, "ab") as out:
            app = subprocess.Popen([args.program], env=env, stdout=out, stderr=subprocess.STDOUT, preexec_fn=switch)
        _daemons.append(app)
    # The sound font loads and the stream comes to rest meanwhile (and is
    # closed after its long rest).
    time.sleep(12.0)
    if app.poll() is not None:
        raise SystemExit(f"live_sound: the songbook ended ({app.returncode}); see {log}")
    before, t0, server_before = process_cpu(app.pid), time.monotonic(), server.cpu()
    time.sleep(wall)
    dt = time.monotonic() - t0
    program = 100.0 * (process_cpu(app.pid) - before) / dt
    after = server.cpu()
    with_app = {k: 100.0 * (after[k] - server_before[k]) / dt for k in after}
    print(f"  songbook on its cover over {wall:.0f} s: {program:.2f} % of a core; the server meanwhile: "
          f"{fmt(with_app)}; {load_line()}")
    pactl = lambda *a: subprocess.run(["pactl", *a], env=server.env, capture_output=True, text=True).stdout
    streams = [line.split("\t")[-1] for line in pactl("list", "sink-inputs", "short").splitlines()]
    sinks = [" ".join(line.split("\t")[1::3]) for line in pactl("list", "sinks", "short").splitlines()]
    print(f"  the server's streams: {len(streams)} ({', '.join(streams) or 'none'}); sinks: {', '.join(sinks)}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--server", choices=("pulseaudio", "pipewire"), default="pulseaudio")
    ap.add_argument("--route", choices=("pulse", "alsa"), default="pulse")
    ap.add_argument("--tool", default=os.path.join(root, "build", "tools", "tirilo-tool"))
    ap.add_argument("--program", default=os.path.join(root, "build", "src", "app", "tirilo"))
    ap.add_argument("--song", default=os.path.join(root, "resources", "compiled", "1SOUND"))
    ap.add_argument("--seconds", type=float, default=60.0)
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--busy", action="store_true")
    ap.add_argument("--sink", choices=("null", "pipe"), default="null")
    ap.add_argument("--quantum", type=int, default=0, metavar="FRAMES", help="PipeWire's cycle, fixed")
    ap.add_argument("--idle", type=float, default=0.0, metavar="SECONDS")
    ap.add_argument("--user", default="nobody" if os.geteuid() == 0 else "",
                    help="run the tool and the program as this user (default as root: nobody; '' for none)")
    ap.add_argument("--keep", default="")
    args = ap.parse_args()
    args.tool, args.program, args.song = (os.path.abspath(p) for p in (args.tool, args.program, args.song))

    work = args.keep or tempfile.mkdtemp(prefix="live_sound.")
    os.makedirs(work, exist_ok=True)
    os.chmod(work, 0o755)
    try:
        # Idle, nothing records: the server is as a desktop's with no sound.
        server = Server(args.server, work, listen=args.idle <= 0, sink=args.sink, quantum=args.quantum)
        if args.idle > 0:
            idle_cost(args, server, work, args.user or None)
        else:
            play_runs(args, server, work, args.user or None)
    finally:
        stop_daemons()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
