"""The controller's file system: a flat file area, open() on it and the os stand-in."""

import contextlib
import errno
import os

from .calllog import Logged, logged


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
