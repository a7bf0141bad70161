#!/usr/bin/env python3
"""Writes a small Standard MIDI File with lyric meta events: format 1, a
conductor track with a tempo change and a system-exclusive event, and a
voice whose syllables stand before their notes. Two verses of one line.

Usage: scripts/testsong.py OUT.mid [TITLE]
"""
import struct
import sys


def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def track(events):
    data = b"".join(varlen(delta) + body for delta, body in events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def meta(kind, payload):
    return b"\xff" + bytes([kind]) + varlen(len(payload)) + payload


out = sys.argv[1]
title = sys.argv[2] if len(sys.argv) > 2 else "Kleine Schnecke"
quarter = 192
conductor = [
    (0, meta(0x03, title.encode("utf-8"))),
    (0, meta(0x58, bytes([4, 2, 24, 8]))),
    (0, meta(0x51, (500000).to_bytes(3, "big"))),
    (0, b"\xf0\x05\x7e\x7f\x09\x01\xf7"),  # General MIDI on
    (quarter * 16, meta(0x51, (545454).to_bytes(3, "big"))),  # a little slower in the second verse
]
verse = [("Schne", 67), ("cke, ", 64), ("Schne", 67), ("cke, ", 64), ("komm ", 65), ("her", 67), ("aus ", 69)]
voice = [(0, b"\xc0\x00")]
gap = 0
for number in range(2):
    for i, (syllable, note) in enumerate(verse):
        text = syllable
        if i == len(verse) - 1:
            text += "\n"  # the verse ends: a paragraph
        voice.append((gap, meta(0x05, text.encode("utf-8"))))
        voice.append((0, bytes([0x90, note, 90])))
        voice.append((quarter, bytes([0x80, note, 0])))
        gap = 0
    gap = quarter * 9  # more than 2 s of music after each verse (a held rest)
voice.append((gap, bytes([0x90, 60, 1])))
voice.append((quarter, bytes([0x80, 60, 0])))
with open(out, "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 1, 2, quarter) + track(conductor) + track(voice))
