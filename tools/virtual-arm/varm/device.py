"""The virtual arm on its pseudo-terminal: the port's link, the reader, clients coming and
going, and the parts put together."""

import errno
import fcntl
import os
import select
import stat
import struct
import sys
import termios
import time
import tty

from .calllog import CallLog
from .faults import Fault, garbage_reply
from .files import BinasciiStandIn, FileArea, OsStandIn
from .hand import HandPathFile
from .line import Line, LineAssembler, LineOut, Pacer
from .model import Arm, Nozzle, Robot
from .prompt import Prompt, make_namespace

ABSENT_POLL_S = 0.02         # how often a line without a client is checked for a new one
VANISH_DRAIN_S = 2.0         # bound on waiting for the client to read the last answer
VANISH_GRACE_S = 0.3         # the same when the line cannot be looked at
VANISH_SETTLED_S = 0.1       # how long the client's queue must stay empty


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


def _unread(fd):
    """Bytes waiting to be read on fd; 0 when it cannot tell."""
    try:
        return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, struct.pack("i", 0)))[0]
    except OSError:
        return 0


class VirtualArm:
    def __init__(self, options):
        self.options = options
        self.fault = options.fault
        self.log = CallLog(options.log)
        self.link = os.path.join(options.ports, options.name)
        fault = self.fault.count_for
        self.area = FileArea(
            options.files, self.log, fail_from=fault(Fault.TRACEBACK_ON_WRITE),
            drop_write=fault(Fault.DROP_BYTES), flip_write=fault(Fault.FLIP_BYTE),
            extra_write=fault(Fault.EXTRA_BYTE), silent_open=fault(Fault.SILENT_OPEN),
            refuse_remove_from=fault(Fault.REFUSE_REMOVE),
            rename_replaces=options.rename_replaces, slow_s=fault(Fault.SLOW_FILES) / 1e3,
            late_s=fault(Fault.LATE_FILES) / 1e3, hung_s=fault(Fault.HUNG_FILES) / 1e3)
        self._received = Pacer(options.baud)
        self.master = -1
        self.device = None
        self.line = None
        self.prompt = None
        self.robot = None
        self._stop_reason = None
        self._statements = 0
        self._deaf = False
        self._unpace_requested = False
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
        self.line = Line(self.master, self.log, Pacer(self.options.baud))
        self._make_link()

        hand = HandPathFile(self.options.hand_path, self.log) if self.options.hand_path else None
        arm = Arm(self.log, self.options.origin, self.options.teach_position,
                  start=self.options.start, hand=hand,
                  miss_read_every=self.fault.count_for(Fault.MISS_READ),
                  slow_move_s=self.fault.count_for(Fault.SLOW_MOVES) / 1e3)
        nozzle = Nozzle(self.log)
        self.robot = Robot(self.log, self.area, arm, nozzle, self.line.write, self.options.speed)
        binascii = (BinasciiStandIn(self.log, self.fault.count_for(Fault.SLOW_CRC) / 1e6)
                    if self.options.binascii else None)
        namespace = make_namespace(self.area, arm, nozzle, self.robot, OsStandIn(self.area),
                                   binascii)
        sys.stdout = LineOut(self.line)
        self.prompt = Prompt(namespace, sys.stdout, self.line, on_vanish=self.vanish)
        if not self.fault.quiet_for(1):
            self.prompt.start()
        self.log.record(event="start", link=self.link, device=self.device, pid=os.getpid(),
                        files=self.area.root, fault=str(self.fault), speed=self.options.speed,
                        start=self.options.start,
                        rename_replaces=self.options.rename_replaces,
                        baud=self.options.baud, binascii=self.options.binascii,
                        hand_path=self.options.hand_path)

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

    def request_unpace(self):
        """From a signal handler: the reader lifts the pacing (it may hold the log's lock
        right now, so the handler only asks)."""
        self._unpace_requested = True
        try:
            os.write(self._wake_w, b"!")
        except OSError:
            pass

    def _unpace(self):
        self._unpace_requested = False
        self._received.unpace()
        self.line.unpace()
        self.log.record(event="baud", baud=None)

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

    def _dispatch(self, event, arrived=None):
        if self._deaf:
            return
        if event[0] == "interrupt":
            self.log.record(event="interrupt")
            if self.prompt.is_alive() and not self.fault.quiet_for(self._statements + 1):
                self.prompt.interrupt()
            return
        # The line being echoed or run is the next statement.
        answers = not self.fault.quiet_for(self._statements + 1)
        if event[0] == "echo":
            if answers:
                self.prompt.echo(event[1], arrived)
            return
        _, raw, text, overlong = event
        self.log.record(statement=raw.decode("utf-8", "backslashreplace"))
        self._statements += 1
        if self.fault.mode == Fault.GARBAGE and not answers:
            self.line.write(garbage_reply())
        elif answers:
            self.prompt.feed(text, overlong)
        if self.fault.mode == Fault.VANISH_AFTER and self._statements >= self.fault.count:
            self._deaf = True
            if self.prompt.is_alive():
                self.prompt.vanish()  # after its answer to this statement
            else:
                self.vanish()

    def run(self):
        assembler = LineAssembler()
        streaming = False  # more bytes were waiting behind the last ones read
        both = select.poll()
        both.register(self.master, select.POLLIN)
        both.register(self._wake_r, select.POLLIN)
        wake_only = select.poll()
        wake_only.register(self._wake_r, select.POLLIN)
        while self._stop_reason is None:
            if self._unpace_requested:
                self._unpace()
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
                    data = os.read(self.master, self._received.slice())
                except BlockingIOError:
                    continue
                except OSError:
                    data = b""
                arrived = None
                if data and self._received.paced:
                    # Taken no faster than the line brings them; the rest waits in the
                    # pseudo-terminal, so the client's drain waits as on a real line. Bytes
                    # that were waiting already came right behind the last ones.
                    arrived = (self._received.follow(len(data)) if streaming
                               else self._received.due(len(data)))
                    streaming = _unread(self.master) > 0
                    if not self._wait_until(arrived, wake_only):
                        continue
                if data:
                    for event in assembler.feed(data):
                        self._dispatch(event, arrived)
                    continue
                self._set_present(False)
            elif events & (select.POLLHUP | select.POLLERR):
                self._set_present(False)

    def _wait_until(self, deadline, wake_only):
        """False when a stop is requested meanwhile."""
        while self._stop_reason is None:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return True
            # select takes the time to the microsecond; poll would round it up to a whole
            # millisecond, and the line would lose up to that much on every wait.
            readable, _, _ = select.select([self._wake_r], [], [], remaining)
            if readable:
                try:
                    os.read(self._wake_r, 4096)
                except OSError:
                    pass
        return False
