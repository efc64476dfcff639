"""The interactive prompt on the line and the names it offers."""

import builtins
import code
import collections
import sys
import threading
import traceback

try:
    import ctypes
except ImportError:  # without ctypes a running statement cannot be interrupted; all else works
    ctypes = None

from .line import MAX_LINE

PROMPT = ">>> "
CONTINUATION = "... "


class _Item:
    def __init__(self, name):
        self.name = name

    def __repr__(self):
        return self.name


class _Echo:
    """Received bytes of a line not complete yet, echoed when the prompt comes to them."""

    def __init__(self, data, arrived):
        self.data = data
        self.arrived = arrived  # when the last of them had crossed the line; None: unpaced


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

    def echo(self, data, arrived=None):
        """Bytes of a line as they arrive: a terminal echoes each as it reads it, so the echo of
        a long line overlaps its sending. While a statement runs they wait their turn."""
        self._put(_Echo(data, arrived))

    def feed(self, text, overlong=False):
        """A received line, its bytes echoed already: the text to run."""
        self._put((text.decode("utf-8", "replace"), overlong))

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
        text, overlong = item
        self._line.write(b"\r\n")
        if overlong:
            self.write(f"Traceback (most recent call last):\n  File \"<stdin>\", line 1\n"
                       f"MemoryError: input line longer than {MAX_LINE} bytes\n")
            self.resetbuffer()
            return False
        return self.push(text)

    def loop(self):
        self._ident = threading.get_ident()
        more = False
        prompt_due = True
        while True:
            try:
                if prompt_due:
                    self._out.write(CONTINUATION if more else PROMPT)
                    self._out.flush()
                    prompt_due = False
                item = self._take()
                if isinstance(item, _Echo):
                    self._line.echo(item.data, item.arrived)
                    continue
                prompt_due = True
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


def make_namespace(area, arm, nozzle, robot, os_stand_in, binascii_stand_in=None):
    """The prompt's globals. Without a binascii stand-in, `import binascii` fails as on a
    firmware built without it."""
    real_import = builtins.__import__
    offered = {"os": os_stand_in, "uos": os_stand_in}
    if binascii_stand_in is not None:
        offered.update(binascii=binascii_stand_in, ubinascii=binascii_stand_in)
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
