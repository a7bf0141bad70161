#!/usr/bin/env python3
"""Writes the songbook's melodies (Standard MIDI Files) from the song sources.

    songgen.py                 write resources/compiled/<N>SOUND for every song
    songgen.py --check         fail if a written file differs from what the sources give
    songgen.py --lines FILE..  print the lyric lines of the given sources (or all)
    songgen.py --facts         print tempo, tracks, verses, duration and range per song

The source format is described in resources/songs/README.md. Standard library only.
"""

import argparse
import os
import re
import sys

TICKS_PER_QUARTER = 192
LINE_LIMIT = 52            # characters (Windows-1252 bytes) per lyric line
MIN_INTERLUDE_US = 2000000  # music after every verse marker, microseconds
NO_EMPTY_LINE_SONG = 6     # its verses follow one another without an empty line

# MIDI numbers, by the names src/midiout/MidiFacts.h gives them.
NoteOn = 0x90
ControlChange = 0xB0
ProgramChange = 0xC0
Meta = 0xFF
LyricMeta = 5
EndOfTrackMeta = 0x2F
TempoMeta = 0x51
TimeSignatureMeta = 0x58
KeySignatureMeta = 0x59
ChannelVolume = 7
VerseMarker = b"\r"

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SONG_DIR = os.path.join(REPO, "resources", "songs")
OUT_DIR = os.path.join(REPO, "resources", "compiled")


class SongError(Exception):
    pass


# ---------------------------------------------------------------- pitches and chords

PITCH_CLASS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
NOTE_RE = re.compile(r"^([A-G])(#|b)?(-?\d)$")

KEYS = {  # key name -> (sharps (negative: flats), minor)
    "C": (0, 0), "G": (1, 0), "D": (2, 0), "A": (3, 0), "E": (4, 0),
    "F": (-1, 0), "Bb": (-2, 0), "Eb": (-3, 0), "Ab": (-4, 0),
    "Am": (0, 1), "Em": (1, 1), "Bm": (2, 1), "Dm": (-1, 1), "Gm": (-2, 1), "Cm": (-3, 1),
}

