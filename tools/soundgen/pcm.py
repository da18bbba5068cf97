# SPDX-License-Identifier: GPL-3.0-or-later
"""16-bit sound files and their levels, for the generator and the checker alike."""

import math
import os
import subprocess
import tempfile
import wave

import numpy as np

FULL_SCALE = 32768.0
# The part of a sound that counts for its loudness: from its first sample to its last that
# reach this far below its peak (40 dB), so silence before and after does not lower it.
ACTIVE_BELOW_PEAK = 0.01


def quantise(signal):
    """Samples in -1..1 as 16-bit integers, rounded to the nearest."""
    return np.clip(np.rint(signal * FULL_SCALE), -32768, 32767).astype("<i2")


def write_wav(path, signal, rate):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(quantise(signal).tobytes())


def read_wav(path):
    """(samples as floats in -1..1, one row a channel), rate, bits, channels) of a PCM WAV.

    Raises wave.Error for what is not PCM WAV."""
    with wave.open(path, "rb") as source:
        channels, width, rate = source.getnchannels(), source.getsampwidth(), source.getframerate()
        frames = source.readframes(source.getnframes())
    if width != 2:
        return np.zeros((channels, 0)), rate, 8 * width, channels
    samples = np.frombuffer(frames, dtype="<i2").astype(np.float64) / FULL_SCALE
    return samples.reshape(-1, channels).T, rate, 16, channels


def encode_ogg(path, signal, rate, quality):
    """signal as a mono Ogg Vorbis file, the same bytes every time (a fixed stream serial)."""
    subprocess.run(["oggenc", "--quiet", "--serial", "1", "--quality", str(quality),
                    "--raw", "--raw-bits=16", "--raw-chan=1", "--raw-rate=%d" % rate,
                    "--raw-endianness", "0", "--output", path, "-"],
                   input=quantise(signal).tobytes(), check=True)


def decode_ogg(path):
    """What read_wav gives of an Ogg Vorbis file, decoded by oggdec to 16 bits."""
    with tempfile.TemporaryDirectory() as folder:
        wav = os.path.join(folder, "decoded.wav")
        subprocess.run(["oggdec", "--quiet", "--bits", "16", "--output", wav, path],
                       check=True, stderr=subprocess.PIPE)
        return read_wav(wav)


def dbfs(level):
    """A level of full scale 1 in decibels (dBFS)."""
    return 20.0 * math.log10(max(level, 1e-12))


def amplitude(db):
    """The level, of full scale 1, of so many dBFS."""
    return 10.0 ** (db / 20.0)


def peak(samples):
    return float(np.max(np.abs(samples))) if samples.size else 0.0


def active_rms(samples):
    """The RMS of a sound (one row a channel) over its active part (ACTIVE_BELOW_PEAK)."""
    loudest = np.max(np.abs(samples), axis=0)
    loud = np.nonzero(loudest >= ACTIVE_BELOW_PEAK * peak(samples))[0]
    if not len(loud):
        return 0.0
    part = samples[:, loud[0]:loud[-1] + 1]
    return math.sqrt(float(np.mean(part * part)))
