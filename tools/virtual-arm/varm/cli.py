"""The command line: options, start-up and the way of stopping."""

import argparse
import math
import os
import signal
import sys

from .calllog import say
from .device import VirtualArm, default_files_folder, default_ports_folder, ensure_folder
from .faults import Fault
from .hand import HandPath
from .model import DEFAULT_ORIGIN, REACH_HEIGHT, REACH_RADIUS, START_POSITION, Arm

DEFAULT_NAME = "virtual-arm"
DESCRIPTION = "A virtual Kestro arm: a stand-in for the arm's controller on a pseudo-terminal."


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


def parse_start(text):
    position = parse_triple(text)
    if not Arm.reachable(*position):
        raise argparse.ArgumentTypeError(
            f"{text!r} is out of the arm's reach (horizontal radius {REACH_RADIUS[0]:g} to "
            f"{REACH_RADIUS[1]:g} mm, height {REACH_HEIGHT[0]:g} to {REACH_HEIGHT[1]:g} mm)")
    return position


def parse_speed(text):
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a number: {text!r}") from None
    if not math.isfinite(value) or value <= 0:
        raise argparse.ArgumentTypeError("the speed factor must be above 0")
    return value


def parse_baud(text):
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a whole number: {text!r}") from None
    if not 1 <= value <= 10_000_000:
        raise argparse.ArgumentTypeError("the baud rate must be from 1 to 10000000")
    return value


def parse_name(text):
    if not text or text in (".", "..") or "/" in text or "\0" in text:
        raise argparse.ArgumentTypeError(f"not a usable port name: {text!r}")
    return text


EPILOG = """\
fault modes (--fault):
  silent [N]           from the Nth statement on (default: the 1st) reads and logs every
                       statement, answers nothing at all
  garbage [N]          from the Nth statement on (default: the 1st) answers every statement
                       with random bytes that are not UTF-8
                       (and so never hold "True" or "False")
  traceback-on-write [N]
                       fp.write(...) fails with a Traceback from the Nth non-empty write
                       to a file on (default: the 1st); nothing of those is written
  vanish-after N       answers N statements, then closes the line and removes its
                       link, as if the cable was pulled, and exits
  drop-bytes [N]       the Nth non-empty write to a file (default: the 2nd) since the
                       start loses its middle byte, yet answers the full count
  flip-byte [N]        the same write keeps its size but has its middle byte changed
  extra-byte [N]       the same write stores its middle byte twice: one byte more
                       than written, yet answers the count written
  silent-open [N]      the Nth open(...) since the start (default: the 1st) hangs: no
                       result, no prompt, nothing created, until an interrupt (byte 3)
  refuse-remove [N]    os.remove(...) fails with a Traceback from the Nth call on
                       (default: the 1st); the file stays
  slow-crc [US]        binascii.crc32 takes US microseconds per byte (default: 2000,
                       about 2 s a kilobyte) before it answers
  slow-files [MS]      os.listdir, os.remove and os.rename take MS milliseconds
                       (default: 300) before they answer, as a busy flash file system
  late-files [MS]      os.remove and os.rename are done at once but answered only after
                       MS milliseconds (default: 3000); os.listdir answers at once
  hung-files [MS]      os.remove and os.rename hang MS milliseconds (default: 3000) before
                       they act, so an interrupt leaves them undone; os.listdir answers
                       at once
  slow-moves [MS]      arm.set_position waits MS milliseconds (default: 2000) before the arm
                       goes, so an interrupt leaves it where it stood
  miss-read [N]        every Nth arm.read_position() (default: every 3rd) prints
                       nothing, only the next prompt

hand path (--hand-path FILE): the path starts when arm.teaching_mode() is called;
  arm.read_position() then gives the last point whose time "t" (ms from the start) has
  passed, and where the arm was before the first one's. The file need not exist yet; the arm
  looks at it on every teaching_mode() and read_position(), and a changed file restarts the
  path from the moment it was written (at once, while teaching). Replace the file whole
  (write another, then rename it); a file that is not a path is logged and ignored.

log format (--log FILE): one JSON object per line, flushed at once, each with "time":
  {"statement": "arm.read_position()"}                 every line received, as text
  {"call": "arm.set_position", "args": [[0, -152, 210], 50], "result": true}
  {"call": "file.write", "file": "7.rob", "args": ["..."], "result": 128}
  {"call": "os.remove", "args": ["x.rob"], "error": "FileNotFoundError: ..."}
  {"event": "start"|"client"|"interrupt"|"marker"|"playback"|"overflow"|"fault"|
             "hand-path"|"stop", ...}

The link path is printed on standard output once the link is in place (and written to
--ready-file). SIGTERM, SIGINT and SIGHUP stop the arm and remove its link.
"""


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="virtual_arm.py", description=DESCRIPTION + (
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
    parser.add_argument("--start", type=parse_start, default=START_POSITION, metavar="X,Y,Z",
                        help="where the arm stands when it starts; must be within its reach "
                             "(default: 0,-160,210)")
    parser.add_argument("--teach-position", type=parse_triple, metavar="X,Y,Z",
                        help="where a hand moves the arm once arm.teaching_mode() is called "
                             "(default: it stays where it is)")
    parser.add_argument("--hand-path", metavar="FILE",
                        help="a hand moves the arm along this path in teach mode: a JSON list "
                             "of {\"t\": ms, \"x\", \"y\", \"z\"}; the arm watches the file "
                             "(see below)")
    parser.add_argument("--fault", nargs="+", metavar=("MODE", "N"),
                        help="misbehave on purpose: " + Fault.USAGE + " (see below)")
    parser.add_argument("--baud", type=parse_baud, metavar="N",
                        help="pace both directions of the line at N baud, 10 bits a byte "
                             "(default: as fast as the pseudo-terminal goes)")
    parser.add_argument("--no-binascii", dest="binascii", action="store_false",
                        help="offer no binascii module, as a firmware built without it")
    parser.add_argument("--rename-no-replace", dest="rename_replaces", action="store_false",
                        help="os.rename() refuses to rename over an existing file (OSError "
                             "EEXIST), as some file systems do; by default it replaces it, "
                             "as the arm's own does")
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
    if options.hand_path:
        options.hand_path = os.path.abspath(options.hand_path)
        try:
            HandPath.read(options.hand_path)
        except (OSError, ValueError) as error:
            parser.error(f"--hand-path {options.hand_path}: {error}")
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
    # SIGUSR1: the line goes as fast as the pseudo-terminal from now on, for a test that needed
    # a slow line only for a while.
    signal.signal(signal.SIGUSR1, lambda _signum, _frame: arm.request_unpace())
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

