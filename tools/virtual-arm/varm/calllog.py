"""The call log: one JSON line per statement, call and event, for tests to follow."""

import functools
import json
import sys
import threading
import time


def say(text):
    """The arm's own diagnostics; the line's output goes elsewhere."""
    print("virtual-arm: " + text, file=sys.__stderr__, flush=True)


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
