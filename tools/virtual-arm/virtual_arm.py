#!/usr/bin/env python3
"""A virtual Kestro arm: a stand-in for the arm's controller on a pseudo-terminal.

The controller runs an interactive Python prompt on its serial line, so this program does the
same: it opens a pseudo-terminal, puts a link to it in the virtual-ports folder, and runs a real
interactive console (the standard `code` module) on it, offering `arm`, `nozzle`, `robot`, an
importable `os` stand-in and an `open` confined to a file area of its own. Standard library only.
"""

import argparse
import builtins
import code
import collections
import contextlib
import errno
import fcntl
import functools
import io
import json
import math
import os
import random
import re
import select
import signal
import stat
import struct
import sys
import termios
import threading
import time
import traceback
import tty

try:
    import ctypes
except ImportError:  # without ctypes a running statement cannot be interrupted; all else works
    ctypes = None

PROMPT = ">>> "
CONTINUATION = "... "
DEFAULT_NAME = "virtual-arm"
DEFAULT_ORIGIN = (0.0, -163.5, 212.5)
START_POSITION = (0, -160, 210)
REACH_RADIUS = (100.0, 330.0)
REACH_HEIGHT = (0.0, 300.0)
NOZZLE_RANGE = (-90.0, 90.0)

MAX_LINE = 16384             # bytes kept of one input line; the rest is dropped and reported
ABSENT_POLL_S = 0.02         # how often a line without a client is checked for a new one
WRITE_STALL_S = 2.0          # a client that reads nothing for this long loses the output
STOP_JOIN_S = 2.0            # bound on waiting for a playback thread to end
VANISH_DRAIN_S = 2.0         # bound on waiting for the client to read the last answer
VANISH_GRACE_S = 0.3         # the same when the line cannot be looked at
VANISH_SETTLED_S = 0.1       # how long the client's queue must stay empty

INTERRUPT_BYTE = 3
CR = 13
LF = 10


def say(text):
    """The arm's own diagnostics; the line's output goes elsewhere."""
    print("virtual-arm: " + text, file=sys.__stderr__, flush=True)


# ----------------------------------------------------------------------------------------------
# Call log


def _jsonable(value):
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value).decode("utf-8", "backslashreplace")
    return repr(value)


class CallLog:
    """One JSON object per line, flushed at once so a test can follow it while the arm runs."""

    def __init__(self, path=None):
        self._lock = threading.Lock()
        self._file = open(path, "a", encoding="utf-8") if path else None

    def record(self, **fields):
        if self._file is None:
            return
        entry = {"time": round(time.time(), 3)}
        entry.update(fields)
        try:
            text = json.dumps(entry, default=_jsonable, ensure_ascii=True, allow_nan=False)
        except ValueError:  # nan, infinity or a cycle in what a statement passed: show it as text
            entry = {key: value if key in ("time", "call", "statement", "event") else repr(value)
                     for key, value in entry.items()}
            text = json.dumps(entry, ensure_ascii=True)
        with self._lock:
            if self._file is not None:
                self._file.write(text + "\n")
                self._file.flush()

    def call(self, name, args, kwargs, **outcome):
        fields = {"call": name, "args": list(args)}
        if kwargs:
            fields["kwargs"] = kwargs
        fields.update(outcome)
        self.record(**fields)

    def close(self):
        with self._lock:
            if self._file is not None:
                self._file.close()
                self._file = None


def logged(name):
    """Logs a call on the controller's objects with its arguments and its result or error."""

    def wrap(function):
        @functools.wraps(function)
        def call(self, *args, **kwargs):
            try:
                result = function(self, *args, **kwargs)
            except Exception as error:
                self._log.call(name, args, kwargs, error=f"{type(error).__name__}: {error}",
                               **self._log_context())
                raise
            self._log.call(name, args, kwargs, result=result, **self._log_context())
            return result

        return call

    return wrap


class Logged:
    """Base of the objects whose calls are logged; they set self._log."""

    def _log_context(self):
        return {}


# ----------------------------------------------------------------------------------------------
# File area, open() and the os stand-in


@contextlib.contextmanager
def area_errors(name):
    """System errors name the file as the prompt knows it, never the folder behind the area."""
    try:
        yield
    except OSError as error:
        if error.errno is None or (error.filename is None and error.filename2 is None):
            raise
        raise OSError(error.errno, f"{error.strerror}: {name!r}") from None


