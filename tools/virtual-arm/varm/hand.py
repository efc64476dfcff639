"""The user's hand in teach mode: a path of points with times that moves the arm, kept in a
file the arm watches so a test can change it while the arm runs."""

import json
import os
import time

from .checks import real


class HandPath:
    """Points (ms from the path's start, (x, y, z)) in time order. The hand holds the arm still
    at each point until the next one's time."""

    def __init__(self, points=()):
        self.points = sorted(points, key=lambda point: point[0])

    def __len__(self):
        return len(self.points)

    @classmethod
    def parse(cls, text):
        """A JSON list of {"t": ms, "x": …, "y": …, "z": …}; ValueError when it is not one."""
        try:
            document = json.loads(text)
        except (ValueError, UnicodeDecodeError) as error:
            raise ValueError(f"not JSON: {error}") from None
        if not isinstance(document, list):
            raise ValueError("a hand path is a JSON list of points")
        points = []
        for index, point in enumerate(document):
            try:
                ms = real(point["t"], "t")
                position = tuple(real(point[key], key) for key in ("x", "y", "z"))
            except (KeyError, TypeError, ValueError) as error:
                raise ValueError(f"point {index} is not valid: {error!r}") from None
            if ms < 0:
                raise ValueError(f"point {index} has a negative time")
            points.append((ms, position))
        return cls(points)

    @classmethod
    def read(cls, path):
        """The path in the file; an empty one when there is no file."""
        try:
            with open(path, "rb") as file:
                return cls.parse(file.read())
        except FileNotFoundError:
            return cls()

    def position(self, elapsed_ms, before):
        """Where the hand holds the arm this long after the start: the last point whose time
        has passed, or `before` until the first point's time."""
        where = before
        for ms, position in self.points:
            if ms > elapsed_ms:
                break
            where = position
        return where


class HandPathFile:
    """The hand path's file. A change is seen at the next look, which tells how long ago the
    file was written, so a path set while teaching can start when it was set."""

    def __init__(self, path, log, wall=time.time):
        self.path = path
        self._log = log
        self._wall = wall
        self._signature = None  # the file's identity, time and size at the last look

    def poll(self):
        """(path, seconds since it was written) when the file changed since the last look,
        else None. A file that cannot be read as a path is logged and otherwise ignored."""
        try:
            info = os.stat(self.path)
            signature = (info.st_dev, info.st_ino, info.st_mtime_ns, info.st_size)
        except FileNotFoundError:
            info, signature = None, None
        except OSError as error:
            self._log.record(event="hand-path", error=str(error))
            return None
        if signature == self._signature:
            return None
        self._signature = signature
        try:
            path = HandPath.read(self.path)
        except (OSError, ValueError) as error:
            self._log.record(event="hand-path", error=str(error))
            return None
        self._log.record(event="hand-path", points=len(path))
        age = max(0.0, self._wall() - info.st_mtime) if info is not None else 0.0
        return path, age
