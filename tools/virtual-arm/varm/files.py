"""The controller's file system: a flat file area, open() on it, and the os and binascii
stand-ins."""

import codecs
import contextlib
import errno
import os
import stat
import threading
import time
import zlib

from .calllog import Logged, logged

HANG_SLICE_S = 0.05  # a hanging or slow statement sleeps in slices this long, so Ctrl-C ends it


def interruptible_sleep(seconds):
    """Sleeps in short slices, so that an interrupt (Ctrl-C) lands between two of them."""
    end = time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        time.sleep(min(left, HANG_SLICE_S))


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

    def __init__(self, root, log, fail_writes=False, drop_write=0, fail_from=0, flip_write=0,
                 extra_write=0, silent_open=0, refuse_remove_from=0, rename_replaces=True,
                 slow_s=0.0, late_s=0.0, hung_s=0.0, wait=None):
        self.root = os.path.abspath(root)
        self.log = log
        # The board's file system renames over an existing file; some refuse to.
        self.rename_replaces = rename_replaces
        self.fail_writes = fail_writes
        # Non-empty writes counted from 1 since the start; 0: none.
        self.fail_from = fail_from      # this one and all after it fail
        self.drop_write = drop_write    # this one loses its middle byte
        self.flip_write = flip_write    # this one has its middle byte changed
        self.extra_write = extra_write  # this one has its middle byte stored twice
        # Calls of open() and os.remove() counted from 1 since the start; 0: none.
        self.silent_open = silent_open  # this open() never returns (until interrupted)
        self.refuse_remove_from = refuse_remove_from  # this removal and all after it fail
        # A busy flash file system: a listing, removal or rename takes this long; 0: no wait.
        self.slow_s = slow_s
        # A removal or rename that is done at once but answered this late (late_s), or that
        # hangs this long before it is done (hung_s, so an interrupt leaves it undone); the
        # listing answers at once, so what happened can be looked up. 0: neither.
        self.late_s = late_s
        self.hung_s = hung_s
        self._wait = wait or interruptible_sleep
        self._writes = 0
        self._opens = 0
        self._removals = 0
        self._lock = threading.Lock()

    def _next(self, counter):
        with self._lock:
            value = getattr(self, counter) + 1
            setattr(self, counter, value)
            return value

    def path(self, name):
        if not isinstance(name, str):
            raise TypeError(f"file name must be str, not {type(name).__name__}")
        if (not name or name == "." or ".." in name or "/" in name or "\\" in name
                or "\0" in name):
            raise OSError(errno.EINVAL, f"not a name in the file area: {name!r}")
        return os.path.join(self.root, name)

    def _busy(self, call):
        if self.slow_s:
            self.log.record(event="fault", fault="slow-files", call=call, delay=self.slow_s)
            self._wait(self.slow_s)

    def _hang(self, call):
        """A change that waits before it is made: interrupted, it is never made."""
        if self.hung_s:
            self.log.record(event="fault", fault="hung-files", call=call, delay=self.hung_s)
            self._wait(self.hung_s)

    @contextlib.contextmanager
    def _late(self, call):
        """The change is made at once; its answer (or its failure) comes late."""
        try:
            yield
        finally:
            if self.late_s:
                self.log.record(event="fault", fault="late-files", call=call,
                                delay=self.late_s)
                self._wait(self.late_s)

    def listdir(self):
        self._busy("os.listdir")
        return sorted(os.listdir(self.root))

    def remove(self, name):
        path = self.path(name)
        self._busy("os.remove")
        self._hang("os.remove")
        if self.refuse_remove_from and self._next("_removals") >= self.refuse_remove_from:
            raise OSError(errno.EACCES, "EACCES")
        with self._late("os.remove"), area_errors(name):
            if os.path.isdir(path) and not os.path.islink(path):
                raise OSError(errno.EISDIR, "Is a directory")
            os.unlink(path)

    def rename(self, source, target):
        source_path, target_path = self.path(source), self.path(target)
        self._busy("os.rename")
        self._hang("os.rename")
        with self._late("os.rename"), self._lock, area_errors(source):
            if not os.path.lexists(source_path):
                raise OSError(errno.ENOENT, f"No such file or directory: {source!r}")
            if os.path.isdir(source_path) and not os.path.islink(source_path):
                raise OSError(errno.EISDIR, f"Is a directory: {source!r}")
            if os.path.lexists(target_path):
                if not self.rename_replaces:
                    raise OSError(errno.EEXIST, f"File exists: {target!r}")
                if os.path.isdir(target_path) and not os.path.islink(target_path):
                    raise OSError(errno.EISDIR, f"Is a directory: {target!r}")
            os.replace(source_path, target_path)

    def stat(self, name):
        """As a controller's os.stat: (mode, ino, dev, nlink, uid, gid, size, atime, mtime,
        ctime), whole numbers; the area itself is "", "." or "/"."""
        if name in ("", ".", "/"):
            return (stat.S_IFDIR, 0, 0, 0, 0, 0, 0, 0, 0, 0)
        path = self.path(name)
        with area_errors(name):
            info = os.lstat(path)
        mtime = int(info.st_mtime)
        return (stat.S_IFMT(info.st_mode), 0, 0, 0, 0, 0, info.st_size, mtime, mtime, mtime)

    def stored(self, name, data):
        """What of a write reaches the file: all of it, unless a fault takes this write: it
        fails (OSError), loses its middle byte, has that byte changed, or stored twice."""
        if not data or not (self.fail_from or self.drop_write or self.flip_write
                            or self.extra_write):
            return data
        count = self._next("_writes")
        if self.fail_from and count >= self.fail_from:
            raise OSError(errno.EIO, "EIO")
        middle = len(data) // 2
        if count == self.drop_write:
            self.log.record(event="fault", fault="drop-bytes", file=name, dropped=1)
            return data[:middle] + data[middle + 1:]
        if count == self.flip_write:
            self.log.record(event="fault", fault="flip-byte", file=name, at=middle)
            return data[:middle] + bytes([data[middle] ^ 0x01]) + data[middle + 1:]
        if count == self.extra_write:
            self.log.record(event="fault", fault="extra-byte", file=name, added=1)
            return data[:middle + 1] + data[middle:]
        return data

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
        if self.silent_open and self._next("_opens") == self.silent_open:
            # The statement hangs: no result, no prompt, until an interrupt ends it.
            self.log.record(event="fault", fault="silent-open", file=name)
            while True:
                interruptible_sleep(3600.0)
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
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self._text = ""  # decoded but not yet read, in text mode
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
        view = memoryview(self._area.stored(self.name, data))
        while view:
            view = view[os.write(self._fd, view):]
        return len(data)

    def _read_bytes(self, size):
        """Up to size bytes (all of them with None); fewer only at the end of the file."""
        chunks = []
        remaining = size
        while remaining is None or remaining > 0:
            chunk = os.read(self._fd, 65536 if remaining is None else min(remaining, 65536))
            if not chunk:
                break
            chunks.append(chunk)
            if remaining is not None:
                remaining -= len(chunk)
        return b"".join(chunks)

    @logged("file.read")
    def read(self, size=-1):
        self._check(writing=False)
        if size is not None and (isinstance(size, bool) or not isinstance(size, int)):
            raise TypeError(f"read() size must be an int, not {type(size).__name__}")
        whole = size is None or size < 0
        if self._binary:
            return self._read_bytes(None if whole else size)
        # In text the size counts characters, so a character is never cut between two reads.
        if whole:
            text = self._text + self._decoder.decode(self._read_bytes(None), final=True)
            self._text = ""
            return text
        while len(self._text) < size:
            chunk = self._read_bytes(size - len(self._text))
            self._text += self._decoder.decode(chunk, final=not chunk)
            if not chunk:
                break
        text, self._text = self._text[:size], self._text[size:]
        return text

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

    @logged("os.rename")
    def rename(self, source, target):
        self._area.rename(source, target)

    @logged("os.stat")
    def stat(self, name):
        return self._area.stat(name)


class BinasciiStandIn(Logged):
    """What `import binascii` gives: crc32, so a stored file can be checked on the arm."""

    __name__ = "binascii"

    def __init__(self, log, seconds_per_byte=0.0, wait=None):
        self._log = log
        self._seconds_per_byte = seconds_per_byte  # a slow controller; 0: as fast as it goes
        self._wait = wait or interruptible_sleep

    def __repr__(self):
        return "<module 'binascii'>"

    @logged("binascii.crc32")
    def crc32(self, data, value=0):
        if isinstance(data, str):
            raise TypeError("a bytes-like object is required, not 'str'")
        if isinstance(value, bool) or not isinstance(value, int):
            raise TypeError(f"crc32() value must be an int, not {type(value).__name__}")
        result = zlib.crc32(data, value & 0xFFFFFFFF)
        if self._seconds_per_byte:
            size = memoryview(data).nbytes
            delay = size * self._seconds_per_byte
            self._log.record(event="fault", fault="slow-crc", bytes=size, delay=round(delay, 3))
            self._wait(delay)
        return result