class FileArea:
    """The controller's file system: one flat folder; nothing outside it can be reached."""

    def __init__(self, root, log, fail_writes=False):
        self.root = os.path.abspath(root)
        self.log = log
        self.fail_writes = fail_writes

    def path(self, name):
        if not isinstance(name, str):
            raise TypeError(f"file name must be str, not {type(name).__name__}")
        if (not name or name == "." or ".." in name or "/" in name or "\\" in name
                or "\0" in name):
            raise OSError(errno.EINVAL, f"not a name in the file area: {name!r}")
        return os.path.join(self.root, name)

    def listdir(self):
        return sorted(os.listdir(self.root))

    def remove(self, name):
        path = self.path(name)
        with area_errors(name):
            if os.path.isdir(path) and not os.path.islink(path):
                raise OSError(errno.EISDIR, "Is a directory")
            os.unlink(path)

    def read_bytes(self, name):
        """For the arm's own use (a group file): not a call on the prompt, so not logged."""
        path = self.path(name)
        with area_errors(name):
            fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_CLOEXEC)
            try:
                chunks = []
                while chunk := os.read(fd, 65536):
                    chunks.append(chunk)
                return b"".join(chunks)
            finally:
                os.close(fd)

    def open(self, name, mode="r"):
        return ArmFile(self, name, mode)


class ArmFile(Logged):
    """A file of the file area. Writing takes bytes as well as text, as the controller does."""

    _MODES = {
        "r": (os.O_RDONLY, False), "rb": (os.O_RDONLY, True), "rt": (os.O_RDONLY, False),
        "w": (os.O_WRONLY | os.O_CREAT | os.O_TRUNC, False),
        "wb": (os.O_WRONLY | os.O_CREAT | os.O_TRUNC, True),
        "wt": (os.O_WRONLY | os.O_CREAT | os.O_TRUNC, False),
        "a": (os.O_WRONLY | os.O_CREAT | os.O_APPEND, False),
        "ab": (os.O_WRONLY | os.O_CREAT | os.O_APPEND, True),
    }

    def __init__(self, area, name, mode="r"):
        self._log = area.log
        self._area = area
        self._fd = -1
        self.name = name
        self.mode = mode
        try:
            if mode not in self._MODES:
                raise ValueError(f"invalid mode: {mode!r}")
            flags, self._binary = self._MODES[mode]
            # O_NOFOLLOW: a link placed in the file area must not lead out of it.
            path = area.path(name)
            with area_errors(name):
                self._fd = os.open(path, flags | os.O_NOFOLLOW | os.O_CLOEXEC, 0o644)
            self._writable = bool(flags & os.O_WRONLY)
        except Exception as error:
            self._log.call("open", (name, mode), {}, error=f"{type(error).__name__}: {error}")
            raise
        self._log.call("open", (name, mode), {}, result=repr(self))

    def _log_context(self):
        return {"file": self.name}

    def __repr__(self):
        return f"<file '{self.name}' mode '{self.mode}'>"

    def _check(self, writing):
        if self._fd < 0:
            raise ValueError("I/O operation on closed file")
        if writing != self._writable:
            raise OSError(errno.EBADF, "file not open for " + ("writing" if writing else "reading"))

    @logged("file.write")
    def write(self, data):
        self._check(writing=True)
        if isinstance(data, str):
            data = data.encode("utf-8")
        elif isinstance(data, (bytes, bytearray, memoryview)):
            data = bytes(data)
        else:
            raise TypeError(f"write() takes bytes or str, not {type(data).__name__}")
        if self._area.fail_writes:
            raise OSError(errno.EIO, "EIO")
        view = memoryview(data)
        while view:
            view = view[os.write(self._fd, view):]
        return len(data)

    @logged("file.read")
    def read(self, size=-1):
        self._check(writing=False)
        chunks = []
        remaining = size if size is not None and size >= 0 else None
        while remaining is None or remaining > 0:
            chunk = os.read(self._fd, 65536 if remaining is None else min(remaining, 65536))
            if not chunk:
                break
            chunks.append(chunk)
            if remaining is not None:
                remaining -= len(chunk)
        data = b"".join(chunks)
        return data if self._binary else data.decode("utf-8", "replace")

    @logged("file.close")
    def close(self):
        if self._fd >= 0:
            os.close(self._fd)
            self._fd = -1

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        if getattr(self, "_fd", -1) >= 0:
            os.close(self._fd)
            self._fd = -1


class OsStandIn(Logged):
    """What `import os` gives on the prompt: the few calls the controller offers."""

    __name__ = "os"
    sep = "/"

    def __init__(self, area):
        self._log = area.log
        self._area = area

    def __repr__(self):
        return "<module 'os'>"

    @logged("os.listdir")
    def listdir(self, path=""):
        if path not in ("", ".", "/"):
            self._area.path(path)  # raises for anything that leaves the area
            raise OSError(errno.ENOTDIR, f"not a folder: {path!r}")
        return self._area.listdir()

    @logged("os.remove")
    def remove(self, name):
        self._area.remove(name)

    unlink = remove


