#!/usr/bin/env python3
"""Writes the songbook's printed matter from the song sources: the first verse's
melody engraved by LilyPond in every key from 7 semitones down to 7 up (SVG),
the same as MusicXML, the pictures at print resolution and an index of it all,
into resources/engraved/.

    sheetgen.py                    engrave and write everything (needs lilypond, rsvg-convert, convert)
    sheetgen.py --check            fail if the MusicXML or the index differ from what the sources give,
                                   or if an engraving or print picture is missing (no LilyPond needed)
    sheetgen.py --ly N [--key K]   print the LilyPond input of song N, K semitones up (may be negative)
    sheetgen.py --musicxml N [--key K]   print the MusicXML of song N

Engravings and pictures are written only when their input changed (the index
keeps a digest of each), so a rebuild after editing one song engraves that song.
The song format is described in resources/songs/README.md.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import songgen  # noqa: E402
from songgen import SongError, TICKS_PER_QUARTER  # noqa: E402

OUT_DIR = os.path.join(songgen.REPO, "resources", "engraved")
ART_DIR = os.path.join(songgen.REPO, "resources", "art", "svg")
INDEX = os.path.join(OUT_DIR, "sheets.json")
SONGBOOK = "Tirilo"
KEY_SHIFTS = range(-7, 8)   # semitones the parents can move a song by
ENGRAVING_WIDTH_MM = 174    # the text width of the A4 sheet
PICTURE_SCALE = 1.6         # song pictures: 780 pixels wide printed 150 mm wide is 211 dpi
COVER_SCALE = 2.0           # the cover: 780 pixels printed 180 mm wide is 220 dpi
JPEG_QUALITY = 90

LETTERS = "CDEFGAB"
NATURAL = (0, 2, 4, 5, 7, 9, 11)
# The spelling of a major tonic per pitch class: the fewer accidentals, F# over Gb.
MAJOR_TONIC = {0: ("C", 0), 1: ("D", -1), 2: ("D", 0), 3: ("E", -1), 4: ("E", 0), 5: ("F", 0),
               6: ("F", 1), 7: ("G", 0), 8: ("A", -1), 9: ("A", 0), 10: ("B", -1), 11: ("B", 0)}
MINOR_TONIC = {0: ("C", 0), 1: ("C", 1), 2: ("D", 0), 3: ("E", -1), 4: ("E", 0), 5: ("F", 0),
               6: ("F", 1), 7: ("G", 0), 8: ("G", 1), 9: ("A", 0), 10: ("B", -1), 11: ("B", 0)}
LETTER_FIFTHS = {"F": -1, "C": 0, "G": 1, "D": 2, "A": 3, "E": 4, "B": 5}

CHORD_LY = {None: "", "m": ":m", "7": ":7", "m7": ":m7", "maj7": ":maj7", "6": ":6",
            "dim": ":dim", "sus4": ":sus4", "aug": ":aug"}
CHORD_KIND = {None: ("major", ""), "m": ("minor", "m"), "7": ("dominant", "7"),
              "m7": ("minor-seventh", "m7"), "maj7": ("major-seventh", "maj7"),
              "6": ("major-sixth", "6"), "dim": ("diminished", "dim"),
              "sus4": ("suspended-fourth", "sus4"), "aug": ("augmented", "aug")}
NOTE_TYPES = {768: "whole", 384: "half", 192: "quarter", 96: "eighth", 48: "16th", 24: "32nd"}
DIVISIONS = 48  # MusicXML divisions per quarter: a 32nd is 6


# ---------------------------------------------------------------- keys and transposition

def split_key(name):
    """'Bb' -> ('B', -1, False); 'F#m' -> ('F', 1, True)."""
    minor = name.endswith("m")
    body = name[:-1] if minor else name
    return body[0], {"": 0, "#": 1, "b": -1}[body[1:]], minor


def key_midi(letter, alter, octave):
    return 12 * (octave + 1) + NATURAL[LETTERS.index(letter)] + alter


class Transposition:
    """Moves written pitches by `shift` semitones the way an engraver does: by an
    interval from the song's tonic to the target key's tonic, spelled as that key
    spells it."""

    def __init__(self, key, shift):
        letter, alter, self.minor = split_key(key)
        self.shift = shift
        base_midi = key_midi(letter, alter, 4)
        table = MINOR_TONIC if self.minor else MAJOR_TONIC
        t_letter, t_alter = table[(base_midi + shift) % 12]
        octave = 4
        while key_midi(t_letter, t_alter, octave) < base_midi + shift:
            octave += 1
        while key_midi(t_letter, t_alter, octave) > base_midi + shift:
            octave -= 1
        self.source = (letter, alter, 4)
        self.target = (t_letter, t_alter, octave)
        self.steps = (octave * 7 + LETTERS.index(t_letter)) - (4 * 7 + LETTERS.index(letter))

    def pitch(self, spelling):
        letter, alter, octave = spelling
        diatonic = octave * 7 + LETTERS.index(letter) + self.steps
        midi = key_midi(letter, alter, octave) + self.shift
        n_letter, n_octave = LETTERS[diatonic % 7], diatonic // 7
        return n_letter, midi - key_midi(n_letter, 0, n_octave), n_octave

    def tonic(self):
        return self.target[0], self.target[1]

    def fifths(self):
        letter, alter = self.tonic()
        return LETTER_FIFTHS[letter] + 7 * alter - (3 if self.minor else 0)

    def german_name(self):
        """'in D-Dur' names: B is B flat and H is B, sharps add -is and flats -es."""
        letter, alter = self.tonic()
        name = "H" if (letter, alter) == ("B", 0) else letter
        if alter < 0:
            name = "B" if letter == "B" else (letter + "s" if letter in "AE" else letter + "es")
            name += "es" * (-alter - 1)
        elif alter > 0:
            name += "is" * alter
        return name.lower() + "-Moll" if self.minor else name + "-Dur"


def chord_parts(symbol):
    m = songgen.CHORD_RE.match(symbol)
    letter, acc, quality, bass_letter, bass_acc = m.groups()
    alter = {None: 0, "#": 1, "b": -1}
    bass = (bass_letter, alter[bass_acc]) if bass_letter else None
    return (letter, alter[acc]), quality, bass


def ly_pitch(letter, alter, octave=None):
    name = letter.lower() + ("is" * alter if alter > 0 else "es" * -alter)
    if octave is None:
        return name
    return name + ("'" * (octave - 3) if octave >= 3 else "," * (3 - octave))


# ---------------------------------------------------------------- the first verse

def first_verse(song):
    verse = song.verses[0]
    bars, pickup = song.bars[verse.tune]
    return verse, bars, pickup


def fraction(ticks):
    """A length in ticks as LilyPond's duration multiplier of a whole note."""
    whole = 4 * TICKS_PER_QUARTER
    a, b = ticks, whole
    while b:
        a, b = b, a % b
    return "1*%d/%d" % (ticks // a, whole // a)


def duration_parts(ticks):
    """(base note value in ticks, dots) of a written duration."""
    for base in sorted(NOTE_TYPES, reverse=True):
        dur, add, dots = base, base, 0
        while dur < ticks and dots < 2:
            add //= 2
            dur += add
            dots += 1
        if dur == ticks:
            return base, dots
    raise SongError("a note of %d ticks has no written value" % ticks)


def ly_duration(ticks):
    base, dots = duration_parts(ticks)
    return str(4 * TICKS_PER_QUARTER // base) + "." * dots


def chord_spans(bars, pickup, bar_len):
    """(start tick from the first bar line or the pickup's start, length, symbol or None) per chord."""
    spans = []
    tick = 0
    for i, bar in enumerate(bars):
        length = pickup if (i == 0 and pickup) else bar.length if i == len(bars) - 1 else bar_len
        part = length // len(bar.chords)
        for j, sym in enumerate(bar.chords):
            spans.append((tick + j * part, part if j < len(bar.chords) - 1 else length - j * part, sym))
        tick += length
    return spans


def ly_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def syllable_text(syl):
    return syl.decode("cp1252")


def ly_lyrics(syllables):
    out = []
    for i, syl in enumerate(syllables):
        if syl is None:
            out.append("_")
            continue
        text = syllable_text(syl)
        word_end = text.endswith(" ")
        out.append(ly_string(text.strip()))
        following = syllables[i + 1] if i + 1 < len(syllables) else b""
        if not word_end:
            out.append("--")
        elif following is None:
            out.append("__")
    return " ".join(out)


def lilypond_input(song, shifts):
    """The LilyPond input of the first verse, one book per key shift."""
    verse, bars, pickup = first_verse(song)
    letter, alter, minor = split_key(song.key)
    num, den = song.metre
    notes = []
    for i, bar in enumerate(bars):
        words = []
        for n in bar.notes:
            if n.pitch is None:
                words.append("r" + ly_duration(n.dur))
            else:
                words.append(ly_pitch(*n.spelling) + ly_duration(n.dur) + ("~" if n.tie else ""))
        notes.append(" ".join(words))
    melody = " |\n  ".join(notes)
    chords = []
    for _start, length, sym in chord_spans(bars, pickup, song.bar_len):
        if sym is None:
            chords.append("s" + fraction(length))
            continue
        (r_letter, r_alter), quality, bass = chord_parts(sym)
        text = ly_pitch(r_letter, r_alter) + fraction(length) + CHORD_LY[quality]
        if bass:
            text += "/" + ly_pitch(*bass)
        chords.append(text)
    partial = "\\partial %s\n  " % fraction(pickup) if pickup else ""
    lines = [
        '\\version "2.24.0"',
        "%% %s: the first verse's melody, written by tools/songgen/sheetgen.py" % song.title,
        '#(set! paper-alist (cons \'("sheet" . (cons (* %d mm) (* 100 mm))) paper-alist))' % ENGRAVING_WIDTH_MM,
        "\\paper {",
        '  #(set-paper-size "sheet")',
        "  page-breaking = #ly:one-page-breaking",
        "  top-margin = 0 bottom-margin = 0 left-margin = 0 right-margin = 0",
        "  indent = 0 tagline = ##f print-page-number = ##f",
        "  % the songbook's face, so the syllables are spaced for the letters they are printed in",
        '  #(define fonts (set-global-fonts #:roman "FreeSans" #:sans "FreeSans" #:factor (/ staff-height pt 20)))',
        "}",
        "% Chord names the German way: B is B flat, H is B, Es, As, Fis, Cis ...",
        "#(define (german-chord-root pitch lowercase?)",
        "   (let* ((step (ly:pitch-notename pitch))",
        "          (alter (ly:pitch-alteration pitch))",
        '          (letter (vector-ref #("C" "D" "E" "F" "G" "A" "H") step)))',
        "     (make-simple-markup",
        "       (cond ((and (= step 6) (= alter FLAT)) \"B\")",
        "             ((and (memv step '(2 5)) (= alter FLAT)) (string-append (substring letter 0 1) \"s\"))",
        "             ((= alter FLAT) (string-append letter \"es\"))",
        "             ((= alter SHARP) (string-append letter \"is\"))",
        "             (else letter)))))",
        "\\layout {",
        "  \\context { \\ChordNames chordRootNamer = #german-chord-root chordNoteNamer = #german-chord-root",
        "              chordChanges = ##t }",
        "  % a hyphen between every two syllables of a word, however close the notes",
        "  \\context { \\Lyrics \\override LyricHyphen.minimum-distance = #1.2 }",
        "}",
        "melody = {",
        "  \\clef treble \\key %s \\%s \\time %d/%d" % (ly_pitch(letter, alter), "minor" if minor else "major", num, den),
        "  " + partial + melody + ' \\bar "|."',
        "}",
        "harmonies = \\chordmode { %s }" % " ".join(chords),
        "words = \\lyricmode { \\set stanza = \"1.\" %s }" % ly_lyrics(verse.syllables),
    ]
    for shift in shifts:
        t = Transposition(song.key, shift)
        lines += [
            "\\book {",
            "  \\bookOutputSuffix \"%s\"" % shift_suffix(shift),
            "  \\score {",
            "    \\transpose %s %s <<" % (ly_pitch(*t.source), ly_pitch(*t.target)),
            "      \\new ChordNames { \\harmonies }",
            "      \\new Staff { \\new Voice = \"melody\" \\melody }",
            "      \\new Lyrics \\lyricsto \"melody\" \\words",
            "    >>",
            "    \\layout { }",
            "  }",
            "}",
        ]
    return "\n".join(lines) + "\n"


def shift_suffix(shift):
    return "k%s%d" % ("m" if shift < 0 else "p", abs(shift))


def shift_name(shift):
    return "%+d" % shift if shift else "0"


def engraving_name(number, shift):
    return "S%dK%s.svg" % (number, shift_name(shift))


def musicxml_name(number, shift):
    return "S%dK%s.musicxml" % (number, shift_name(shift))


# ---------------------------------------------------------------- MusicXML

def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def musicxml(song, shift):
    verse, bars, pickup = first_verse(song)
    t = Transposition(song.key, shift)
    num, den = song.metre
    out = [
        '<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
        '<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN"'
        ' "http://www.musicxml.org/dtds/partwise.dtd">',
        '<score-partwise version="4.0">',
        "  <work><work-title>%s</work-title></work>" % xml_text(song.title),
        "  <identification>",
        '    <creator type="composer">traditionell</creator>',
        "    <encoding><software>%s</software></encoding>" % SONGBOOK,
        "  </identification>",
        '  <part-list><score-part id="P1"><part-name>Melodie</part-name></score-part></part-list>',
        '  <part id="P1">',
    ]
    spans = chord_spans(bars, pickup, song.bar_len)
    syllables = iter(verse.syllables)
    tick = 0  # from the start of the first bar (the pickup's start)
    tied = False
    word_begun = False
    previous_chord = object()
    for i, bar in enumerate(bars):
        is_pickup = i == 0 and pickup
        number = 0 if pickup else 1
        attrs = ' number="%d"' % (i + number) + (' implicit="yes"' if is_pickup else "")
        out.append("    <measure%s>" % attrs)
        if i == 0:
            out += [
                "      <attributes>",
                "        <divisions>%d</divisions>" % DIVISIONS,
                "        <key><fifths>%d</fifths><mode>%s</mode></key>" % (t.fifths(), "minor" if t.minor else "major"),
                "        <time><beats>%d</beats><beat-type>%d</beat-type></time>" % (num, den),
                "        <clef><sign>G</sign><line>2</line></clef>",
                "      </attributes>",
                '      <direction placement="above"><direction-type><metronome><beat-unit>quarter</beat-unit>'
                "<per-minute>%d</per-minute></metronome></direction-type><sound tempo=\"%d\"/></direction>"
                % (round(60e6 / song.tempo), round(60e6 / song.tempo)),
            ]
        for n in bar.notes:
            for start, _length, sym in spans:
                if tick <= start < tick + n.dur and sym != previous_chord:
                    previous_chord = sym
                    if sym is not None:
                        out.append(harmony(sym, t, start - tick))
            base, dots = duration_parts(n.dur)
            parts = ["<note>"]
            if n.pitch is None:
                parts.append("<rest/>")
            else:
                letter, alter, octave = t.pitch(n.spelling)
                parts.append("<pitch><step>%s</step>%s<octave>%d</octave></pitch>"
                             % (letter, "<alter>%d</alter>" % alter if alter else "", octave))
            parts.append("<duration>%d</duration>" % (n.dur * DIVISIONS // TICKS_PER_QUARTER))
            if tied:
                parts.append('<tie type="stop"/>')
            if n.tie:
                parts.append('<tie type="start"/>')
            parts.append("<voice>1</voice><type>%s</type>%s" % (NOTE_TYPES[base], "<dot/>" * dots))
            if n.pitch is not None and (tied or n.tie):
                parts.append("<notations>%s%s</notations>" % ('<tied type="stop"/>' if tied else "",
                                                             '<tied type="start"/>' if n.tie else ""))
            if n.pitch is not None and not tied:
                syl = next(syllables)
                if syl is not None:
                    element, word_begun = lyric(syl, word_begun)
                    parts.append(element)
            parts.append("</note>")
            out.append("      " + "".join(parts))
            tied = n.pitch is not None and n.tie
            tick += n.dur
        if i == len(bars) - 1:
            out.append('      <barline location="right"><bar-style>light-heavy</bar-style></barline>')
        out.append("    </measure>")
    out += ["  </part>", "</score-partwise>"]
    return "\n".join(out) + "\n"


def lyric(syl, word_begun):
    """A syllable's lyric element, syllabic from whether its word began before it;
    and whether a word is open after it."""
    text = syllable_text(syl)
    word_end = text.endswith(" ")
    if word_begun:
        syllabic = "end" if word_end else "middle"
    else:
        syllabic = "single" if word_end else "begin"
    return ('<lyric number="1"><syllabic>%s</syllabic><text>%s</text></lyric>'
            % (syllabic, xml_text(text.strip())), not word_end)


def harmony(symbol, t, offset):
    (letter, alter), quality, bass = chord_parts(symbol)
    r_letter, r_alter, _ = t.pitch((letter, alter, 4))
    kind, text = CHORD_KIND[quality]
    parts = ["      <harmony>", "<root><root-step>%s</root-step>%s</root>"
             % (r_letter, "<root-alter>%d</root-alter>" % r_alter if r_alter else ""),
             '<kind text="%s">%s</kind>' % (text, kind)]
    if bass:
        b_letter, b_alter, _ = t.pitch((bass[0], bass[1], 4))
        parts.append("<bass><bass-step>%s</bass-step>%s</bass>"
                     % (b_letter, "<bass-alter>%d</bass-alter>" % b_alter if b_alter else ""))
    if offset:
        parts.append("<offset>%d</offset>" % (offset * DIVISIONS // TICKS_PER_QUARTER))
    parts.append("</harmony>")
    return "".join(parts)


# ---------------------------------------------------------------- the index

def verse_lines(verse):
    """The verse's text line by line as the source breaks it, each line the
    syllables it holds joined as the melody's lyric events join them."""
    lines = []
    for line in verse.lines:
        text = "".join(syllable_text(s) for s in songgen.lyric_syllables(line) if s is not None)
        lines.append(text.rstrip(" "))
    return lines


def digest(*parts):
    h = hashlib.sha256()
    for p in parts:
        h.update(p if isinstance(p, bytes) else p.encode("utf-8"))
    return h.hexdigest()[:16]


def picture_source(number):
    return os.path.join(ART_DIR, "%dBILD.svg" % number)


def song_entry(song, ly_text):
    with open(picture_source(song.number), "rb") as f:
        art = f.read()
    entry = {
        "number": song.number,
        "title": song.title,
        "metre": "%d/%d" % song.metre,
        "tempo": round(60e6 / song.tempo),
        "keys": {shift_name(s): Transposition(song.key, s).german_name() for s in KEY_SHIFTS},
        "verses": [verse_lines(v) for v in song.verses],
        "picture": "P%d.jpg" % song.number,
        "engraving": digest(ly_text),
        "art": digest(art, str(PICTURE_SCALE)),
    }
    joined = "".join(syllable_text(s) for s in sum((v.syllables for v in song.verses), []) if s is not None)
    if "".join(" ".join(v) + " " for v in entry["verses"]) != joined:
        raise SongError("%s: the verse lines do not join to the melody's lyrics" % song.path)
    return entry


def cover_entry():
    with open(os.path.join(ART_DIR, "TITELBILD.svg"), "rb") as f:
        return {"picture": "COVER.jpg", "art": digest(f.read(), str(COVER_SCALE))}


# ---------------------------------------------------------------- writing

def engrave(song, ly_text, workdir):
    """Runs LilyPond on one song's input; returns the seconds it took."""
    base = "S%d" % song.number
    path = os.path.join(workdir, base + ".ly")
    with open(path, "w", encoding="utf-8") as f:
        f.write(ly_text)
    started = time.monotonic()
    run = subprocess.run(["lilypond", "-dbackend=svg", "-dno-point-and-click", "-s", "-o", workdir, path],
                         capture_output=True, text=True)
    seconds = time.monotonic() - started
    if run.returncode != 0:
        raise SongError("%s: LilyPond failed:\n%s" % (song.path, run.stderr.strip()))
    for shift in KEY_SHIFTS:
        produced = os.path.join(workdir, "%s-%s.svg" % (base, shift_suffix(shift)))
        if not os.path.exists(produced):
            raise SongError("%s: LilyPond wrote no %s" % (song.path, os.path.basename(produced)))
        shutil.move(produced, os.path.join(OUT_DIR, engraving_name(song.number, shift)))
    return seconds


def render_picture(svg, scale, out):
    png = out + ".png"
    subprocess.run(["rsvg-convert", "-z", str(scale), "-b", "white", "-o", png, svg], check=True)
    subprocess.run(["convert", png, "-strip", "-quality", str(JPEG_QUALITY), "-sampling-factor", "4:2:0",
                    "-interlace", "none", out], check=True)
    os.remove(png)


def load_songs():
    songs = []
    for path in songgen.song_files():
        songs.append(songgen.read_song(path))
    return songs


def build_index(songs):
    entries, texts = [], {}
    for song in songs:
        texts[song.number] = lilypond_input(song, KEY_SHIFTS)
        entries.append(song_entry(song, texts[song.number]))
    index = {"songbook": SONGBOOK, "shifts": [min(KEY_SHIFTS), max(KEY_SHIFTS)],
             "width_mm": ENGRAVING_WIDTH_MM, "cover": cover_entry(), "songs": entries}
    return index, texts


def index_text(index):
    return json.dumps(index, ensure_ascii=False, indent=1) + "\n"


def expected_files(index):
    names = [index["cover"]["picture"]]
    for e in index["songs"]:
        names.append(e["picture"])
        for shift in KEY_SHIFTS:
            names += [engraving_name(e["number"], shift), musicxml_name(e["number"], shift)]
    return names


def old_index():
    try:
        with open(INDEX, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {"songs": [], "cover": {}}


def write_all(songs, jobs):
    os.makedirs(OUT_DIR, exist_ok=True)
    index, texts = build_index(songs)
    before = {e["number"]: e for e in old_index()["songs"]}
    todo = [s for s in songs
            if before.get(s.number, {}).get("engraving") != digest(texts[s.number])
            or not all(os.path.exists(os.path.join(OUT_DIR, engraving_name(s.number, k))) for k in KEY_SHIFTS)]
    started = time.monotonic()
    failed = False
    with tempfile.TemporaryDirectory() as workdir, concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        futures = {pool.submit(engrave, s, texts[s.number], workdir): s for s in todo}
        for future in concurrent.futures.as_completed(futures):
            try:
                print("engraved song %d in %d keys: %.1f s" % (futures[future].number, len(KEY_SHIFTS),
                                                                future.result()))
            except SongError as e:
                print("error: %s" % e, file=sys.stderr)
                failed = True
    if todo:
        print("engraving %d songs took %.1f s" % (len(todo), time.monotonic() - started))
    for song, entry in zip(songs, index["songs"]):
        out = os.path.join(OUT_DIR, entry["picture"])
        if before.get(song.number, {}).get("art") != entry["art"] or not os.path.exists(out):
            render_picture(picture_source(song.number), PICTURE_SCALE, out)
        for shift in KEY_SHIFTS:
            with open(os.path.join(OUT_DIR, musicxml_name(song.number, shift)), "w", encoding="utf-8") as f:
                f.write(musicxml(song, shift))
    cover = os.path.join(OUT_DIR, index["cover"]["picture"])
    if old_index().get("cover", {}).get("art") != index["cover"]["art"] or not os.path.exists(cover):
        render_picture(os.path.join(ART_DIR, "TITELBILD.svg"), COVER_SCALE, cover)
    if failed:
        return 1
    with open(INDEX, "w", encoding="utf-8") as f:
        f.write(index_text(index))
    keep = set(expected_files(index)) | {"sheets.json"}
    for name in os.listdir(OUT_DIR):
        if name not in keep:
            os.remove(os.path.join(OUT_DIR, name))
    total = sum(os.path.getsize(os.path.join(OUT_DIR, n)) for n in keep)
    print("resources/engraved: %d files, %d bytes" % (len(keep), total))
    return 0


def check_all(songs):
    index, _texts = build_index(songs)
    problems = []
    try:
        with open(INDEX, encoding="utf-8") as f:
            if f.read() != index_text(index):
                problems.append("resources/engraved/sheets.json is not what the sources give")
    except OSError:
        problems.append("resources/engraved/sheets.json is missing")
    for song in songs:
        for shift in KEY_SHIFTS:
            path = os.path.join(OUT_DIR, musicxml_name(song.number, shift))
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != musicxml(song, shift):
                        problems.append("%s is not what the sources give" % os.path.basename(path))
            except OSError:
                problems.append("%s is missing" % os.path.basename(path))
    for name in expected_files(index):
        if not os.path.exists(os.path.join(OUT_DIR, name)):
            problems.append("%s is missing" % name)
    for p in problems:
        print("error: %s; run tools/songgen/sheetgen.py" % p, file=sys.stderr)
    return 1 if problems else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="compare instead of writing")
    ap.add_argument("--ly", type=int, metavar="N", help="print the LilyPond input of song N")
    ap.add_argument("--musicxml", type=int, metavar="N", help="print the MusicXML of song N")
    ap.add_argument("--key", type=int, default=0, help="semitones up (negative: down), -7..7")
    ap.add_argument("--jobs", type=int, default=2, help="LilyPond runs at a time")
    args = ap.parse_args()
    try:
        songs = load_songs()
        if args.ly or args.musicxml:
            wanted = args.ly or args.musicxml
            song = next((s for s in songs if s.number == wanted), None)
            if song is None:
                print("error: no song %d" % wanted, file=sys.stderr)
                return 1
            sys.stdout.write(lilypond_input(song, [args.key]) if args.ly else musicxml(song, args.key))
            return 0
        if args.check:
            return check_all(songs)
        return write_all(songs, args.jobs)
    except SongError as e:
        print("error: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
