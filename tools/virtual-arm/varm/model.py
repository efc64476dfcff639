"""The arm's model: reach, teach mode, nozzle, and action groups played in the background."""

import json
import math
import threading
import time

from .calllog import Logged, logged
from .checks import real, triple
from .files import interruptible_sleep
from .hand import HandPath

DEFAULT_ORIGIN = (0.0, -163.5, 212.5)
START_POSITION = (0, -160, 210)
REACH_RADIUS = (100.0, 330.0)
REACH_HEIGHT = (0.0, 300.0)
NOZZLE_RANGE = (-90.0, 90.0)
STOP_JOIN_S = 2.0            # bound on waiting for a playback thread to end


class Arm(Logged):
    """The reach model: a target is reachable when its horizontal radius and height are in range.
    In teach mode a hand may move the arm along a path (hand.HandPathFile)."""

    def __init__(self, log, origin=DEFAULT_ORIGIN, teach_position=None, start=START_POSITION,
                 hand=None, clock=time.monotonic, miss_read_every=0, slow_move_s=0.0,
                 wait=None):
        self._log = log
        self._miss_read_every = miss_read_every  # every Nth read prints nothing; 0: none
        # A move takes this long before the arm goes, so an interrupt leaves it where it
        # stood; 0: at once.
        self._slow_move_s = slow_move_s
        self._wait = wait or interruptible_sleep
        self._reads = 0
        self._lock = threading.Lock()
        self.ORIGIN = tuple(float(c) for c in origin)
        self._teach_position = teach_position
        self._position = tuple(start)
        self.teaching = False
        self._hand = hand
        self._clock = clock
        self._path = HandPath()
        self._path_start = None  # clock time the hand started the path, while teaching
        self._followed_at = 0.0  # clock time of the last look at the hand
        self._path_from = None   # where the arm was then
        self._teach_since = None

    def __repr__(self):
        return "<arm>"

    @staticmethod
    def reachable(x, y, z):
        radius = math.hypot(x, y)
        return (REACH_RADIUS[0] <= radius <= REACH_RADIUS[1]
                and REACH_HEIGHT[0] <= z <= REACH_HEIGHT[1])

    def _leave_teaching(self):
        self.teaching = False
        self._path_start = None

    def _hand_at(self, moment):
        if self._path_start is None:
            return self._position
        return self._path.position((moment - self._path_start) * 1000.0, self._path_from)

    def _follow_hand(self):
        """Brings the position up to where the hand has moved the arm by now; a path changed
        while teaching restarts from where the hand held the arm when it was changed."""
        now = self._clock()
        if self._hand is not None:
            update = self._hand.poll()
            if update is not None:
                path, age = update
                if self.teaching:
                    start = min(now, max(now - age, self._teach_since))
                    # File times run a few ms behind the clock: never take the arm back to
                    # a point before one a read has already reported.
                    self._path_from = self._hand_at(max(start, self._followed_at))
                    self._path_start = start
                self._path = path
        if self.teaching and self._path_start is not None:
            self._position = self._hand_at(now)
        self._followed_at = now

    def move_to(self, position):
        """Moves when reachable; the caller learns whether it did."""
        if not self.reachable(*position):
            return False
        with self._lock:
            self._position = tuple(position)
            self._leave_teaching()
        return True

    @logged("arm.set_position")
    def set_position(self, position, ms=1000):
        target = triple(position, "position")
        if real(ms, "duration") < 0:
            raise ValueError("duration must not be negative")
        if self._slow_move_s:
            self._log.record(event="fault", fault="slow-moves", delay=self._slow_move_s)
            self._wait(self._slow_move_s)
        return self.move_to(target)

    @logged("arm.read_position")
    def read_position(self):
        with self._lock:
            self._follow_hand()
            self._reads += 1
            if self._miss_read_every and self._reads % self._miss_read_every == 0:
                # None: the prompt prints no result, only its next prompt.
                self._log.record(event="fault", fault="miss-read", read=self._reads)
                return None
            return tuple(int(round(c)) for c in self._position)

    @logged("arm.go_home")
    def go_home(self, ms=1500):
        if real(ms, "duration") < 0:
            raise ValueError("duration must not be negative")
        with self._lock:
            # The origin has fractions; the arm stands on the nearest whole millimetres.
            self._position = tuple(int(round(c)) for c in self.ORIGIN)
            self._leave_teaching()

    @logged("arm.teaching_mode")
    def teaching_mode(self):
        with self._lock:
            self._follow_hand()
            self.teaching = True
            self._teach_since = self._clock()
            # Stands for the user's hand moving the arm while it is free.
            if self._teach_position is not None:
                self._position = tuple(self._teach_position)
            if self._hand is not None:
                self._path_start, self._path_from = self._teach_since, self._position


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
        angle = real(angle, "angle")
        if not NOZZLE_RANGE[0] <= angle <= NOZZLE_RANGE[1]:
            raise ValueError(f"angle {angle} out of range -90..90")
        if real(ms, "duration") < 0:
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
            duration = real(action["Duration"], "Duration")
            position = tuple(real(values[key], key) for key in ("x", "y", "z"))
            nozzle = real(values.get("nozzle", 0), "nozzle")
            suck = real(values.get("suck", 0), "suck")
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
                if not self._arm.move_to(position):
                    # The controller's move answers False for a point out of reach, and the
                    # group goes on with the next row.
                    self._log.record(event="refused", row=index)
                    self._emit(b"False\r\n")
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
