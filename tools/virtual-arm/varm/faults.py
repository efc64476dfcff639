"""Misbehaviour on request, so tests can show what the program does when the arm misbehaves."""

import random
import re

DROP_BYTES_DEFAULT = 2  # the write of an upload that loses a byte, unless told
FLIP_BYTE_DEFAULT = 2   # the write of an upload that has a byte changed, unless told
FAIL_WRITES_DEFAULT = 1  # the first write that fails, unless told


class Fault:
    NONE, SILENT, GARBAGE, TRACEBACK_ON_WRITE, VANISH_AFTER, DROP_BYTES, FLIP_BYTE = (
        "", "silent", "garbage", "traceback-on-write", "vanish-after", "drop-bytes", "flip-byte")
    _COUNTED = (TRACEBACK_ON_WRITE, VANISH_AFTER, DROP_BYTES, FLIP_BYTE)
    _DEFAULT_COUNT = {TRACEBACK_ON_WRITE: FAIL_WRITES_DEFAULT, DROP_BYTES: DROP_BYTES_DEFAULT,
                      FLIP_BYTE: FLIP_BYTE_DEFAULT}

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
        match = re.fullmatch(r"(traceback-on-write|drop-bytes|flip-byte)(?:[ =:]?\s*([1-9]\d*))?",
                             text)
        if match:
            mode = match.group(1)
            return cls(mode, int(match.group(2) or cls._DEFAULT_COUNT[mode]))
        if text in (cls.SILENT, cls.GARBAGE):
            return cls(text)
        raise ValueError(f"unknown fault {text!r}: use silent, garbage, traceback-on-write [N], "
                         "vanish-after N, drop-bytes [N] or flip-byte [N]")

    def __str__(self):
        return f"{self.mode} {self.count}" if self.mode in self._COUNTED else self.mode


def garbage_reply():
    """Bytes that are not UTF-8 (0xFF never is) and hold no ASCII at all, so no True/False."""
    return bytes([0xFF]) + bytes(random.randint(0x80, 0xFF) for _ in range(random.randint(7, 63)))