CHORD_RE = re.compile(r"^([A-G])(#|b)?(maj7|m7|m|7|6|dim|sus4|aug)?(?:/([A-G])(#|b)?)?$")
CHORD_INTERVALS = {
    None: (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
    "maj7": (0, 4, 7, 11), "6": (0, 4, 7, 9), "dim": (0, 3, 6), "sus4": (0, 5, 7), "aug": (0, 4, 8),
}


def pitch_class(letter, accidental):
    return (PITCH_CLASS[letter] + {None: 0, "#": 1, "b": -1}[accidental]) % 12


def parse_spelled_pitch(text):
    """A pitch -> (key number, (letter, alteration, octave)) as written."""
    m = NOTE_RE.match(text)
    if not m:
        raise SongError("bad pitch %r (write e.g. C4, F#4, Bb3, or R for a rest)" % text)
    letter, acc, octave = m.groups()
    alter = {None: 0, "#": 1, "b": -1}[acc]
    return 12 * (int(octave) + 1) + PITCH_CLASS[letter] + alter, (letter, alter, int(octave))


def parse_pitch(text):
    return parse_spelled_pitch(text)[0]


def parse_chord(text):
    """A chord symbol -> (root pitch class, pitch classes, bass pitch class)."""
    m = CHORD_RE.match(text)
    if not m:
        raise SongError("bad chord symbol %r" % text)
    letter, acc, quality, bass_letter, bass_acc = m.groups()
    root = pitch_class(letter, acc)
    tones = [(root + i) % 12 for i in CHORD_INTERVALS[quality]]
    bass = pitch_class(bass_letter, bass_acc) if bass_letter else root
    return root, tones, bass


def in_window(pc, low):
    """The one key of pitch class pc in [low, low + 11]."""
    return low + (pc - low) % 12


# ---------------------------------------------------------------- parsing

class Note:
    __slots__ = ("pitch", "dur", "tie", "spelling")

    def __init__(self, pitch, dur, tie=False, spelling=None):
        self.pitch, self.dur, self.tie = pitch, dur, tie
        self.spelling = spelling  # (letter, alteration in semitones, octave) as written; None for a rest


class Bar:
    def __init__(self, notes, chords):
        self.notes = notes    # list of Note (pitch None: rest), ties already merged
        self.chords = chords  # list of chord symbols or None (no chord)

    @property
    def length(self):
        return sum(n.dur for n in self.notes)


class Track:
    def __init__(self, role, program, volume, channel, velocity, style, key, order):
        self.role, self.program, self.volume, self.channel = role, program, volume, channel
        self.velocity, self.style, self.key, self.order = velocity, style, key, order


class Verse:
    def __init__(self, tune, syllables, lines=()):
        self.tune, self.syllables = tune, syllables  # syllables: list of bytes or None (melisma)
        self.lines = list(lines)  # the source's lines of the verse, as written


class Song:
    def __init__(self, path):
        self.path = path
        self.title = None
        self.number = None
        self.tempo = None
        self.metre = None
        self.key = None
        self.conductor = None
        self.intro = 0
        self.interlude = None
        self.tracks = []
        self.tunes = {}     # name -> list of Bar
        self.chords = {}    # name -> list of lists of chord symbols
        self.verses = []


DUR_RE = re.compile(r"^(1|2|4|8|16|32)(\.{0,2})$")


def parse_duration(text):
    m = DUR_RE.match(text)
    if not m:
        raise SongError("bad duration %r (write 1, 2, 4, 8, 16 with optional dots)" % text)
    base = 4 * TICKS_PER_QUARTER // int(m.group(1))
    dur, add = base, base
    for _ in m.group(2):
        add //= 2
        dur += add
    return dur


def parse_tune(text):
    """Bars of note tokens 'PITCH:DURATION' ('R' is a rest, the duration carries over
    when left out, '~' at the end ties into the next note of the same pitch)."""
    bars = []
    dur = TICKS_PER_QUARTER
    pending = None  # a tied note waiting for its continuation
    for bar_text in text.split("|"):
        tokens = bar_text.split()
        if not tokens:
            continue
        notes = []
        for tok in tokens:
            tie = tok.endswith("~")
            if tie:
                tok = tok[:-1]
            pitch_text, _, dur_text = tok.partition(":")
            if dur_text:
                dur = parse_duration(dur_text)
            pitch, spelling = (None, None) if pitch_text == "R" else parse_spelled_pitch(pitch_text)
            if pending is not None and pending.pitch != pitch:
                raise SongError("tie between different pitches at %r" % tok)
            # a tied continuation stays a note of its bar, so bars keep their length
            notes.append(Note(pitch, dur, tie, spelling))
            pending = notes[-1] if tie else None
        bars.append(notes)
    if pending is not None:
        raise SongError("the tune ends with an open tie")
    return bars


def lyric_syllables(text):
    """Words split into syllables by '-'; '_' gives a note without a new syllable,
    between words or inside one ('ste-_-hen': the syllable before goes on over it)."""
    out = []
    for word in text.split():
        if word == "_":
            out.append(None)
            continue
        parts = word.split("-")
        if any(p == "" for p in parts) or parts[0] == "_" or parts[-1] == "_":
            raise SongError("empty syllable in %r" % word)
        for i, part in enumerate(parts):
            if part == "_":
                out.append(None)
                continue
            syl = part.replace("+", " ")  # '+' joins two words sung on one note
            if i == len(parts) - 1:
                syl += " "
            try:
                out.append(syl.encode("cp1252"))
            except UnicodeEncodeError:
                raise SongError("%r is not Windows-1252 text" % word)
    return out


def read_song(path):
    song = Song(path)
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    block = None  # (kind, name, index) of the block the indented lines belong to
    blocks = {}
    order = []
    for number, raw in enumerate(lines, 1):
        # '#' starts a comment only at a word start, so F#4 and C# stay
        line = re.sub(r"(^|\s)#.*$", "", raw).rstrip()
        if not line.strip():
            continue
        try:
            if line[0].isspace():
                if block is None:
                    raise SongError("indented line outside a block")
                blocks[block].append(line.strip())
                continue
            if line.split()[0] == "track":
                block = None
                words = line.split()
                song.tracks.append(parse_track(words[1:2], " ".join(words[2:]), len(song.tracks)))
                continue
            head, sep, rest = line.partition(":")
            if not sep:
                raise SongError("expected 'name: value'")
            words = head.split()
            kind, name = words[0], (words[1] if len(words) > 1 else "main")
            rest = rest.strip()
            if kind in ("tune", "chords", "verse"):
                if kind != "verse" and any(k == kind and n == name for k, n, _ in order):
                    raise SongError("%s %s given twice" % (kind, name))
                block = (kind, name, len(order))
                blocks[block] = [rest] if rest else []
                order.append(block)
            else:
                block = None
                set_header(song, kind, rest)
        except (SongError, ValueError) as e:
            raise SongError("%s:%d: %s" % (path, number, e))
    for kind, name, index in order:
        text = " ".join(blocks[(kind, name, index)])
        where = "%s: %s %s" % (path, kind, name)
        try:
            if kind == "tune":
                song.tunes[name] = parse_tune(text)
            elif kind == "chords":
                song.chords[name] = [[None if c == "-" else c for c in bar.split()]
                                     for bar in text.split("|") if bar.strip()]
                for bar in song.chords[name]:
                    for c in bar:
                        if c is not None:
                            parse_chord(c)
            else:
                song.verses.append(Verse(name, lyric_syllables(text), blocks[(kind, name, index)]))
        except SongError as e:
            raise SongError("%s: %s" % (where, e))
    finish_song(song)
    return song


def set_header(song, kind, value):
    if kind == "title":
        song.title = value
    elif kind == "number":
        song.number = int(value)
    elif kind == "tempo":
        song.tempo = int(value.split()[0])
    elif kind == "metre":
        m = re.match(r"^(\d+)/(2|4|8)$", value)
        if not m:
            raise SongError("bad metre %r" % value)
        song.metre = (int(m.group(1)), int(m.group(2)))
    elif kind == "key":
        if value not in KEYS:
            raise SongError("unknown key %r (known: %s)" % (value, " ".join(KEYS)))
        song.key = value
    elif kind == "conductor":
        parts = value.split()
        if len(parts) != 2 or parts[1] not in KEYS or not re.match(r"^\d+/(2|4|8)$", parts[0]):
            raise SongError("conductor wants 'METRE KEY', e.g. '4/4 C'")
        n, d = parts[0].split("/")
        song.conductor = ((int(n), int(d)), parts[1])
    elif kind == "intro":
        song.intro = int(value)
    elif kind == "interlude":
        song.interlude = int(value)
    else:
        raise SongError("unknown field %r" % kind)


ROLES = ("melody", "double", "chords", "bass", "rhythm")
ROLE_VELOCITY = {"melody": 100, "double": 56, "chords": 52, "bass": 72, "rhythm": 40}
ROLE_STYLE = {"melody": "", "double": "beats", "chords": "strum", "bass": "", "rhythm": ""}
STYLES = {"double": ("beats", "all"), "chords": ("strum", "arpeggio", "pad")}


def parse_track(words, rest, index):
    if len(words) != 1 or words[0] not in ROLES:
        raise SongError("track wants a role: one of %s" % ", ".join(ROLES))
    role = words[0]
    fields = {}
    for item in rest.split():
        k, sep, v = item.partition("=")
        if not sep:
            raise SongError("track settings are written name=value, not %r" % item)
        fields[k] = v
    try:
        program = int(fields.pop("program"))
        volume = int(fields.pop("volume"))
        channel = int(fields.pop("channel"))
    except KeyError as e:
        raise SongError("track needs %s=" % e.args[0])
    velocity = int(fields.pop("velocity", ROLE_VELOCITY[role]))
    style = fields.pop("style", ROLE_STYLE[role])
    key = int(fields.pop("key", 42))
    if fields:
        raise SongError("unknown track settings: %s" % ", ".join(sorted(fields)))
    if role in STYLES and style not in STYLES[role]:
        raise SongError("style of %s is one of %s" % (role, ", ".join(STYLES[role])))
    if not (0 <= program <= 127 and 0 <= volume <= 127 and 1 <= channel <= 16 and 1 <= velocity <= 127):
        raise SongError("program, volume, velocity 0..127 and channel 1..16")
    if (role == "rhythm") != (channel == 10):
        raise SongError("the rhythm track and only it plays on channel 10")
    return Track(role, program, volume, channel, velocity, style, key, index)


def finish_song(song):
    for field in ("title", "number", "tempo", "metre", "key", "interlude"):
        if getattr(song, field) is None:
            raise SongError("%s: missing '%s:'" % (song.path, field))
    if song.conductor is None:
        song.conductor = (song.metre, song.key)
    roles = [t.role for t in song.tracks]
    if roles.count("melody") != 1:
        raise SongError("%s: exactly one melody track (it carries the lyrics)" % song.path)
    if not 4 <= len(song.tracks) <= 5:
        raise SongError("%s: 4 or 5 instrument tracks" % song.path)
    if len({t.channel for t in song.tracks}) != len(song.tracks):
        raise SongError("%s: every track has its own channel" % song.path)
    if not song.verses:
        raise SongError("%s: no verse" % song.path)
    num, den = song.metre
    song.bar_len = num * 4 * TICKS_PER_QUARTER // den
    song.beat = TICKS_PER_QUARTER * 3 // 2 if den == 8 and num % 3 == 0 else 4 * TICKS_PER_QUARTER // den
    song.bars = {}
    for name, raw_bars in song.tunes.items():
        chords = song.chords.get(name)
        if chords is None:
            raise SongError("%s: tune %s has no chords" % (song.path, name))
        if len(chords) != len(raw_bars):
            raise SongError("%s: tune %s has %d bars but its chords %d"
                            % (song.path, name, len(raw_bars), len(chords)))
        bars = [Bar(notes, ch) for notes, ch in zip(raw_bars, chords)]
        lengths = [b.length for b in bars]
        pickup = lengths[0] if lengths[0] < song.bar_len else 0
        for i, length in enumerate(lengths):
            first, last = i == 0, i == len(lengths) - 1
            if length == song.bar_len or (first and pickup) or (last and length == song.bar_len - pickup):
                continue
            raise SongError("%s: tune %s, bar %d lasts %d ticks, a bar %d"
                            % (song.path, name, i + 1, length, song.bar_len))
        song.bars[name] = (bars, pickup)
    for verse in song.verses:
        if verse.tune not in song.bars:
            raise SongError("%s: verse for unknown tune %s" % (song.path, verse.tune))
        sung = count_sung(song.bars[verse.tune][0])
        if sung != len(verse.syllables):
            raise SongError("%s: a verse of tune %s has %d syllables for %d notes (first syllables: %s)"
                            % (song.path, verse.tune, len(verse.syllables), sung,
                               b"|".join(s or b"_" for s in verse.syllables[:8]).decode("cp1252")))
        if verse.syllables[0] is None:
            raise SongError("%s: a verse starts with '_'" % song.path)
    song.sorted_tracks = sorted(song.tracks, key=lambda t: t.order)
    return song


def sung_notes(bars):
    """The notes that start a sound: rests and the continuations of ties left out."""
    out = []
    tied = False
    for bar in bars:
        for n in bar.notes:
            if n.pitch is not None and not tied:
                out.append(n)
            tied = n.tie
    return out


def count_sung(bars):
    return len(sung_notes(bars))


# ---------------------------------------------------------------- arrangement

class Events:
    """Timed events of one track: (tick, order, kind, data)."""

    def __init__(self):
        self.items = []
        self.seq = 0

    def add(self, tick, order, kind, data):
        # order within a tick: 0 note-off, 1 lyric, 2 verse marker, 3 note-on
        self.items.append((tick, order, self.seq, kind, data))
        self.seq += 1

    def note(self, tick, length, key, velocity):
        if length <= 0:
            return
        self.add(tick, 3, "on", (key, velocity))
        self.add(tick + length, 0, "on", (key, 0))


def articulate(dur):
    """Sounding length of a note of dur ticks: a small gap keeps repeated notes apart."""
    return dur - min(dur // 8, 24)


def layout(song):
    """Places every section on a grid of whole bars. Returns the sections as
    (start tick of the bars, bars, pickup, verse or None), with the pickup of a
    section sounding before its start, and the song's end tick."""
    sections = []
    slot = 0
    first_bars, first_pickup = song.bars[song.verses[0].tune]
    if song.intro:
        body = first_bars[1:] if first_pickup else first_bars
        sections.append((0, body[-song.intro:], 0, None))
        slot = song.intro
    elif first_pickup:
        slot = 1
    for verse in song.verses:
        bars, pickup = song.bars[verse.tune]
        body = bars[1:] if pickup else bars
        start = slot * song.bar_len
        sections.append((start, bars, pickup, verse))
        slot += len(body)
        if song.interlude:
            if song.interlude > len(body):
                raise SongError("%s: interlude longer than the tune" % song.path)
            sections.append((slot * song.bar_len, body[-song.interlude:], 0, None))
            slot += song.interlude
    end = slot * song.bar_len
    shift = song.bar_len - first_pickup if (first_pickup and not song.intro) else 0
    return sections, end, shift


def arrange(song):
    """All events per instrument track, in song order of tracks, and the song's end tick."""
    sections, end, shift = layout(song)
    tracks = {t.order: Events() for t in song.tracks}
    melody_notes = []   # (tick, dur, key, velocity)
    lyrics = []         # (tick, bytes, is_marker)
    chord_spans = []    # (tick, dur, chord symbol)
    for index, (start, bars, pickup, verse) in enumerate(sections):
        tick = start - pickup
        syllables = iter(verse.syllables) if verse else None
        velocity_scale = 1.0 if verse else 0.8
        tied_from = None
        last_syllable_tick = None
        for bi, bar in enumerate(bars):
            bar_start = tick
            for n in bar.notes:
                if n.pitch is not None:
                    if tied_from is not None:
                        melody_notes[tied_from][1] += n.dur
                    else:
                        melody_notes.append([tick, n.dur, n.pitch, velocity_scale])
                        if verse:
                            syl = next(syllables)
                            if syl is not None:
                                lyrics.append((tick, syl))
                                last_syllable_tick = tick
                    tied_from = len(melody_notes) - 1 if n.tie else None
                tick += n.dur
            is_pickup = bi == 0 and pickup > 0
            if is_pickup:
                # the pickup's chord counts only where no bar sounds before it
                if index == 0:
                    add_chords(chord_spans, bar_start, pickup, bar.chords)
            else:
                add_chords(chord_spans, bar_start, song.bar_len, bar.chords)
                tick = bar_start + song.bar_len  # a short last bar is filled up to the grid
        if verse:
            lyrics.append((last_syllable_tick, None))
    # melody and its double
    melody_notes.sort()
    for i, (tick, dur, key, scale) in enumerate(melody_notes):
        if i + 1 < len(melody_notes):  # a held note ends where the next one starts
            dur = min(dur, melody_notes[i + 1][0] - tick)
        for t in song.tracks:
            ev = tracks[t.order]
            vel = max(1, min(127, round(t.velocity * scale)))
            if t.role == "melody":
                ev.note(tick, articulate(dur), key, vel)
            elif t.role == "double":
                on_beat = (tick % song.beat) == 0
                if t.style == "all" or on_beat:
                    ev.note(tick, articulate(min(dur, song.beat)), key + 12, vel)
    melody = next(t for t in song.tracks if t.role == "melody")
    for tick, syl in lyrics:
        if syl is None:
            tracks[melody.order].add(tick, 2, "lyric", VerseMarker)
        else:
            tracks[melody.order].add(tick, 1, "lyric", syl)
    # accompaniment from the chords
    for t in song.tracks:
        ev = tracks[t.order]
        if t.role == "chords":
            for tick, dur, sym in chord_spans:
                play_chords(song, ev, t, tick, dur, sym)
        elif t.role == "bass":
            for tick, dur, sym in chord_spans:
                play_bass(song, ev, t, tick, dur, sym)
        elif t.role == "rhythm":
            for bar_tick in range(0, end, song.bar_len):
                if bar_tick < shift:
                    continue
                for b, beat_tick in enumerate(range(bar_tick, bar_tick + song.bar_len, song.beat)):
                    vel = t.velocity if b == 0 else max(1, round(t.velocity * 0.7))
                    ev.note(beat_tick, TICKS_PER_QUARTER // 4, t.key, vel)
    for ev in tracks.values():
        ev.items = [(it[0] - shift,) + it[1:] for it in ev.items]
    return tracks, end - shift


def add_chords(spans, start, length, chords):
    """A bar's chord symbols share it evenly; '-' sounds nothing."""
    if not chords:
        return
    part = length // len(chords)
    for i, sym in enumerate(chords):
        if sym is None:
            continue
        if spans and spans[-1][2] == sym and spans[-1][0] + spans[-1][1] == start + i * part:
            spans[-1] = (spans[-1][0], spans[-1][1] + part, sym)
        else:
            spans.append((start + i * part, part, sym))


CHORD_LOW = 55  # G3: chords lie in G3..F#4, below the melody
BASS_LOW = 40   # E2: bass roots lie in E2..D#3


def play_chords(song, ev, track, tick, dur, sym):
    _, tones, _ = parse_chord(sym)
    keys = sorted(in_window(pc, CHORD_LOW) for pc in tones)
    vel = track.velocity
    if track.style == "pad":
        for k in keys:
            ev.note(tick, dur - 8, k, vel)
        return
    if track.style == "arpeggio":
        step = TICKS_PER_QUARTER // 2
        order = keys + keys[1:-1][::-1] if len(keys) > 2 else keys
        for i, t in enumerate(range(tick, tick + dur, step)):
            ev.note(t, min(step * 2, tick + dur - t) - 8, order[i % len(order)], vel if i % 2 == 0 else vel - 8)
        return
    # strum: the chord on every beat but the first of each bar ("oom-pah"); in
    # 6/8 on every eighth but the beats' first ("oom-pah-pah")
    compound = song.beat % TICKS_PER_QUARTER != 0
    step = song.beat // 3 if compound else song.beat
    for t in range(tick, tick + dur, step):
        if t % (song.beat if compound else song.bar_len) == 0:
            continue
        for k in keys:
            ev.note(t, articulate(step) - step // 8, k, vel)


def play_bass(song, ev, track, tick, dur, sym):
    _, tones, bass_pc = parse_chord(sym)
    root = in_window(bass_pc, BASS_LOW)
    fifth_pc = (tones[0] + 7) % 12
    fifth = in_window(fifth_pc, BASS_LOW)
    beats_per_bar = song.bar_len // song.beat
    notes = []  # (tick, key, position in the bar)
    for t in range(tick, tick + dur, song.beat):
        pos = (t % song.bar_len) // song.beat
        if t == tick or pos == 0:
            notes.append((t, root, pos))
        elif beats_per_bar == 4 and pos == 2:
            notes.append((t, fifth, pos))
    for i, (t, key, pos) in enumerate(notes):
        # a note ends by the next one: two sounding notes of one key would be
        # paired wrongly by a reader and cut short by a synthesizer
        until = notes[i + 1][0] if i + 1 < len(notes) else tick + dur
        length = min(song.beat * (2 if beats_per_bar == 4 else 1), until - t)
        ev.note(t, articulate(length), key, track.velocity if pos == 0 else track.velocity - 10)


# ---------------------------------------------------------------- writing

def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def meta(kind, data):
    return bytes([Meta, kind]) + vlq(len(data)) + data


def chunk(data):
    return b"MTrk" + len(data).to_bytes(4, "big") + data


def conductor_track(song, end):
    (num, den), key = song.conductor
    sf, minor = KEYS[key]
    clocks = 36 if den == 8 and num % 3 == 0 else 24 * 4 // den
    data = b"\x00" + meta(TimeSignatureMeta, bytes([num, den.bit_length() - 1, clocks, 8]))
    data += b"\x00" + meta(KeySignatureMeta, bytes([sf & 0xFF, minor]))
    data += b"\x00" + meta(TempoMeta, song.tempo.to_bytes(3, "big"))
    data += vlq(end) + meta(EndOfTrackMeta, b"")
    return chunk(data)


def instrument_track(track, events, end):
    ch = track.channel - 1
    items = sorted(events.items)
    out = bytearray()
    running = None

    def channel_event(delta, status, data):
        nonlocal running
        out.extend(vlq(delta))
        if status != running:
            out.append(status)
            running = status
        out.extend(data)

    channel_event(0, ProgramChange | ch, bytes([track.program]))
    channel_event(0, ControlChange | ch, bytes([ChannelVolume, track.volume]))
    now = 0
    for tick, _order, _seq, kind, data in items:
        delta = tick - now
        now = tick
        if kind == "on":
            channel_event(delta, NoteOn | ch, bytes(data))
        else:
            out.extend(vlq(delta) + meta(LyricMeta, data))
            running = None  # a meta event ends running status
    if now > end:
        raise SongError("event after the end of the song")
    out.extend(vlq(end - now) + meta(EndOfTrackMeta, b""))
    return chunk(bytes(out))


def build_midi(song):
    tracks, end = arrange(song)
    header = b"MThd" + (6).to_bytes(4, "big") + (1).to_bytes(2, "big") \
        + (1 + len(song.tracks)).to_bytes(2, "big") + TICKS_PER_QUARTER.to_bytes(2, "big")
    body = conductor_track(song, end)
    for t in song.sorted_tracks:
        body += instrument_track(t, tracks[t.order], end)
    return header + body, tracks, end


# ---------------------------------------------------------------- checks

def lyric_lines(song):
    """The display lines as the songbook's line builder makes them (52 characters,
    greedy by words, an empty line after every verse but in song 6), without the two
    empty lines that end the list. Also returns each verse's last line."""
    lines, last_lines = [], []
    line, word = b"", b""
    for verse in song.verses:
        for syl in verse.syllables:
            if syl is None:
                continue
            word += syl
            if word.endswith(b" "):
                if len(line) + len(word) > LINE_LIMIT:
                    lines.append(line)
                    line = word
                else:
                    line += word
                word = b""
        line += word
        word = b""
        lines.append(line)
        last_lines.append(line)
        if song.number != NO_EMPTY_LINE_SONG:
            lines.append(b"")
        line = b""
    return lines, last_lines


def check_song(song, tracks, end):
    """The lyric conventions of the songbook's melodies."""
    problems = []
    lines, last_lines = lyric_lines(song)
    for line in lines:
        if len(line) > LINE_LIMIT:
            problems.append("line longer than %d characters: %r" % (LINE_LIMIT, line))
    for i, line in enumerate(last_lines, 1):
        if len(line) <= 4:
            problems.append("verse %d ends with the short line %r (needs more than 4 characters)" % (i, line))
    melody = next(t for t in song.tracks if t.role == "melody")
    lyr = [(tick, data) for tick, _o, _s, kind, data in sorted(tracks[melody.order].items) if kind == "lyric"]
    markers = [tick for tick, data in lyr if data == VerseMarker]
    if len(markers) != len(song.verses):
        problems.append("%d verse markers for %d verses" % (len(markers), len(song.verses)))
    for i, (tick, data) in enumerate(lyr):
        if data == VerseMarker:
            if i == 0 or lyr[i - 1][0] != tick or lyr[i - 1][1] == VerseMarker:
                problems.append("verse marker at %d not right after a syllable of its tick" % tick)
            elif not lyr[i - 1][1].endswith(b" "):
                problems.append("the last syllable of a verse lacks its trailing space")
            following = [t for t, d in lyr[i + 1:] if d != VerseMarker]
            until = following[0] if following else end
            if (until - tick) * song.tempo / TICKS_PER_QUARTER < MIN_INTERLUDE_US:
                problems.append("only %.2f s of music after the verse marker at tick %d"
                                % ((until - tick) * song.tempo / TICKS_PER_QUARTER / 1e6, tick))
        elif b"-" in data or VerseMarker in data or b"\n" in data or not data:
            problems.append("bad syllable %r" % data)
    if problems:
        raise SongError("%s:\n  %s" % (song.path, "\n  ".join(problems)))
    return lines


def song_files():
    return sorted(os.path.join(SONG_DIR, f) for f in os.listdir(SONG_DIR)
                  if re.match(r"^\d\d-.*\.txt$", f))


def output_path(song):
    return os.path.join(OUT_DIR, "%dSOUND" % song.number)


def generate(path):
    song = read_song(path)
    data, tracks, end = build_midi(song)
    lines = check_song(song, tracks, end)
    return song, data, tracks, end, lines


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="compare instead of writing")
    ap.add_argument("--lines", action="store_true", help="print the lyric lines")
    ap.add_argument("--facts", action="store_true", help="print facts per song")
    ap.add_argument("files", nargs="*", help="song sources (default: all)")
    args = ap.parse_args()
    files = args.files or song_files()
    failed = False
    numbers = set()
    for path in files:
        try:
            song, data, tracks, end, lines = generate(path)
        except SongError as e:
            print("error: %s" % e, file=sys.stderr)
            failed = True
            continue
        if song.number in numbers:
            print("error: song number %d twice" % song.number, file=sys.stderr)
            failed = True
        numbers.add(song.number)
        out = output_path(song)
        if args.lines:
            print("%d %s" % (song.number, song.title))
            for line in lines + [b"", b""]:
                print("  |%s|" % line.decode("cp1252"))
        if args.facts:
            mel = next(t for t in song.tracks if t.role == "melody")
            keys = [d[0] for _t, _o, _s, k, d in tracks[mel.order].items if k == "on" and d[1] > 0]
            syl = sum(1 for _t, _o, _s, k, d in tracks[mel.order].items if k == "lyric")
            print("%2d  tempo %d (%d/min)  %d tracks  %d verses  %d lyric events  %.1f s  melody %d..%d  %s"
                  % (song.number, song.tempo, 60000000 // song.tempo, 1 + len(song.tracks), len(song.verses),
                     syl, end * song.tempo / TICKS_PER_QUARTER / 1e6, min(keys), max(keys), song.title))
        if args.check:
            try:
                with open(out, "rb") as f:
                    current = f.read()
            except OSError:
                current = None
            if current != data:
                print("error: %s is not what %s gives; run tools/songgen/songgen.py"
                      % (os.path.relpath(out, REPO), os.path.relpath(path, REPO)), file=sys.stderr)
                failed = True
        elif not (args.lines or args.facts):
            with open(out, "wb") as f:
                f.write(data)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
