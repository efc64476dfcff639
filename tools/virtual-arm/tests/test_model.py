"""The virtual arm's insides, without a line: reach, origin, playback, file area, framing."""

import errno
import json
import os
import random
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from varm.calllog import CallLog  # noqa: E402
from varm.faults import Fault, garbage_reply  # noqa: E402
from varm.files import BinasciiStandIn, FileArea, OsStandIn  # noqa: E402
from varm.hand import HandPath, HandPathFile  # noqa: E402
from varm.line import LineAssembler  # noqa: E402
from varm.model import START_POSITION, Arm, Nozzle, Playback, parse_actions  # noqa: E402


class ListLog(CallLog):
    def __init__(self):
        super().__init__(None)
        self.entries = []

    def record(self, **fields):
        self.entries.append(fields)


class ReachTest(unittest.TestCase):
    def test_reach_model(self):
        rows = [
            ("inside", (0, -152, 210), True),
            ("inner radius edge", (0, -100, 0), True),
            ("outer radius edge", (330, 0, 300), True),
            ("diagonal inside", (200, -200, 50), True),
            ("radius too small", (0, -99, 210), False),
            ("radius too large", (240, -240, 210), False),
            ("below the table", (0, -160, -1), False),
            ("too high", (0, -160, 301), False),
        ]
        for name, target, reachable in rows:
            with self.subTest(name):
                log = ListLog()
                arm = Arm(log)
                self.assertIs(arm.set_position(target, 50), reachable)
                expected = target if reachable else START_POSITION
                self.assertEqual(arm.read_position(), tuple(expected))
                self.assertEqual(log.entries[0]["call"], "arm.set_position")
                self.assertIs(log.entries[0]["result"], reachable)

    def test_slow_move_waits_before_the_arm_goes(self):
        seen = []
        log = ListLog()
        arm = Arm(log, slow_move_s=2.0,
                  wait=lambda seconds: seen.append((seconds, arm.read_position())))
        self.assertIs(arm.set_position((0, -150, 210), 50), True)
        self.assertEqual(seen, [(2.0, START_POSITION)])  # still where it stood while it waited
        self.assertEqual(arm.read_position(), (0, -150, 210))
        self.assertEqual([e["fault"] for e in log.entries if e.get("event") == "fault"],
                         ["slow-moves"])

    def test_bad_arguments_raise(self):
        arm = Arm(ListLog())
        for args in [((0, -152), 50), (("a", -152, 210), 50), (5, 50), ((0, -152, 210), -1),
                     ((float("nan"), -152, 210), 50)]:
            with self.subTest(args=args):
                with self.assertRaises((TypeError, ValueError)):
                    arm.set_position(*args)
                self.assertEqual(arm.read_position(), START_POSITION)

    def test_go_home_rounds_the_origin_half_to_even(self):
        rows = [((0.0, -163.5, 212.5), (0, -164, 212)), ((1.5, -150.49, 100.5), (2, -150, 100))]
        for origin, home in rows:
            with self.subTest(origin=origin):
                arm = Arm(ListLog(), origin=origin)
                self.assertEqual(arm.ORIGIN, origin)
                self.assertTrue(all(isinstance(c, float) for c in arm.ORIGIN))
                arm.go_home(1500)
                self.assertEqual(arm.read_position(), home)

    def test_miss_read_prints_nothing_every_nth_read(self):
        log = ListLog()
        arm = Arm(log, miss_read_every=3)
        reads = [arm.read_position() for _ in range(6)]
        self.assertEqual(reads, [START_POSITION, START_POSITION, None] * 2)
        self.assertEqual([e["read"] for e in log.entries if e.get("fault") == "miss-read"],
                         [3, 6])

    def test_teaching_mode_takes_the_hand_position(self):
        arm = Arm(ListLog(), teach_position=(120.0, -130.0, 90.0))
        arm.teaching_mode()
        self.assertTrue(arm.teaching)
        self.assertEqual(arm.read_position(), (120, -130, 90))
        self.assertTrue(arm.set_position((0, -152, 210), 50))
        self.assertFalse(arm.teaching)

    def test_nozzle_angle_range(self):
        nozzle = Nozzle(ListLog())
        nozzle.set_angle(-90, 1000)
        nozzle.set_angle(90, 1000)
        for angle in (-91, 90.5, "10"):
            with self.subTest(angle=angle), self.assertRaises((ValueError, TypeError)):
                nozzle.set_angle(angle, 1000)
        self.assertEqual(nozzle.angle, 90)


