"""The line as the prompt sees it: whole writes to the pseudo-terminal, statement output with
CR LF, and received bytes cut into lines and interrupts."""

import io
import os
import re
import select
import threading
import time

MAX_LINE = 16384             # bytes kept of one input line; the rest is dropped and reported
WRITE_STALL_S = 2.0          # a client that reads nothing for this long loses the output

INTERRUPT_BYTE = 3
CR = 13
LF = 10


class Line:
    """The pty master seen from the prompt: whole writes under one lock, so background output
    never tears a line the prompt is printing. Output with no client on the line is dropped, as
    a serial adapter drops what arrives while its port is closed."""

    def __init__(self, fd, log):
        self._fd = fd
        self._log = log
        self._lock = threading.Lock()
        self._closed = False
        self.present = False

    def write(self, data):
        with self._lock:
            if self._closed or not self.present or not data:
                return
            view = memoryview(bytes(data))
            deadline = time.monotonic() + WRITE_STALL_S
            while view:
                try:
                    view = view[os.write(self._fd, view):]
                except BlockingIOError:
                    remaining = deadline - time.monotonic()
                    if remaining <= 0:
                        self._log.record(event="overflow", dropped=len(view))
                        return
                    select.select([], [self._fd], [], min(remaining, 0.1))
                except OSError:
                    return  # the client went away; the reader notices

    def close(self):
        with self._lock:
            if not self._closed:
                self._closed = True
                os.close(self._fd)


class LineOut(io.TextIOBase):
    """sys.stdout for statements: whole lines with CR LF, the rest held until flush()."""

    def __init__(self, line):
        super().__init__()
        self._line = line
        self._pending = ""
        self._lock = threading.RLock()

    @property
    def encoding(self):
        return "utf-8"

    def writable(self):
        return True

    def _send(self, text):
        text = re.sub(r"(?<!\r)\n", "\r\n", text)
        self._line.write(text.encode("utf-8", "backslashreplace"))

    def write(self, text):
        if not isinstance(text, str):
            raise TypeError(f"write() argument must be str, not {type(text).__name__}")
        with self._lock:
            self._pending += text
            head, newline, tail = self._pending.rpartition("\n")
            if newline:
                self._pending = tail
                self._send(head + newline)
        return len(text)

    def flush(self):
        with self._lock:
            if self._pending:
                text, self._pending = self._pending, ""
                self._send(text)


class LineAssembler:
    """Cuts received bytes into lines (CR LF, CR or LF) and interrupts (byte 3)."""

    def __init__(self, limit=MAX_LINE):
        self._limit = limit
        self._text = bytearray()   # what is run: the part after the last interrupt
        self._raw = bytearray()    # what is logged: the whole line as received
        self._overlong = False
        self._after_cr = False

    def feed(self, data):
        events = []
        for byte in data:
            if self._after_cr and byte == LF:
                self._after_cr = False
                continue
            self._after_cr = False
            if byte == CR or byte == LF:
                self._after_cr = byte == CR
                events.append(("line", bytes(self._raw), bytes(self._text), self._overlong))
                self._text.clear()
                self._raw.clear()
                self._overlong = False
                continue
            if len(self._raw) < self._limit:
                self._raw.append(byte)
            if byte == INTERRUPT_BYTE:
                self._text.clear()
                self._overlong = False
                events.append(("interrupt",))
            elif len(self._text) < self._limit:
                self._text.append(byte)
            else:
                self._overlong = True
        return events
