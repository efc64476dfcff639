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
ECHO_PROMPT_S = 0.01         # an echo written this soon after its bytes came was not held up
CHAIN_S = 0.002              # output this soon after the last went out follows it at once

INTERRUPT_BYTE = 3
CR = 13
LF = 10


class _Stalled(Exception):
    def __init__(self, written):
        super().__init__(written)
        self.written = written


class Pacer:
    """The pace of one direction of a serial line at a baud rate, 10 bits a byte (start bit,
    8 data bits, stop bit); without a rate the line goes as fast as the pseudo-terminal."""

    SLICE_S = 0.005  # bytes are moved in slices of about this long on the line

    def __init__(self, baud=None):
        self.byte_s = 10.0 / baud if baud else 0.0
        self._clock = 0.0

    @property
    def paced(self):
        return self.byte_s > 0

    def unpace(self):
        """From now on as fast as the pseudo-terminal. Another thread may be pacing bytes at the
        moment, so every method reads byte_s once."""
        self.byte_s = 0.0

    def slice(self, most=4096):
        """How many bytes to move at once."""
        byte_s = self.byte_s
        return max(1, min(most, int(self.SLICE_S / byte_s))) if byte_s > 0 else most

    def due(self, count, since=None, chain_s=0.0):
        """When `count` more bytes will have crossed the line, after those before them and
        starting no earlier than `since` (default now). Bytes that come within chain_s of the
        line falling idle follow the ones before without a gap: a sender with a transmit
        buffer hands them over while those are still going out, and only the thread standing
        in for it here waited until they had."""
        start = time.monotonic() if since is None else since
        if self._clock <= start < self._clock + chain_s:
            start = self._clock
        self._clock = max(self._clock, start) + count * self.byte_s
        return self._clock

    def follow(self, count):
        """The same for bytes that follow the last ones without a gap: a late wake-up of the
        thread that moves them must not slow the line down."""
        self._clock += count * self.byte_s
        return self._clock


class Line:
    """The pty master seen from the prompt: whole writes under one lock, so background output
    never tears a line the prompt is printing. Output with no client on the line is dropped, as
    a serial adapter drops what arrives while its port is closed. With a baud rate the bytes go
    out no faster than the line would carry them."""

    def __init__(self, fd, log, pacer=None):
        self._fd = fd
        self._log = log
        self._pacer = pacer or Pacer()
        self._lock = threading.Lock()
        self._closing = threading.Event()  # cuts a paced write short
        self._closed = False
        self.present = False

    def write(self, data, since=None):
        """since: when the first byte could have started on the line at the earliest; default
        now."""
        with self._lock:
            if self._closed or not self.present or not data:
                return
            view = memoryview(bytes(data))
            first = True
            try:
                while view:
                    piece = view[:self._pacer.slice()]
                    if self._pacer.paced:
                        # The rest of one write follows its start without a gap.
                        due = (self._pacer.due(len(piece), since, CHAIN_S) if first
                               else self._pacer.follow(len(piece)))
                        first = False
                        if self._closing.wait(max(0.0, due - time.monotonic())):
                            return
                    self._write_all(piece)
                    view = view[len(piece):]
            except _Stalled as stalled:
                self._log.record(event="overflow", dropped=len(view) - stalled.written)
            except OSError:
                pass  # the client went away; the reader notices

    def unpace(self):
        self._pacer.unpace()

    def echo(self, data, arrived=None):
        """The echo of received bytes, the last of which had crossed the line at `arrived`. A
        terminal echoes each byte as it comes, so bytes echoed at once go back a byte after
        their arrival, not a whole slice later; bytes that waited (the prompt was busy) go back
        from now."""
        since = None
        if arrived is not None and self._pacer.paced:
            first_back = arrived - (len(data) - 1) * self._pacer.byte_s
            if time.monotonic() - arrived < ECHO_PROMPT_S:
                since = first_back
        self.write(data, since)

    def _write_all(self, piece):
        written = 0
        deadline = time.monotonic() + WRITE_STALL_S
        while written < len(piece):
            try:
                written += os.write(self._fd, piece[written:])
                deadline = time.monotonic() + WRITE_STALL_S  # it reads: the stall starts anew
            except BlockingIOError:
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise _Stalled(written) from None
                select.select([], [self._fd], [], min(remaining, 0.1))

    def close(self):
        self._closing.set()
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
    """Cuts received bytes into lines (CR LF, CR or LF) and interrupts (byte 3). The bytes of a
    line are also given back as they arrive, for the prompt to echo as a terminal does, before
    the line is complete."""

    def __init__(self, limit=MAX_LINE):
        self._limit = limit
        self._text = bytearray()   # what is run: the part after the last interrupt
        self._raw = bytearray()    # what is logged: the whole line as received
        self._overlong = False
        self._after_cr = False

    def feed(self, data):
        events = []
        echo = bytearray()

        def flush_echo():
            if echo:
                events.append(("echo", bytes(echo)))
                echo.clear()

        for byte in data:
            if self._after_cr and byte == LF:
                self._after_cr = False
                continue
            self._after_cr = False
            if byte == CR or byte == LF:
                self._after_cr = byte == CR
                flush_echo()
                events.append(("line", bytes(self._raw), bytes(self._text), self._overlong))
                self._text.clear()
                self._raw.clear()
                self._overlong = False
                continue
            if len(self._raw) < self._limit:
                self._raw.append(byte)
            if byte == INTERRUPT_BYTE:
                flush_echo()
                self._text.clear()
                self._overlong = False
                events.append(("interrupt",))
            elif len(self._text) < self._limit:
                self._text.append(byte)
                echo.append(byte)
            else:
                self._overlong = True
        flush_echo()
        return events
