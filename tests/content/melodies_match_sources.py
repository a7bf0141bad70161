#!/usr/bin/env python3
"""Every written melody sings its source's first verse: the melody track (the one
with the lyrics) holds the tune's notes from the first syllable to the verse
marker, at the source's pitches (relative to the first note), onsets and note
values, with the pickup before a bar line, and the lyric events name the
source's syllables on their notes (none on a note that holds a syllable on).

The source is read by the generator's own reader (it defines the format); the
melody file is read by the small Standard MIDI File reader below, independent of
the generator's writer.
"""

import os
import re
import sys
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "songgen"))
import songgen  # noqa: E402


def read_quantity(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, pos


def read_tracks(path):
    """Per track chunk: note-ons as (tick, key, length in ticks) and lyrics as (tick, bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"MThd":
        raise ValueError("%s is not a Standard MIDI File" % path)
    pos = 8 + int.from_bytes(data[4:8], "big")
    tracks = []
    while pos + 8 <= len(data):
        length = int.from_bytes(data[pos + 4:pos + 8], "big")
        body, pos = data[pos + 8:pos + 8 + length], pos + 8 + length
        notes, lyrics, sounding = [], [], {}
        p, tick, status = 0, 0, 0
        while p < len(body):
            delta, p = read_quantity(body, p)
            tick += delta
            if body[p] >= 0x80:
                status = body[p]
                p += 1
            if status == 0xFF:
                kind = body[p]
                size, p = read_quantity(body, p + 1)
                if kind == 0x05:
                    lyrics.append((tick, body[p:p + size]))
                p += size
            elif status in (0xF0, 0xF7):
                size, p = read_quantity(body, p)
                p += size
            elif 0xC0 <= status < 0xE0:
                p += 1
            else:
                key, velocity = body[p], body[p + 1]
                p += 2
                if status & 0xF0 == 0x90 and velocity > 0:
                    sounding[key] = len(notes)
                    notes.append([tick, key, None])
                elif status & 0xF0 in (0x80, 0x90) and key in sounding:
                    note = notes[sounding.pop(key)]
                    note[2] = tick - note[0]
        tracks.append((notes, lyrics))
    return tracks


def expected_first_verse(song):
    """The first verse as (onset from its first note, key, note value, syllable or None)
    per sung note, and the pickup in ticks."""
    verse = song.verses[0]
    bars, pickup = song.bars[verse.tune]
    notes, tick, tied = [], 0, False
    for bar in bars:
        for n in bar.notes:
            if n.pitch is not None:
                if tied:
                    notes[-1][2] += n.dur
                else:
                    notes.append([tick, n.pitch, n.dur])
            tied = n.tie
            tick += n.dur
    return [(t, k, d, s) for (t, k, d), s in zip(notes, verse.syllables)], pickup


def first_verse_problems(song, tracks):
    """What the written melody sings differently from its source's first verse."""
    with_lyrics = [t for t in tracks if t[1]]
    if len(with_lyrics) != 1:
        return ["%d tracks with lyrics" % len(with_lyrics)]
    notes, lyrics = with_lyrics[0]
    expected, pickup = expected_first_verse(song)
    marker = next((tick for tick, text in lyrics if text == b"\r"), None)
    if marker is None:
        return ["no verse marker"]
    start = lyrics[0][0]
    sung = [n for n in notes if start <= n[0] <= marker]
    problems = []
    if len(sung) != len(expected):
        problems.append("%d notes in the first verse, the source has %d" % (len(sung), len(expected)))
    if (start + pickup) % song.bar_len:
        problems.append("the first syllable at tick %d is not %d ticks before a bar line" % (start, pickup))
    words = {tick: text for tick, text in lyrics if text != b"\r"}
    first_key = sung[0][1] if sung else 0
    for i, ((tick, key, length), (onset, pitch, value, syllable)) in enumerate(zip(sung, expected)):
        where = "note %d" % (i + 1)
        if tick - start != onset:
            problems.append("%s starts at %d, the source at %d" % (where, tick - start, onset))
        if key - first_key != pitch - expected[0][1]:
            problems.append("%s is %+d from the first, the source %+d"
                            % (where, key - first_key, pitch - expected[0][1]))
        # sounding a little shorter than its value keeps repeated notes apart
        if length is None or not value * 3 // 4 <= length <= value:
            problems.append("%s sounds %s ticks for a note of %d" % (where, length, value))
        if words.get(tick) != syllable:
            problems.append("%s carries %r, the source %r" % (where, words.get(tick), syllable))
    last = max(t for t, _k, _d, s in expected if s is not None)
    if marker != start + last:
        problems.append("verse marker at %d, the verse's last syllable at %d" % (marker - start, last))
    return problems


class MelodiesMatchSources(unittest.TestCase):
    def test_every_melody_sings_its_first_verse(self):
        for path in songgen.song_files():
            song = songgen.read_song(path)
            with self.subTest(song=song.number):
                tracks = read_tracks(songgen.output_path(song))
                self.assertEqual(first_verse_problems(song, tracks), [])

    def test_a_changed_note_or_syllable_is_found(self):
        song = songgen.read_song(os.path.join(songgen.SONG_DIR, "01-alle-meine-entchen.txt"))

        def higher(notes, lyrics, third):
            third[1] += 1

        def shorter(notes, lyrics, third):
            third[2] //= 2

        def other_syllable(notes, lyrics, third):
            lyrics[2] = (lyrics[2][0], b"dei")

        def missing(notes, lyrics, third):
            notes.remove(third)

        for change in (higher, shorter, other_syllable, missing):
            with self.subTest(change=change.__name__):
                tracks = read_tracks(songgen.output_path(song))
                notes, lyrics = next(t for t in tracks if t[1])
                change(notes, lyrics, [n for n in notes if n[0] >= lyrics[0][0]][2])
                self.assertNotEqual(first_verse_problems(song, tracks), [])


def letters(text):
    return re.sub(r"[^a-zäöüß]", "", text.lower())


def sung_words(path):
    """The first verse as the melody sings it: its syllables joined (a word ends with a space)."""
    syllables = [s for s in read_song_lyrics(path) if s]
    return b"".join(syllables).decode("cp1252")


def read_song_lyrics(path):
    song = songgen.read_song(path)
    return song.verses[0].syllables


class TitlesAreSung(unittest.TestCase):
    """The contents page's title is what the child hears: every song's first verse
    sings its title's words (punctuation and hyphens aside), and a name that the
    title writes with hyphens is sung as one word, since a syllable cannot hold a
    hyphen."""

    def test_every_song_sings_its_title(self):
        for path in songgen.song_files():
            with self.subTest(path=os.path.basename(path)):
                title = songgen.read_song(path).title
                self.assertIn(letters(title), letters(sung_words(path)))

    def test_names_stay_one_word(self):
        for number, word in ((8, "Bibabutzemann"), (17, "Kindchen")):
            path = [p for p in songgen.song_files() if songgen.read_song(p).number == number][0]
            with self.subTest(song=number):
                self.assertIn(word, re.findall(r"\w+", sung_words(path)))


if __name__ == "__main__":
    unittest.main()
