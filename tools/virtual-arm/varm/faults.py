"""Misbehaviour on request, so tests can show what the program does when the arm misbehaves."""

import random
import re

DROP_BYTES_DEFAULT = 2  # the write of an upload that loses a byte, unless told


class Fault:
    NONE, SILENT, GARBAGE, TRACEBACK_ON_WRITE, VANISH_AFTER, DROP_BYTES = (
        "", "silent", "garbage", "traceback-on-write", "vanish-after", "drop-bytes")
    _COUNTED = (VANISH_AFTER, DROP_BYTES)

    def __init__(self, mode="", count=0):
        self.mode = mode
        self.count = count

    @classmethod
    def parse(cls, words):
        if not words:
            return cls()
        text = " ".join(words).strip()
        match = re.fullmatch(r"vanish-after[ =:]?\s*(\d+)", text)
        if match:
            return cls(cls.VANISH_AFTER, int(match.group(1)))
        match = re.fullmatch(r"drop-bytes(?:[ =:]?\s*([1-9]\d*))?", text)
        if match:
            return cls(cls.DROP_BYTES, int(match.group(1) or DROP_BYTES_DEFAULT))
        if text in (cls.SILENT, cls.GARBAGE, cls.TRACEBACK_ON_WRITE):
            return cls(text)
        raise ValueError(f"unknown fault {text!r}: use silent, garbage, traceback-on-write, "
                         "vanish-after N or drop-bytes [N]")

    def __str__(self):
        return f"{self.mode} {self.count}" if self.mode in self._COUNTED else self.mode


def garbage_reply():
    """Bytes that are not UTF-8 (0xFF never is) and hold no ASCII at all, so no True/False."""
    return bytes([0xFF]) + bytes(random.randint(0x80, 0xFF) for _ in range(random.randint(7, 63)))