class Clocks:
    """A monotonic and a wall clock that a test moves on together."""

    def __init__(self):
        self.now = 1000.0
        self.wall_start = 1.7e9

    def monotonic(self):
        return self.now

    def wall(self):
        return self.wall_start + self.now

    def advance(self, ms):
        self.now += ms / 1000.0


A, B, C = (120, -130, 90), (-150, -200, 40), (0, -250, 10)


def path_json(points):
    return json.dumps([{"t": t, "x": p[0], "y": p[1], "z": p[2]} for t, p in points])


class HandPathTest(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.file = os.path.join(self._folder.name, "hand.json")
        self.clocks = Clocks()
        self.log = ListLog()
        self.arm = Arm(self.log, hand=HandPathFile(self.file, self.log, wall=self.clocks.wall),
                       clock=self.clocks.monotonic)

    def tearDown(self):
        self._folder.cleanup()

    def set_path(self, points):
        """Replaces the file whole, dated now on the wall clock."""
        with open(self.file + ".new", "w", encoding="utf-8") as new:
            new.write(points if isinstance(points, str) else path_json(points))
        stamp = int(self.clocks.wall() * 1e9)
        os.utime(self.file + ".new", ns=(stamp, stamp))
        os.replace(self.file + ".new", self.file)

    def reads(self, steps):
        """The position read after each step of so many milliseconds."""
        found = []
        for ms in steps:
            self.clocks.advance(ms)
            found.append(self.arm.read_position())
        return found

    def test_position_along_a_path(self):
        path = HandPath([(300, B), (100, A)])  # taken in time order
        rows = [(0, START_POSITION), (99.9, START_POSITION), (100, A), (299, A), (300, B),
                (10**9, B)]
        for elapsed, expected in rows:
            with self.subTest(elapsed=elapsed):
                self.assertEqual(path.position(elapsed, START_POSITION), expected)
        self.assertEqual(HandPath().position(500, A), A)

    def test_invalid_paths_raise_value_error(self):
        for text in ["", "{}", "[1]", '[{"t": 0, "x": 1, "y": 2}]', '[{"t": -1, "x": 1, "y": 2, "z": 3}]',
                     '[{"t": 0, "x": "1", "y": 2, "z": 3}]', '[{"t": true, "x": 1, "y": 2, "z": 3}]',
                     '[{"t": 0, "x": NaN, "y": 2, "z": 3}]']:
            with self.subTest(text=text), self.assertRaises(ValueError):
                HandPath.parse(text)

    def test_the_path_starts_with_teaching_mode(self):
        self.set_path([(100, A), (300, B)])
        self.assertEqual(self.reads([0, 1000]), [START_POSITION] * 2)  # not teaching: still
        self.arm.teaching_mode()
        self.assertEqual(self.reads([0, 99, 2, 150, 50, 5000]),
                         [START_POSITION, START_POSITION, A, A, B, B])
        reads = [e for e in self.log.entries if e.get("call") == "arm.read_position"]
        self.assertEqual(len(reads), 8)  # every read is logged

    def test_a_path_set_while_teaching_starts_when_it_was_written(self):
        self.arm.teaching_mode()
        self.assertEqual(self.reads([500]), [START_POSITION])  # no file yet: the hand rests
        self.set_path([(0, A), (400, B)])
        self.assertEqual(self.reads([300, 101, 500]), [A, B, B])
        self.set_path([(200, C)])
        # Read only 150 ms after the change: the hand still holds the arm where it was.
        self.assertEqual(self.reads([150, 51]), [B, C])

    def test_leaving_teach_mode_ends_the_path(self):
        self.set_path([(0, A), (100, C)])
        self.arm.teaching_mode()
        self.assertEqual(self.reads([0]), [A])
        self.assertTrue(self.arm.set_position((0, -152, 210), 50))
        self.assertEqual(self.reads([200]), [(0, -152, 210)])
        self.arm.teaching_mode()  # teaching again restarts the path from its start
        self.assertEqual(self.reads([0, 101]), [A, C])

    def test_a_file_that_is_not_a_path_is_logged_and_ignored(self):
        self.set_path([(0, A), (1000, B)])
        self.arm.teaching_mode()
        self.set_path("[{\"t\": 0")
        self.assertEqual(self.reads([0, 1000]), [A, B])
        self.assertTrue(any("error" in e for e in self.log.entries
                            if e.get("event") == "hand-path"))


def action_file(durations, out_of_reach=()):
    actions = [{"Duration": d, "Values": {"x": 0, "y": -150 - i,
                                          "z": 9000 if i in out_of_reach else 200, "nozzle": 0,
                                          "suck": i % 2}} for i, d in enumerate(durations)]
    return json.dumps({"Actions": actions}, indent=4).replace("\n", "\r").encode()


class PlaybackTest(unittest.TestCase):
    def play(self, durations, times, speed, stop_after=None, out_of_reach=()):
        emitted, waits = [], []

        def wait(seconds):
            waits.append(seconds)
            return stop_after is not None and len(waits) >= stop_after

        log = ListLog()
        playback = Playback(parse_actions(action_file(durations, out_of_reach)), times, speed,
                               Arm(log), Nozzle(log), emitted.append, log, wait=wait)
        playback.start()
        playback._thread.join(10)
        self.assertFalse(playback.is_alive())
        return [e.decode() for e in emitted], waits

    def test_markers_and_scaled_waits(self):
        emitted, waits = self.play([1000, 500, 0], times=1, speed=20)
        self.assertEqual(emitted, ["$$>0<$$\r\n", "$$>1<$$\r\n", "$$>2<$$\r\n", "$$>end<$$\r\n"])
        self.assertEqual(waits, [0.05, 0.025, 0.0])

    def test_times_repeats_then_one_end(self):
        emitted, _ = self.play([100, 100], times=2, speed=1)
        self.assertEqual(emitted, ["$$>0<$$\r\n", "$$>1<$$\r\n", "$$>0<$$\r\n", "$$>1<$$\r\n",
                                   "$$>end<$$\r\n"])

    def test_a_move_out_of_reach_answers_false_after_its_marker(self):
        emitted, waits = self.play([100, 100, 100], times=1, speed=1, out_of_reach=(1,))
        self.assertEqual(emitted, ["$$>0<$$\r\n", "$$>1<$$\r\n", "False\r\n", "$$>2<$$\r\n",
                                   "$$>end<$$\r\n"])
        self.assertEqual(len(waits), 3)  # the refused row still takes its time

    def test_stop_gives_no_end_marker(self):
        emitted, waits = self.play([100, 100, 100], times=1, speed=1, stop_after=2)
        self.assertEqual(emitted, ["$$>0<$$\r\n", "$$>1<$$\r\n"])
        self.assertEqual(len(waits), 2)

    def test_invalid_action_files_raise_value_error(self):
        for text in [b"", b"\xff", b"[]", b'{"Actions": 3}', b'{"Actions": [{"Duration": 5}]}',
                     b'{"Actions": [{"Duration": -1, "Values": {"x": 0, "y": 0, "z": 0}}]}',
                     b'{"Actions": [{"Duration": 5, "Values": {"x": "a", "y": 0, "z": 0}}]}']:
            with self.subTest(text=text), self.assertRaises(ValueError):
                parse_actions(text)


class FileAreaTest(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.outside = os.path.join(self._folder.name, "outside")
        self.root = os.path.join(self._folder.name, "area")
        os.mkdir(self.outside)
        os.mkdir(self.root)
        self.area = FileArea(self.root, ListLog())

    def tearDown(self):
        self._folder.cleanup()

    def test_names_that_leave_the_area_raise_os_error(self):
        for name in ["../x", "/etc/passwd", "a/b", "..", ".", "", "a\\b", "x\0y", "a..b",
                     os.path.join(self.outside, "x")]:
            with self.subTest(name=name):
                with self.assertRaises(OSError):
                    self.area.open(name, "w")
                with self.assertRaises(OSError):
                    self.area.remove(name)
        self.assertEqual(os.listdir(self.outside), [])
        self.assertEqual(self.area.listdir(), [])

    def test_link_inside_the_area_is_not_followed(self):
        os.symlink(os.path.join(self.outside, "target"), os.path.join(self.root, "link.rob"))
        with self.assertRaises(OSError):
            self.area.open("link.rob", "w")
        self.assertEqual(os.listdir(self.outside), [])

    def test_write_takes_bytes_and_text_and_returns_the_byte_count(self):
        stored = self.area.open("7.rob", "w")
        self.assertEqual(stored.write(b"{\r  'x'"), 7)
        self.assertEqual(stored.write("é"), 2)
        stored.close()
        with self.assertRaises(ValueError):
            stored.write(b"late")
        with open(os.path.join(self.root, "7.rob"), "rb") as written:
            self.assertEqual(written.read(), "{\r  'x'é".encode())
        self.assertEqual(self.area.read_bytes("7.rob"), "{\r  'x'é".encode())

    def test_failing_writes_leave_the_file_empty(self):
        self.area.fail_writes = True
        stored = self.area.open("7.rob", "w")
        with self.assertRaises(OSError):
            stored.write(b"abc")
        stored.close()
        self.assertEqual(self.area.read_bytes("7.rob"), b"")

    def test_stat_gives_the_size_at_index_6(self):
        rows = [("empty", b""), ("text", b"{\r}"), ("CJK", "中文".encode()),
                ("binary", bytes(range(256)) * 40)]
        os_stand_in = OsStandIn(self.area)
        for name, content in rows:
            with self.subTest(name):
                with self.area.open("f.rob", "wb") as stored:
                    stored.write(content)
                info = os_stand_in.stat("f.rob")
                self.assertEqual(len(info), 10)
                self.assertEqual(info[6], len(content))
                self.assertEqual(info[0], 0x8000)  # a regular file
        self.assertEqual(os_stand_in.stat("")[0], 0x4000)  # the area is a folder
        for name in ("missing.rob", "../x"):
            with self.subTest(name=name), self.assertRaises(OSError):
                os_stand_in.stat(name)

    def test_crc32_read_in_chunks_equals_zlib(self):
        binary = (("rb", 1), ("rb", 128), ("rb", 1000))
        text = binary + (("r", 7), ("r", 128))  # read(n) in text counts characters
        rows = [("empty", b"", text), ("action file", action_file([1000, 500]), text),
                ("CJK across chunk edges", "中文动作组 é".encode() * 40, text),
                ("random bytes", random.Random(7).randbytes(3000), binary)]
        binascii = BinasciiStandIn(ListLog())
        for name, content, reads in rows:
            with open(os.path.join(self.root, "f.rob"), "wb") as host:
                host.write(content)
            for mode, chunk in reads:
                with self.subTest(name, mode=mode, chunk=chunk):
                    crc, pieces = 0, []
                    with self.area.open("f.rob", mode) as stored:
                        while piece := stored.read(chunk):
                            self.assertLessEqual(len(piece), chunk)
                            pieces.append(piece)
                            data = piece if mode == "rb" else piece.encode()
                            crc = binascii.crc32(data, crc)
                    self.assertEqual(crc, zlib.crc32(content))
                    self.assertEqual("".join(pieces) if mode == "r" else b"".join(pieces),
                                     content.decode() if mode == "r" else content)

    def test_crc32_takes_bytes_only_and_a_start_value(self):
        binascii = BinasciiStandIn(ListLog())
        self.assertEqual(binascii.crc32(b"world", binascii.crc32(b"hello ")),
                         zlib.crc32(b"hello world"))
        self.assertEqual(binascii.crc32(bytearray(b"abc"), 0xFFFFFFFF),
                         zlib.crc32(b"abc", 0xFFFFFFFF))
        for args in (("abc",), (b"abc", "1"), (None,)):
            with self.subTest(args=args), self.assertRaises(TypeError):
                binascii.crc32(*args)

    def test_drop_bytes_answers_the_full_count_but_stores_one_byte_less(self):
        rows = [("second write", 2, [b"ab", b"", b"cdef", b"gh"], b"abcdfgh"),
                ("first write", 1, [b"xyz", b"123"], b"xz123"),
                ("one-byte write", 2, [b"a", b"b", b"c"], b"ac"),
                ("fewer writes than N", 5, [b"ab", b"cd"], b"abcd")]
        for name, nth, writes, stored_bytes in rows:
            with self.subTest(name):
                log = ListLog()
                area = FileArea(self.root, log, drop_write=nth)
                with area.open("7.rob", "w") as stored:
                    self.assertEqual([stored.write(data) for data in writes],
                                     [len(data) for data in writes])
                self.assertEqual(area.read_bytes("7.rob"), stored_bytes)
                dropped = [e for e in log.entries if e.get("event") == "fault"]
                self.assertEqual(len(dropped), 1 if stored_bytes != b"".join(writes) else 0)

    def test_write_faults_from_the_nth_write(self):
        writes = [b"ab", b"", b"cdef", b"gh"]
        rows = [("fails from the 2nd", dict(fail_from=2), b"ab", 2),
                ("fails from the 1st", dict(fail_from=1), b"", 0),
                ("flips the middle byte of the 2nd", dict(flip_write=2), b"abcddfgh", 8),
                ("stores the middle byte of the 2nd twice", dict(extra_write=2), b"abcdeefgh",
                 8)]
        for name, fault, stored_bytes, answered in rows:
            with self.subTest(name):
                area = FileArea(self.root, ListLog(), **fault)
                results = []
                with area.open("7.rob", "w") as stored:
                    for data in writes:
                        try:
                            results.append(stored.write(data))
                        except OSError:
                            results.append(None)
                self.assertEqual(sum(r for r in results if r), answered)
                self.assertEqual(area.read_bytes("7.rob"), stored_bytes)

    def test_os_stand_in(self):
        os_stand_in = OsStandIn(self.area)
        self.area.open("b.rob", "w").close()
        self.area.open("a.rob", "w").close()
        self.assertEqual(os_stand_in.listdir(), ["a.rob", "b.rob"])
        os_stand_in.remove("a.rob")
        self.assertEqual(os_stand_in.listdir(), ["b.rob"])
        with self.assertRaises(OSError) as raised:
            os_stand_in.remove("a.rob")
        self.assertNotIn(self.root, str(raised.exception))  # no host folder in the message

    def test_refused_removals_from_the_nth_keep_the_file(self):
        os_stand_in = OsStandIn(FileArea(self.root, ListLog(), refuse_remove_from=2))
        for name in ("a.rob", "b.rob", "c.rob"):
            self.area.open(name, "w").close()
        os_stand_in.remove("a.rob")
        for name in ("b.rob", "c.rob"):
            with self.subTest(name=name), self.assertRaises(OSError) as raised:
                os_stand_in.remove(name)
            self.assertEqual(raised.exception.errno, errno.EACCES)
        self.assertEqual(self.area.listdir(), ["b.rob", "c.rob"])

    def test_slow_crc32_waits_in_proportion_to_the_bytes(self):
        waits = []
        log = ListLog()
        binascii = BinasciiStandIn(log, seconds_per_byte=0.002, wait=waits.append)
        self.assertEqual(binascii.crc32(b"x" * 500, 7), zlib.crc32(b"x" * 500, 7))
        self.assertEqual(binascii.crc32(memoryview(b"ab")), zlib.crc32(b"ab"))
        self.assertEqual(waits, [1.0, 0.004])
        self.assertEqual([e.get("fault") for e in log.entries if "event" in e],
                         ["slow-crc", "slow-crc"])

    def test_slow_files_wait_before_listing_removing_and_renaming(self):
        waits = []
        log = ListLog()
        os_stand_in = OsStandIn(FileArea(self.root, log, slow_s=0.3, wait=waits.append))
        self.area.open("a.rob", "w").close()
        self.assertEqual(os_stand_in.listdir(), ["a.rob"])
        os_stand_in.rename("a.rob", "b.rob")
        os_stand_in.remove("b.rob")
        with self.assertRaises(OSError):
            os_stand_in.remove("b.rob")  # a missing file is told as late
        self.assertEqual(waits, [0.3] * 4)
        self.assertEqual([e.get("call") for e in log.entries if e.get("event") == "fault"],
                         ["os.listdir", "os.rename", "os.remove", "os.remove"])

    def test_late_files_answer_after_the_change_and_hung_files_before_it(self):
        for fault, present_during_wait in (("late", False), ("hung", True)):
            with self.subTest(fault=fault):
                log = ListLog()
                seen = []
                area = FileArea(self.root, log, wait=lambda _: seen.append(
                    sorted(os.listdir(self.root))), **{fault + "_s": 2.0})
                os_stand_in = OsStandIn(area)
                area.open("a.rob", "w").close()
                self.assertEqual(os_stand_in.listdir(), ["a.rob"])  # the listing never waits
                os_stand_in.rename("a.rob", "b.rob")
                os_stand_in.remove("b.rob")
                # What the file area held while each call waited: before or after its change.
                self.assertEqual(seen, [["a.rob"], ["b.rob"]] if present_during_wait
                                 else [["b.rob"], []])
                self.assertEqual([(e.get("fault"), e.get("call")) for e in log.entries
                                  if e.get("event") == "fault"],
                                 [(fault + "-files", "os.rename"),
                                  (fault + "-files", "os.remove")])

    def test_rename_replaces_or_refuses_an_existing_target(self):
        rows = [("new name", True, ["a.rob"], ("a.rob", "b.rob"), None, {"b.rob": b"a"}),
                ("over a file: replaced", True, ["a.rob", "b.rob"], ("a.rob", "b.rob"), None,
                 {"b.rob": b"a"}),
                ("over a file: refused", False, ["a.rob", "b.rob"], ("a.rob", "b.rob"),
                 errno.EEXIST, {"a.rob": b"a", "b.rob": b"b"}),
                ("refusing, to a new name", False, ["a.rob"], ("a.rob", "b.rob"), None,
                 {"b.rob": b"a"}),
                ("missing source", True, ["b.rob"], ("a.rob", "b.rob"), errno.ENOENT,
                 {"b.rob": b"b"}),
                ("target leaving the area", True, ["a.rob"], ("a.rob", "../b.rob"),
                 errno.EINVAL, {"a.rob": b"a"})]
        for name, replaces, present, (source, target), error, after in rows:
            with self.subTest(name):
                for stale in os.listdir(self.root):
                    os.unlink(os.path.join(self.root, stale))
                for file_name in present:
                    with self.area.open(file_name, "wb") as stored:
                        stored.write(file_name[:1].encode())
                log = ListLog()
                os_stand_in = OsStandIn(FileArea(self.root, log, rename_replaces=replaces))
                if error is None:
                    os_stand_in.rename(source, target)
                else:
                    with self.assertRaises(OSError) as raised:
                        os_stand_in.rename(source, target)
                    self.assertEqual(raised.exception.errno, error)
                    self.assertNotIn(self.root, str(raised.exception))
                self.assertEqual({n: self.area.read_bytes(n) for n in self.area.listdir()},
                                 after)
                self.assertEqual(log.entries[-1]["call"], "os.rename")
                self.assertEqual(log.entries[-1]["args"], [source, target])
                self.assertEqual("error" in log.entries[-1], error is not None)
        self.assertEqual(os.listdir(self.outside), [])


class LineAssemblerTest(unittest.TestCase):
    def test_framing(self):
        rows = [
            ("CR LF", [b"1+1\r\n"], [("echo", b"1+1"), ("line", b"1+1", b"1+1", False)]),
            ("LF alone", [b"a\nb\n"], [("echo", b"a"), ("line", b"a", b"a", False),
                                       ("echo", b"b"), ("line", b"b", b"b", False)]),
            ("CR LF split across reads", [b"a\r", b"\nb\r\n"],
             [("echo", b"a"), ("line", b"a", b"a", False),
              ("echo", b"b"), ("line", b"b", b"b", False)]),
            ("empty line", [b"\r\n"], [("line", b"", b"", False)]),
            # A terminal echoes what it has read so far, before the line is complete.
            ("partial line echoed at once", [b"fp.wr", b"ite(1)\r\n"],
             [("echo", b"fp.wr"), ("echo", b"ite(1)"), ("line", b"fp.write(1)",
                                                       b"fp.write(1)", False)]),
            ("interrupt as the program sends it", [b"\x03\r\n"],
             [("interrupt",), ("line", b"\x03", b"", False)]),
            ("interrupt abandons a partial line", [b"arm.rea", b"\x03x\r\n"],
             [("echo", b"arm.rea"), ("interrupt",), ("echo", b"x"),
              ("line", b"arm.rea\x03x", b"x", False)]),
            ("overlong", [b"a" * 20 + b"\r\n"],
             [("echo", b"a" * 16), ("line", b"a" * 16, b"a" * 16, True)]),
        ]
        for name, chunks, expected in rows:
            with self.subTest(name):
                assembler = LineAssembler(limit=16)
                events = [event for chunk in chunks for event in assembler.feed(chunk)]
                self.assertEqual(events, expected)


class FaultTest(unittest.TestCase):
    def test_parse(self):
        rows = [([], ""), (["silent"], "silent 1"), (["garbage"], "garbage 1"),
                (["silent", "2"], "silent 2"),
                (["traceback-on-write"], "traceback-on-write 1"),
                (["traceback-on-write", "3"], "traceback-on-write 3"),
                (["flip-byte"], "flip-byte 2"), (["flip-byte", "4"], "flip-byte 4"),
                (["vanish-after", "3"], "vanish-after 3"), (["vanish-after=2"], "vanish-after 2"),
                (["drop-bytes"], "drop-bytes 2"), (["drop-bytes", "5"], "drop-bytes 5"),
                (["extra-byte"], "extra-byte 2"), (["silent-open"], "silent-open 1"),
                (["silent-open", "2"], "silent-open 2"), (["refuse-remove"], "refuse-remove 1"),
                (["slow-crc"], "slow-crc 2000"), (["slow-crc", "500"], "slow-crc 500"),
                (["slow-files"], "slow-files 300"), (["slow-files", "50"], "slow-files 50"),
                (["late-files"], "late-files 3000"), (["hung-files", "400"], "hung-files 400"),
                (["slow-moves"], "slow-moves 2000"),
                (["miss-read"], "miss-read 3"), (["miss-read=1"], "miss-read 1")]
        for words, text in rows:
            with self.subTest(words=words):
                self.assertEqual(str(Fault.parse(words)), text)
        for words in (["loud"], ["vanish-after"], ["vanish-after", "x"], ["drop-bytes", "0"],
                      ["flip-byte", "0"], ["traceback-on-write", "x"], ["miss-read", "0"],
                      ["slow-crc", "-1"], ["silent", "0"], ["silent-opened"]):
            with self.subTest(words=words), self.assertRaises(ValueError):
                Fault.parse(words)

    def test_garbage_is_never_utf8_and_never_true_or_false(self):
        for _ in range(200):
            reply = garbage_reply()
            with self.assertRaises(UnicodeDecodeError):
                reply.decode("utf-8")
            self.assertNotIn(b"True", reply)
            self.assertNotIn(b"False", reply)


if __name__ == "__main__":
    unittest.main()
