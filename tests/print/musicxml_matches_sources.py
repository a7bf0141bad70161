#!/usr/bin/env python3
"""Reads back the MusicXML tirilo-tool exports and checks every note of the
first verse against the song sources: pitch (as sounding, transposed), written
duration, ties, rests and the syllable under it; for every song in its own key
and 2 semitones up.

    musicxml_matches_sources.py TIRILO_TOOL
"""

import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "songgen"))
import songgen  # noqa: E402

STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
SHIFTS = (0, 2)


def read_notes(path):
    """(key number or None, ticks, tie start, syllable text or None, syllabic) per note."""
    root = ET.parse(path).getroot()
    assert root.tag == "score-partwise", root.tag
    divisions = None
    notes = []
    for measure in root.iter("measure"):
        for el in measure:
            if el.tag == "attributes" and el.find("divisions") is not None:
                divisions = int(el.find("divisions").text)
            if el.tag != "note":
                continue
            pitch = el.find("pitch")
            key = None
            if pitch is not None:
                alter = pitch.find("alter")
                key = (12 * (int(pitch.find("octave").text) + 1) + STEPS[pitch.find("step").text]
                       + (int(alter.text) if alter is not None else 0))
            ticks = int(el.find("duration").text) * songgen.TICKS_PER_QUARTER // divisions
            tie = any(t.get("type") == "start" for t in el.findall("tie"))
            lyric = el.find("lyric")
            text = syllabic = None
            if lyric is not None:
                text, syllabic = lyric.find("text").text, lyric.find("syllabic").text
            notes.append((key, ticks, tie, text, syllabic))
    return notes


def expected_notes(song, shift):
    verse = song.verses[0]
    bars, _pickup = song.bars[verse.tune]
    syllables = iter(verse.syllables)
    out = []
    tied = False
    for bar in bars:
        for n in bar.notes:
            text = None
            if n.pitch is not None and not tied:
                syl = next(syllables)
                if syl is not None:
                    text = syl.decode("cp1252")
            out.append((None if n.pitch is None else n.pitch + shift, n.dur, n.tie, text))
            tied = n.pitch is not None and n.tie
    return out


def check(tool, song, shift, workdir):
    path = os.path.join(workdir, "%d_%d.musicxml" % (song.number, shift))
    run = subprocess.run([tool, "export", "--song", str(song.number), "--musicxml", "--key", str(shift),
                          "-o", path], capture_output=True, text=True)
    if run.returncode != 0:
        return ["export failed: %s" % run.stderr.strip()]
    got = read_notes(path)
    want = expected_notes(song, shift)
    problems = []
    if len(got) != len(want):
        problems.append("%d notes, the source has %d" % (len(got), len(want)))
    word = ""
    for i, ((key, ticks, tie, text, syllabic), (w_key, w_ticks, w_tie, w_text)) in enumerate(zip(got, want)):
        where = "note %d" % (i + 1)
        if key != w_key:
            problems.append("%s: key %s, the source %s" % (where, key, w_key))
        if ticks != w_ticks:
            problems.append("%s: %d ticks, the source %d" % (where, ticks, w_ticks))
        if tie != w_tie:
            problems.append("%s: tie %s, the source %s" % (where, tie, w_tie))
        if (text is None) != (w_text is None):
            problems.append("%s: syllable %r, the source %r" % (where, text, w_text))
        elif text is not None:
            # the syllable as written, and where it stands in its word
            if text != w_text.strip():
                problems.append("%s: syllable %r, the source %r" % (where, text, w_text))
            ends = w_text.endswith(" ")
            want_syllabic = ("end" if ends else "middle") if word else ("single" if ends else "begin")
            if syllabic != want_syllabic:
                problems.append("%s: syllabic %s, the source's word gives %s" % (where, syllabic, want_syllabic))
            word = "" if ends else word + text
    return problems


def main():
    tool = sys.argv[1]
    failed = 0
    with tempfile.TemporaryDirectory() as workdir:
        for path in songgen.song_files():
            song = songgen.read_song(path)
            for shift in SHIFTS:
                problems = check(tool, song, shift, workdir)
                for p in problems[:10]:
                    print("song %d, %+d: %s" % (song.number, shift, p))
                failed += bool(problems)
    print("MusicXML of %d song and key pairs differs from the sources" % failed if failed
          else "MusicXML matches the sources")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