# ----------------------------------------------------------------------------------------------
# Arm, nozzle and action groups


def _real(value, what):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise TypeError(f"{what} must be a number, not {type(value).__name__}")
    if not math.isfinite(value):
        raise ValueError(f"{what} must be finite")
    return value


def _triple(value, what):
    try:
        items = tuple(value)
    except TypeError:
        raise TypeError(f"{what} must be (x, y, z), not {type(value).__name__}") from None
    if len(items) != 3:
        raise ValueError(f"{what} must have three numbers, not {len(items)}")
    return tuple(_real(item, what) for item in items)


class Arm(Logged):
    """The reach model: a target is reachable when its horizontal radius and height are in range."""

    def __init__(self, log, origin=DEFAULT_ORIGIN, teach_position=None, start=START_POSITION):
        self._log = log
        self._lock = threading.Lock()
        self.ORIGIN = tuple(float(c) for c in origin)
        self._teach_position = teach_position
        self._position = tuple(start)
        self.teaching = False

    def __repr__(self):
        return "<arm>"

    @staticmethod
    def reachable(x, y, z):
        radius = math.hypot(x, y)
        return (REACH_RADIUS[0] <= radius <= REACH_RADIUS[1]
                and REACH_HEIGHT[0] <= z <= REACH_HEIGHT[1])

    def move_to(self, position):
        """Moves when reachable; the caller learns whether it did."""
        if not self.reachable(*position):
            return False
        with self._lock:
            self._position = tuple(position)
            self.teaching = False
        return True

    @logged("arm.set_position")
    def set_position(self, position, ms=1000):
        target = _triple(position, "position")
        if _real(ms, "duration") < 0:
            raise ValueError("duration must not be negative")
        return self.move_to(target)

    @logged("arm.read_position")
    def read_position(self):
        with self._lock:
            return tuple(int(round(c)) for c in self._position)

    @logged("arm.go_home")
    def go_home(self, ms=1500):
        if _real(ms, "duration") < 0:
            raise ValueError("duration must not be negative")
        with self._lock:
            # The origin has fractions; the arm stands on the nearest whole millimetres.
            self._position = tuple(int(round(c)) for c in self.ORIGIN)
            self.teaching = False

    @logged("arm.teaching_mode")
    def teaching_mode(self):
        with self._lock:
            self.teaching = True
            # Stands for the user's hand moving the arm while it is free.
            if self._teach_position is not None:
                self._position = tuple(self._teach_position)


class Nozzle(Logged):
    def __init__(self, log):
        self._log = log
        self.angle = 0
        self.suction = False

    def __repr__(self):
        return "<nozzle>"

    @logged("nozzle.on")
    def on(self):
        self.suction = True

    @logged("nozzle.off")
    def off(self):
        self.suction = False

    @logged("nozzle.set_angle")
    def set_angle(self, angle, ms=1000):
        angle = _real(angle, "angle")
        if not NOZZLE_RANGE[0] <= angle <= NOZZLE_RANGE[1]:
            raise ValueError(f"angle {angle} out of range -90..90")
        if _real(ms, "duration") < 0:
            raise ValueError("duration must not be negative")
        self.angle = angle


def parse_actions(data):
    """Reads an action file: {"Actions": [{"Duration": ms, "Values": {...}}, ...]}."""
    document = json.loads(data.decode("utf-8") if isinstance(data, bytes) else data)
    if not isinstance(document, dict) or not isinstance(document.get("Actions"), list):
        raise ValueError("action file without an \"Actions\" list")
    actions = []
    for index, action in enumerate(document["Actions"]):
        try:
            values = action["Values"]
            duration = _real(action["Duration"], "Duration")
            position = tuple(_real(values[key], key) for key in ("x", "y", "z"))
            nozzle = _real(values.get("nozzle", 0), "nozzle")
            suck = _real(values.get("suck", 0), "suck")
        except (KeyError, TypeError, AttributeError, ValueError) as error:
            raise ValueError(f"action {index} is not valid: {error}") from None
        if duration < 0:
            raise ValueError(f"action {index} has a negative duration")
        actions.append((duration, position, nozzle, suck))
    return actions


