#!/usr/bin/env python3
"""Writes the keypad tones resources/dtmf_<key>.wav: the two frequencies of
each key's DTMF pair for 150 ms, 16 kHz mono 16-bit PCM, with 5 ms fades.
The files are kept in the repository; run this only to change them."""
import math
import pathlib
import struct
import wave

ROWS = {"1": 697, "2": 697, "3": 697, "4": 770, "5": 770, "6": 770,
        "7": 852, "8": 852, "9": 852, "*": 941, "0": 941, "#": 941}
COLUMNS = {"1": 1209, "4": 1209, "7": 1209, "*": 1209, "2": 1336, "5": 1336, "8": 1336, "0": 1336,
           "3": 1477, "6": 1477, "9": 1477, "#": 1477}
RATE = 16000
SAMPLES = RATE * 150 // 1000
FADE = RATE * 5 // 1000

folder = pathlib.Path(__file__).resolve().parents[2] / "resources"
for key in ROWS:
    frames = bytearray()
    for n in range(SAMPLES):
        envelope = min(1.0, n / FADE, (SAMPLES - 1 - n) / FADE)
        value = 0.35 * (math.sin(2 * math.pi * ROWS[key] * n / RATE) + math.sin(2 * math.pi * COLUMNS[key] * n / RATE))
        frames += struct.pack("<h", int(value * envelope * 32767 * 0.9))
    with wave.open(str(folder / f"dtmf_{key}.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))
print(f"12 keypad tones written to {folder}")
