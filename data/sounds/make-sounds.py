#!/usr/bin/env python3
"""Writes the event waves of this folder: short sine tunes, 22050 Hz mono 16-bit.

Run it again after changing a tune; the .wav files are committed.
"""
import math
import struct
import wave

RATE = 22050

# name: list of (frequency in Hz, milliseconds); frequency 0 is a pause
TUNES = {
    "message": [(880, 90), (0, 30), (1175, 120)],
    "online": [(523, 70), (659, 70), (784, 110)],
    "offline": [(784, 70), (659, 70), (523, 110)],
    "url": [(988, 60), (0, 25), (988, 60)],
    "alert": [(440, 150), (0, 40), (440, 150)],
}


def samples(tune):
    for frequency, ms in tune:
        count = RATE * ms // 1000
        for i in range(count):
            if frequency == 0:
                yield 0
                continue
            # short fades keep the edges from clicking
            edge = min(i, count - 1 - i, RATE // 200) / (RATE // 200)
            yield int(0.4 * 32767 * edge * math.sin(2 * math.pi * frequency * i / RATE))


def main():
    for name, tune in TUNES.items():
        with wave.open(f"{name}.wav", "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(b"".join(struct.pack("<h", s) for s in samples(tune)))


if __name__ == "__main__":
    main()