class Playback:
    """One run of an action group on a thread of its own; stopping it ends it at once."""

    def __init__(self, actions, times, speed, arm, nozzle, emit, log, wait=None):
        self._actions = actions
        self._times = times
        self._speed = speed
        self._arm = arm
        self._nozzle = nozzle
        self._emit = emit
        self._log = log
        self._stop = threading.Event()
        self._wait = wait or self._stop.wait  # returns True when stopped
        self._thread = threading.Thread(target=self._run, name="playback", daemon=True)

    def start(self):
        self._thread.start()

    def stop(self):
        self._stop.set()
        if self._thread.is_alive() and self._thread is not threading.current_thread():
            self._thread.join(STOP_JOIN_S)

    def is_alive(self):
        return self._thread.is_alive()

    def _marker(self, text):
        self._log.record(event="marker", text=text)
        self._emit(f"$$>{text}<$$\r\n".encode("ascii"))

    def _run(self):
        finished = self._play()
        self._log.record(event="playback", state="ended" if finished else "stopped")

    def _play(self):
        for _ in range(self._times):
            for index, (duration, position, angle, suck) in enumerate(self._actions):
                if self._stop.is_set():
                    return False
                self._marker(str(index))
                self._arm.move_to(position)
                if NOZZLE_RANGE[0] <= angle <= NOZZLE_RANGE[1]:
                    self._nozzle.angle = angle
                self._nozzle.suction = bool(suck)
                seconds = min(duration / 1000.0 / self._speed, threading.TIMEOUT_MAX)
                if self._wait(seconds) or self._stop.is_set():
                    return False
        self._marker("end")
        return True


class Robot(Logged):
    def __init__(self, log, area, arm, nozzle, emit, speed=1.0):
        self._log = log
        self._area = area
        self._arm = arm
        self._nozzle = nozzle
        self._emit = emit
        self._speed = speed
        self._lock = threading.Lock()
        self._playback = None

    def __repr__(self):
        return "<robot>"

    @logged("robot.runActionGroup")
    def runActionGroup(self, name, times=1):
        if isinstance(times, bool) or not isinstance(times, int) or times < 1:
            raise ValueError(f"times must be a whole number from 1, not {times!r}")
        if not isinstance(name, str):
            raise TypeError(f"group name must be str, not {type(name).__name__}")
        actions = parse_actions(self._area.read_bytes(name + ".rob"))
        with self._lock:
            self._stop_locked()
            self._playback = Playback(actions, times, self._speed, self._arm, self._nozzle,
                                      self._emit, self._log)
            self._playback.start()

    @logged("robot.stopActionGroup")
    def stopActionGroup(self):
        with self._lock:
            self._stop_locked()

    def _stop_locked(self):
        if self._playback is not None:
            self._playback.stop()
            self._playback = None

    def shutdown(self):
        with self._lock:
            self._stop_locked()


# ----------------------------------------------------------------------------------------------
# The line and the prompt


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


class _Item:
    def __init__(self, name):
        self.name = name

    def __repr__(self):
        return self.name


INTERRUPTED = _Item("INTERRUPTED")
VANISH = _Item("VANISH")
STOP = _Item("STOP")


def _set_async_exc(ident, exc):
    if ctypes is None or ident is None:
        return
    ctypes.pythonapi.PyThreadState_SetAsyncExc(ctypes.c_ulong(ident),
                                               ctypes.py_object(exc) if exc else None)


