#!/usr/bin/env python3
"""Checks the PDF song sheets and the songbook tirilo-tool writes, with
poppler's pdfinfo, pdffonts and pdftotext:

- the sheets of songs 1, 6 (twelve verses) and 19 (pickup, 3/4) take one or
  two pages, every font is embedded, the key is named, and the text holds
  every verse exactly as the melody's lyric events have it (the first verse's
  syllables under the notes in order, the other verses whole);
- the songbook has a contents page listing every song in order with the page
  its sheet starts on, each sheet takes one or two pages, and every verse of
  every song is on its sheet.

    sheets_check.py TIRILO_TOOL SOURCE_DIR [OUT_DIR]

Exits 77 (skipped) where poppler-utils is missing.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SHEET_SONGS = {1: "C-Dur", 6: "F-Dur", 19: "F-Dur"}
SHIFTED = (1, 2, "D-Dur")  # song 1 two semitones up is in D major


def run(*args):
    return subprocess.run(list(args), capture_output=True, text=True, check=True).stdout


def lyric_verses(tool, melody):
    """Each verse's syllables as the melody's lyric events hold them (verse marker: a carriage return)."""
    events = json.loads(run(tool, "events", melody))
    verses, current = [], []
    for track in events["Tracks"]:
        for e in track:
            if e["Status"] == 255 and e["Data1"] == 5:
                if e["Text"] == "\r":
                    verses.append(current)
                    current = []
                else:
                    current.append(e["Text"])
    return verses


def squash(text):
    return re.sub(r"\s+", " ", text).strip()


def text_of(pdf, first=None, last=None, layout=False):
    """The text; with `layout` line by line as on the page (lyrics of a system
    on one line, contents entries with their page numbers), else block by
    block (a column's verse as one block)."""
    args = ["pdftotext", "-enc", "UTF-8"] + (["-layout"] if layout else [])
    if first:
        args += ["-f", str(first), "-l", str(last or first)]
    return run(*(args + [pdf, "-"]))


def pages_of(pdf):
    return int(re.search(r"^Pages:\s+(\d+)", run("pdfinfo", pdf), re.M).group(1))


def verse_problems(text, lines, verses, number):
    """`text` block by block, `lines` line by line."""
    problems = []
    flat = re.sub(r"\s+", "", lines)
    # the first verse: its syllables under the notes, in order
    at = 0
    for syl in verses[0]:
        s = syl.strip()
        found = flat.find(s, at)
        if found < 0:
            problems.append("song %d: syllable %r of verse 1 missing or out of order" % (number, s))
            break
        at = found + len(s)
    # the other verses: whole, as text
    body = squash(text)
    for i, verse in enumerate(verses[1:], 2):
        joined = squash("".join(verse))
        if joined not in body:
            problems.append("song %d: verse %d is not in the text as sung: %r" % (number, i, joined))
    return problems


def fonts_problems(pdf):
    lines = run("pdffonts", pdf).splitlines()[2:]
    if not lines:
        return ["%s has no fonts" % pdf]
    return ["%s: font not embedded: %s" % (os.path.basename(pdf), l) for l in lines if l.split()[-5] != "yes"]


def main():
    tool, source = sys.argv[1], sys.argv[2]
    for program in ("pdfinfo", "pdffonts", "pdftotext"):
        if not shutil.which(program):
            print("skipped: %s (poppler-utils) is missing" % program)
            return 77
    out = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp()
    os.makedirs(out, exist_ok=True)
    problems = []
    verses = {}

    def melody_verses(number):
        if number not in verses:
            verses[number] = lyric_verses(tool, os.path.join(source, "resources", "compiled", "%dSOUND" % number))
        return verses[number]

    for number, key in SHEET_SONGS.items():
        pdf = os.path.join(out, "song%d.pdf" % number)
        run(tool, "sheet", "--song", str(number), "-o", pdf)
        pages = pages_of(pdf)
        if not 1 <= pages <= 2:
            problems.append("song %d: %d pages" % (number, pages))
        problems += fonts_problems(pdf)
        text = text_of(pdf)
        if "in %s" % key not in text:
            problems.append("song %d: key %s not named" % (number, key))
        for needed in ("Melodie: traditionell", "Tirilo"):
            if needed not in text:
                problems.append("song %d: no %r" % (number, needed))
        problems += verse_problems(text, text_of(pdf, layout=True), melody_verses(number), number)

    number, shift, key = SHIFTED
    pdf = os.path.join(out, "song%d%+d.pdf" % (number, shift))
    run(tool, "sheet", "--song", str(number), "--key", str(shift), "-o", pdf)
    if "in %s" % key not in text_of(pdf):
        problems.append("song %d %+d: key %s not named" % (number, shift, key))

    book = os.path.join(out, "songbook.pdf")
    run(tool, "sheet", "--all", "-o", book)
    problems += fonts_problems(book)
    total = pages_of(book)
    contents = [squash(l) for l in text_of(book, 2, layout=True).splitlines() if squash(l)]
    entries = [m.groups() for m in (re.match(r"^(.*\S) (\d+)$", l) for l in contents) if m]
    titles = [run("sed", "-n", "s/^title: *//p",
                  os.path.join(source, "resources", "songs", f)).strip()
              for f in sorted(os.listdir(os.path.join(source, "resources", "songs"))) if f.endswith(".txt")]
    numbers = [int(f[:2]) for f in sorted(os.listdir(os.path.join(source, "resources", "songs")))
               if f.endswith(".txt")]
    if [t for t, _ in entries] != titles:
        problems.append("contents titles %s, the songs %s" % ([t for t, _ in entries], titles))
    starts = [int(p) for _, p in entries] + [total + 1]
    for i, (title, page) in enumerate(entries):
        length = starts[i + 1] - starts[i]
        if not 1 <= length <= 2:
            problems.append("%s: %d pages" % (title, length))
            continue
        first_line = squash(text_of(book, starts[i]).splitlines()[0])
        if first_line != title:
            problems.append("page %s begins with %r, not %r" % (page, first_line, title))
        if i < len(numbers):
            pages = (starts[i], starts[i + 1] - 1)
            problems += verse_problems(text_of(book, *pages), text_of(book, *pages, layout=True),
                                       melody_verses(numbers[i]), numbers[i])
    if len(entries) != 18:
        problems.append("%d songs in the contents, not 18" % len(entries))

    for p in problems:
        print(p)
    print("%d problems" % len(problems) if problems else
          "sheets and songbook (%d pages) are fine" % total)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
