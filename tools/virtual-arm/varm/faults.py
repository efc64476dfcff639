"""Misbehaviour on request, so tests can show what the program does when the arm misbehaves."""

import random
import re

DROP_BYTES_DEFAULT = 2  # the write of an upload that loses a byte, unless told
FLIP_BYTE_DEFAULT = 2   # the write of an upload that has a byte changed, unless told
EXTRA_BYTE_DEFAULT = 2  # the write of an upload that gains a byte, unless told
FAIL_WRITES_DEFAULT = 1  # the first write that fails, unless told
SILENT_OPEN_DEFAULT = 1  # the open() that never answers, unless told
REFUSE_REMOVE_DEFAULT = 1  # the first os.remove() that is refused, unless told
SLOW_CRC_DEFAULT_US = 2000  # binascii.crc32 takes this long per byte, unless told: 2 s a kilobyte
SLOW_FILES_DEFAULT_MS = 300  # a listing, removal or rename takes this long, unless told
LATE_FILES_DEFAULT_MS = 3000  # a removal or rename is answered this late, unless told
HUNG_FILES_DEFAULT_MS = 3000  # a removal or rename hangs this long before it acts, unless told
SLOW_MOVES_DEFAULT_MS = 2000  # arm.set_position waits this long before the arm goes, unless told
MISS_READ_DEFAULT = 3   # every third arm.read_position() prints nothing, unless told
QUIET_FROM_DEFAULT = 1  # silent and garbage start with this statement, unless told


class Fault:
    NONE, SILENT, GARBAGE, TRACEBACK_ON_WRITE, VANISH_AFTER, DROP_BYTES, FLIP_BYTE = (
        "", "silent", "garbage", "traceback-on-write", "vanish-after", "drop-bytes", "flip-byte")
    EXTRA_BYTE, SILENT_OPEN, REFUSE_REMOVE, SLOW_CRC, SLOW_FILES, MISS_READ = (
        "extra-byte", "silent-open", "refuse-remove", "slow-crc", "slow-files", "miss-read")
    LATE_FILES, HUNG_FILES, SLOW_MOVES = "late-files", "hung-files", "slow-moves"
    # The modes that take a number, with its default where it may be left out.
    _DEFAULT_COUNT = {SILENT: QUIET_FROM_DEFAULT, GARBAGE: QUIET_FROM_DEFAULT,
                      TRACEBACK_ON_WRITE: FAIL_WRITES_DEFAULT, DROP_BYTES: DROP_BYTES_DEFAULT,
                      FLIP_BYTE: FLIP_BYTE_DEFAULT, EXTRA_BYTE: EXTRA_BYTE_DEFAULT,
                      SILENT_OPEN: SILENT_OPEN_DEFAULT, REFUSE_REMOVE: REFUSE_REMOVE_DEFAULT,
                      SLOW_CRC: SLOW_CRC_DEFAULT_US, SLOW_FILES: SLOW_FILES_DEFAULT_MS,
                      LATE_FILES: LATE_FILES_DEFAULT_MS, HUNG_FILES: HUNG_FILES_DEFAULT_MS,
                      SLOW_MOVES: SLOW_MOVES_DEFAULT_MS,
                      MISS_READ: MISS_READ_DEFAULT}
    _COUNTED = (VANISH_AFTER, *_DEFAULT_COUNT)
    USAGE = ("silent [N], garbage [N], traceback-on-write [N], vanish-after N, drop-bytes [N], "
             "flip-byte [N], extra-byte [N], silent-open [N], refuse-remove [N], "
             "slow-crc [MICROSECONDS], slow-files [MILLISECONDS], late-files [MILLISECONDS], "
             "hung-files [MILLISECONDS], slow-moves [MILLISECONDS], miss-read [N]")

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
        optional = "|".join(re.escape(mode) for mode in cls._DEFAULT_COUNT)
        match = re.fullmatch(rf"({optional})(?:[ =:]?\s*([1-9]\d*))?", text)
        if match:
            mode = match.group(1)
            return cls(mode, int(match.group(2) or cls._DEFAULT_COUNT[mode]))
        raise ValueError(f"unknown fault {text!r}: use {cls.USAGE}")

    def quiet_for(self, statement):
        """True when silent or garbage holds for the statement with this number (from 1)."""
        return self.mode in (self.SILENT, self.GARBAGE) and statement >= self.count

    def count_for(self, mode):
        """The fault's number when it is this mode, else 0 (the fault is off)."""
        return self.count if self.mode == mode else 0

    def __str__(self):
        return f"{self.mode} {self.count}" if self.mode in self._COUNTED else self.mode


def garbage_reply():
    """Bytes that are not UTF-8 (0xFF never is) and hold no ASCII at all, so no True/False."""
    return bytes([0xFF]) + bytes(random.randint(0x80, 0xFF) for _ in range(random.randint(7, 63)))