class Prompt(code.InteractiveConsole):
    """The interactive prompt on the line, on a thread of its own so that the reader can
    interrupt a statement while it runs.

    Ctrl-C acts on what the prompt is doing when it arrives: a running statement is stopped, a
    line being handled is interrupted as soon as it is done (or before it runs), and while the
    prompt waits for input the pending input is abandoned. One condition guards that state and
    the inbox, so an interrupt is never lost between taking a line and running it."""

    def __init__(self, namespace, out, line, on_vanish=lambda: None):
        super().__init__(namespace, filename="<stdin>")
        self._out = out
        self._line = line
        self._on_vanish = on_vanish
        self._state = threading.Condition()
        self._items = collections.deque()
        self._busy = False          # an item has been taken and is being handled
        self._running = False       # a statement is executing
        self._interrupted = False   # Ctrl-C came while busy but not running
        self._ident = None
        self._thread = threading.Thread(target=self.loop, name="prompt", daemon=True)

    def start(self):
        self._thread.start()

    def join(self, timeout=None):
        self._thread.join(timeout)

    def is_alive(self):
        return self._thread.is_alive()

    def write(self, data):
        self._out.write(data)

    def _put(self, item):
        with self._state:
            self._items.append(item)
            self._state.notify()

    def feed(self, echo, text, overlong=False):
        """A received line: the bytes to echo and the text to run."""
        self._put((echo, text, overlong))

    def vanish(self):
        self._put(VANISH)

    def stop(self):
        self._put(STOP)

    def interrupt(self):
        with self._state:
            if self._running:
                _set_async_exc(self._ident, KeyboardInterrupt)
            elif self._busy:
                self._interrupted = True
            else:
                self._items.append(INTERRUPTED)
                self._state.notify()

    def _take(self):
        with self._state:
            while not self._items:
                self._state.wait()
            item = self._items.popleft()
            self._busy = isinstance(item, tuple)
            return item

    def _finish(self):
        with self._state:
            self._busy = False
            if self._interrupted:
                self._interrupted = False
                raise KeyboardInterrupt

    def showtraceback(self):
        # Like the controller, show the statement's own frames only, not the arm's insides.
        kind, value, trace = sys.exc_info()
        frames = [frame for frame in traceback.extract_tb(trace.tb_next if trace else None)
                  if frame.filename == self.filename]
        self.write("Traceback (most recent call last):\n"
                   + "".join(traceback.format_list(frames))
                   + "".join(traceback.format_exception_only(kind, value)))

    def showsyntaxerror(self, *args, **kwargs):
        # The controller's prompt heads syntax errors with this line too, and the program takes
        # "Traceback" in a reply as the sign that a statement failed.
        self.write("Traceback (most recent call last):\n")
        super().showsyntaxerror(*args, **kwargs)

    def runcode(self, code_object):
        with self._state:
            interrupted, self._interrupted = self._interrupted, False
            self._running = not interrupted
        try:
            if interrupted:
                raise KeyboardInterrupt
            exec(code_object, self.locals)
        except BaseException:  # SystemExit and KeyboardInterrupt too: the prompt outlives them
            self.showtraceback()
        finally:
            with self._state:
                self._running = False
                _set_async_exc(self._ident, None)  # an interrupt that came too late is void

    def handle(self, item):
        """Runs one line from the inbox; returns whether a continuation line is expected."""
        echo, text, overlong = item
        self._line.write(echo + b"\r\n")
        if overlong:
            self.write(f"Traceback (most recent call last):\n  File \"<stdin>\", line 1\n"
                       f"MemoryError: input line longer than {MAX_LINE} bytes\n")
            self.resetbuffer()
            return False
        return self.push(text)

    def loop(self):
        self._ident = threading.get_ident()
        more = False
        while True:
            try:
                self._out.write(CONTINUATION if more else PROMPT)
                self._out.flush()
                item = self._take()
                if item is STOP:
                    return
                if item is VANISH:
                    self._on_vanish()
                    return
                try:
                    if item is INTERRUPTED:
                        raise KeyboardInterrupt
                    more = self.handle(item)
                finally:
                    self._finish()
            except KeyboardInterrupt:
                with self._state:
                    self._running = False  # in case the interrupt landed after the statement
                self.write("\nKeyboardInterrupt\n")
                self.resetbuffer()
                more = False
            except Exception:  # a fault of the arm itself must not end the prompt
                self.write("Traceback (most recent call last):\n")
                self.write("".join(traceback.format_exception_only(*sys.exc_info()[:2])))
                self.resetbuffer()
                more = False
            finally:
                self._out.flush()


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


# ----------------------------------------------------------------------------------------------
# Namespace


def make_namespace(area, arm, nozzle, robot, os_stand_in):
    real_import = builtins.__import__
    offered = {"os": os_stand_in, "uos": os_stand_in}
    allowed = {"time", "math", "json", "random"}

    def controller_import(name, globals=None, locals=None, fromlist=(), level=0):
        if level == 0 and name in offered:
            return offered[name]
        if level == 0 and name in allowed:
            return real_import(name, globals, locals, fromlist, level)
        raise ImportError(f"no module named '{name}'")

    def controller_open(name, mode="r"):
        return area.open(name, mode)

    offered_builtins = dict(vars(builtins))
    for name in ("input", "help", "breakpoint", "exit", "quit", "copyright", "credits",
                 "license"):
        offered_builtins.pop(name, None)
    offered_builtins["__import__"] = controller_import
    offered_builtins["open"] = controller_open
    return {"__name__": "__main__", "__builtins__": offered_builtins,
            "arm": arm, "nozzle": nozzle, "robot": robot}


# ----------------------------------------------------------------------------------------------
# The virtual arm on its pseudo-terminal


def default_ports_folder():
    folder = os.environ.get("KESTRO_VIRTUAL_PORTS")
    if folder:
        return folder
    runtime = os.environ.get("XDG_RUNTIME_DIR")
    if runtime:
        return os.path.join(runtime, "kestro-ports")
    return f"/tmp/kestro-ports-{os.getuid()}"


def default_files_folder(ports, name):
    ports = os.path.abspath(ports).rstrip("/") or "/"
    return os.path.join(os.path.dirname(ports), os.path.basename(ports) + "-files", name)


def ensure_folder(path, private):
    """Creates the folder if missing. A private folder must be a real folder of this user,
    so a link planted in a shared place like /tmp cannot redirect it."""
    os.makedirs(path, mode=0o700, exist_ok=True)
    info = os.lstat(path) if private else os.stat(path)
    if not stat.S_ISDIR(info.st_mode):
        raise OSError(errno.ENOTDIR, f"{path} is not a folder")
    if private and info.st_uid != os.getuid():
        raise OSError(errno.EPERM, f"{path} belongs to another user")


class Fault:
    NONE, SILENT, GARBAGE, TRACEBACK_ON_WRITE, VANISH_AFTER = (
        "", "silent", "garbage", "traceback-on-write", "vanish-after")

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
        if text in (cls.SILENT, cls.GARBAGE, cls.TRACEBACK_ON_WRITE):
            return cls(text)
        raise ValueError(f"unknown fault {text!r}: use silent, garbage, traceback-on-write "
                         "or vanish-after N")

    def __str__(self):
        return f"{self.mode} {self.count}" if self.mode == self.VANISH_AFTER else self.mode


def garbage_reply():
    """Bytes that are not UTF-8 (0xFF never is) and hold no ASCII at all, so no True/False."""
    return bytes([0xFF]) + bytes(random.randint(0x80, 0xFF) for _ in range(random.randint(7, 63)))


class VirtualArm:
    def __init__(self, options):
        self.options = options
        self.fault = options.fault
        self.log = CallLog(options.log)
        self.link = os.path.join(options.ports, options.name)
        self.area = FileArea(options.files, self.log,
                             fail_writes=self.fault.mode == Fault.TRACEBACK_ON_WRITE)
        self.master = -1
        self.device = None
        self.line = None
        self.prompt = None
        self.robot = None
        self._stop_reason = None
        self._statements = 0
        self._deaf = False
        self._wake_r, self._wake_w = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)

    # -- life cycle

    def open(self):
        self.master, slave = os.openpty()
        try:
            tty.setraw(slave)
            attributes = termios.tcgetattr(slave)
            attributes[4] = attributes[5] = termios.B115200
            termios.tcsetattr(slave, termios.TCSANOW, attributes)
            os.fchmod(slave, 0o600)
            self.device = os.ttyname(slave)
        finally:
            # Nobody holds the slave between clients: a hang-up on the master then tells the arm
            # that its client left, and it drops what the client did not read.
            os.close(slave)
        os.set_blocking(self.master, False)
        os.set_inheritable(self.master, False)
        self.line = Line(self.master, self.log)
        self._make_link()

        arm = Arm(self.log, self.options.origin, self.options.teach_position)
        nozzle = Nozzle(self.log)
        self.robot = Robot(self.log, self.area, arm, nozzle, self.line.write, self.options.speed)
        namespace = make_namespace(self.area, arm, nozzle, self.robot, OsStandIn(self.area))
        sys.stdout = LineOut(self.line)
        self.prompt = Prompt(namespace, sys.stdout, self.line, on_vanish=self.vanish)
        if self.fault.mode not in (Fault.SILENT, Fault.GARBAGE):
            self.prompt.start()
        self.log.record(event="start", link=self.link, device=self.device, pid=os.getpid(),
                        files=self.area.root, fault=str(self.fault), speed=self.options.speed)

    def _make_link(self):
        try:
            os.symlink(self.device, self.link)
        except FileExistsError:
            if os.path.islink(self.link) and not os.path.exists(self.link):
                os.unlink(self.link)  # left behind by an arm that was killed
                os.symlink(self.device, self.link)
            else:
                raise OSError(errno.EEXIST, f"{self.link} is in use by another port") from None

    def remove_link(self):
        try:
            if os.readlink(self.link) == self.device:
                os.unlink(self.link)
        except OSError:
            pass  # already gone: the cable was pulled

    @property
    def wake_fd(self):
        return self._wake_w

    def request_stop(self, reason):
        if self._stop_reason is None:
            self._stop_reason = reason
        try:
            os.write(self._wake_w, b"!")
        except OSError:
            pass

    def vanish(self):
        self.request_stop("vanish")

    def close(self):
        self.remove_link()
        if self.robot is not None:
            self.robot.shutdown()
        if self.prompt is not None:
            self.prompt.stop()
        if self.line is not None:
            if self._stop_reason == "vanish" and self.line.present:
                self._wait_until_read()
            self.line.close()
        self.log.record(event="stop", reason=self._stop_reason or "end")
        self.log.close()

    def _wait_until_read(self):
        """Hanging up drops what the client has not read yet; the answers to the statements
        before the pulled cable should still reach it, so wait (bounded) until they have."""
        deadline = time.monotonic() + VANISH_DRAIN_S
        try:
            fd = os.open(self.device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK | os.O_CLOEXEC)
        except OSError:  # the client holds the line exclusively: give it a moment instead
            time.sleep(VANISH_GRACE_S)
            return
        try:
            # Written bytes reach the client's queue a moment later (the kernel hands them on
            # in the background), so an empty queue only counts once it has stayed empty.
            empty_since = None
            while time.monotonic() < deadline:
                pending = fcntl.ioctl(fd, termios.FIONREAD, struct.pack("i", 0))
                if struct.unpack("i", pending)[0] > 0:
                    empty_since = None
                elif empty_since is None:
                    empty_since = time.monotonic()
                elif time.monotonic() - empty_since >= VANISH_SETTLED_S:
                    return
                time.sleep(0.01)
        except OSError:
            pass
        finally:
            os.close(fd)

    # -- the reader

    def _set_present(self, present):
        if present == self.line.present:
            return
        self.line.present = present
        self.log.record(event="client", present=present)
        if not present:
            self._flush_client_side()

    def _flush_client_side(self):
        """Drops output the departed client left unread, so the next one starts clean."""
        try:
            fd = os.open(self.device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK | os.O_CLOEXEC)
        except OSError:
            return
        try:
            termios.tcflush(fd, termios.TCIFLUSH)
        except termios.error:
            pass
        finally:
            os.close(fd)

    def _dispatch(self, event):
        if self._deaf:
            return
        if event[0] == "interrupt":
            self.log.record(event="interrupt")
            if self.prompt.is_alive():
                self.prompt.interrupt()
            return
        _, raw, text, overlong = event
        self.log.record(statement=raw.decode("utf-8", "backslashreplace"))
        self._statements += 1
        if self.fault.mode == Fault.GARBAGE:
            self.line.write(garbage_reply())
        elif self.fault.mode != Fault.SILENT:
            self.prompt.feed(text, text.decode("utf-8", "replace"), overlong)
        if self.fault.mode == Fault.VANISH_AFTER and self._statements >= self.fault.count:
            self._deaf = True
            if self.prompt.is_alive():
                self.prompt.vanish()  # after its answer to this statement
            else:
                self.vanish()

    def run(self):
        assembler = LineAssembler()
        both = select.poll()
        both.register(self.master, select.POLLIN)
        both.register(self._wake_r, select.POLLIN)
        wake_only = select.poll()
        wake_only.register(self._wake_r, select.POLLIN)
        while self._stop_reason is None:
            if not self.line.present:
                ready = dict(both.poll(0))
                if ready.get(self.master, 0) & select.POLLHUP:
                    wake_only.poll(ABSENT_POLL_S * 1000)
                    continue
                self._set_present(True)
            ready = dict(both.poll())
            if self._wake_r in ready:
                try:
                    os.read(self._wake_r, 4096)
                except OSError:
                    pass
                continue
            events = ready.get(self.master, 0)
            if events & select.POLLIN:
                try:
                    data = os.read(self.master, 4096)
                except BlockingIOError:
                    continue
                except OSError:
                    data = b""
                if data:
                    for event in assembler.feed(data):
                        self._dispatch(event)
                    continue
                self._set_present(False)
            elif events & (select.POLLHUP | select.POLLERR):
                self._set_present(False)


# ----------------------------------------------------------------------------------------------
# Command line


def parse_triple(text):
    parts = [p.strip() for p in text.split(",")]
    if len(parts) != 3:
        raise argparse.ArgumentTypeError(f"expected x,y,z, got {text!r}")
    try:
        values = tuple(float(p) for p in parts)
    except ValueError:
        raise argparse.ArgumentTypeError(f"expected three numbers, got {text!r}") from None
    if not all(math.isfinite(v) for v in values):
        raise argparse.ArgumentTypeError(f"expected finite numbers, got {text!r}")
    return values


def parse_speed(text):
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a number: {text!r}") from None
    if not math.isfinite(value) or value <= 0:
        raise argparse.ArgumentTypeError("the speed factor must be above 0")
    return value


def parse_name(text):
    if not text or text in (".", "..") or "/" in text or "\0" in text:
        raise argparse.ArgumentTypeError(f"not a usable port name: {text!r}")
    return text


EPILOG = """\
fault modes (--fault):
  silent               reads and logs every statement, answers nothing at all
  garbage              answers every statement with random bytes that are not UTF-8
                       (and so never hold "True" or "False")
  traceback-on-write   fp.write(...) fails with a Traceback; nothing is written
  vanish-after N       answers N statements, then closes the line and removes its
                       link, as if the cable was pulled, and exits

log format (--log FILE): one JSON object per line, flushed at once, each with "time":
  {"statement": "arm.read_position()"}                 every line received, as text
  {"call": "arm.set_position", "args": [[0, -152, 210], 50], "result": true}
  {"call": "file.write", "file": "7.rob", "args": ["..."], "result": 128}
  {"call": "os.remove", "args": ["x.rob"], "error": "FileNotFoundError: ..."}
  {"event": "start"|"client"|"interrupt"|"marker"|"playback"|"overflow"|"stop", ...}

The link path is printed on standard output once the link is in place (and written to
--ready-file). SIGTERM, SIGINT and SIGHUP stop the arm and remove its link.
"""


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="virtual_arm.py", description=__doc__.split("\n\n")[0] + (
            " Connect Kestro to the port named by --name; it lists every live link in the "
            "virtual-ports folder."),
        epilog=EPILOG, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--name", type=parse_name, default=DEFAULT_NAME,
                        help="the port's name, i.e. the link's file name (default: %(default)s)")
    parser.add_argument("--ports", metavar="DIR",
                        help="the virtual-ports folder, created if missing (default: "
                             "$KESTRO_VIRTUAL_PORTS, else $XDG_RUNTIME_DIR/kestro-ports, "
                             "else /tmp/kestro-ports-<uid>)")
    parser.add_argument("--files", metavar="DIR",
                        help="the controller's file area, created if missing (default: "
                             "<ports folder>-files/<name> beside the ports folder)")
    parser.add_argument("--log", metavar="FILE",
                        help="append a JSON line for every statement and call to FILE")
    parser.add_argument("--speed", type=parse_speed, default=1.0, metavar="FACTOR",
                        help="action groups play this many times faster (default: 1.0)")
    parser.add_argument("--origin", type=parse_triple, default=DEFAULT_ORIGIN, metavar="X,Y,Z",
                        help="what arm.ORIGIN holds (default: 0,-163.5,212.5)")
    parser.add_argument("--teach-position", type=parse_triple, metavar="X,Y,Z",
                        help="where a hand moves the arm once arm.teaching_mode() is called "
                             "(default: it stays where it is)")
    parser.add_argument("--fault", nargs="+", metavar=("MODE", "N"),
                        help="misbehave on purpose: silent, garbage, traceback-on-write, "
                             "vanish-after N (see below)")
    parser.add_argument("--ready-file", metavar="FILE",
                        help="write the link path to FILE once the link is in place")
    parser.add_argument("--exit-with-parent", action="store_true",
                        help="stop (and remove the link) when the process that started the arm "
                             "ends, however it ends")
    options = parser.parse_args(argv)
    try:
        options.fault = Fault.parse(options.fault)
    except ValueError as error:
        parser.error(str(error))
    private = options.ports is None
    options.ports = os.path.abspath(options.ports or default_ports_folder())
    options.ports_private = private
    if options.files is None:
        options.files = default_files_folder(options.ports, options.name)
        options.files_private = private
    else:
        options.files = os.path.abspath(options.files)
        options.files_private = False
    return options


def write_ready_file(path, link):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as ready:
        ready.write(link + "\n")
    os.replace(temporary, path)


def exit_with_parent():
    """Has the kernel send SIGTERM when the parent ends, so a test that crashes or is killed
    never leaves an arm behind."""
    try:
        import ctypes
        libc = ctypes.CDLL(None, use_errno=True)
        pr_set_pdeathsig = 1
        libc.prctl(pr_set_pdeathsig, signal.SIGTERM, 0, 0, 0)
    except (OSError, AttributeError):
        return
    if os.getppid() == 1:  # the parent was already gone before the request took hold
        os.kill(os.getpid(), signal.SIGTERM)


def main(argv=None):
    options = parse_arguments(sys.argv[1:] if argv is None else argv)
    try:
        ensure_folder(options.ports, options.ports_private)
        if options.files_private:
            ensure_folder(os.path.dirname(options.files), True)
        ensure_folder(options.files, options.files_private)
    except OSError as error:
        say(f"cannot prepare its folders: {error}")
        return 2

    try:
        arm = VirtualArm(options)
    except OSError as error:
        say(f"cannot open the log: {error}")
        return 2

    def on_signal(signum, _frame):
        arm.request_stop(signal.Signals(signum).name)

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, on_signal)
    if options.exit_with_parent:
        exit_with_parent()
    # A signal may land on any thread; the wake-up byte makes the reader's poll return at once
    # so that the handler runs on the main thread without delay.
    signal.set_wakeup_fd(arm.wake_fd, warn_on_full_buffer=False)

    try:
        try:
            arm.open()
        except OSError as error:
            say(f"cannot open the line: {error}")
            return 2
        if options.ready_file:
            write_ready_file(options.ready_file, arm.link)
        print(arm.link, file=sys.__stdout__, flush=True)
        arm.run()
    finally:
        arm.close()
        if options.ready_file:
            try:
                os.unlink(options.ready_file)
            except OSError:
                pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
