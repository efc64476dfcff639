"""The prompt as the program meets it over the line: the order of echo, output and prompt, the
modules it offers, the drop-bytes fault and a paced line."""

import json
import os
import tempfile
import time
import unittest
import zlib

from tests.support import ArmProcess, Client


def write_statement(data):
    return "fp.write(" + repr(bytes(data)) + ")"


class PromptTest(unittest.TestCase):
    def start(self, *options):
        arm = ArmProcess(*options)
        self.addCleanup(arm.stop)
        client = Client(arm.link)
        self.addCleanup(client.close)
        return arm, client

    def test_echo_then_output_then_prompt(self):
        # Sent in one go, as a client that does not wait would: each line is still answered
        # in turn, exactly as an interactive prompt answers typed lines.
        lines = ["1+1", "print('a')", "x=1", "for i in range(2):", "  print(i)", ""]
        expected = (b"1+1\r\n2\r\n>>> print('a')\r\na\r\n>>> x=1\r\n>>> for i in range(2):\r\n"
                    b"...   print(i)\r\n... \r\n0\r\n1\r\n>>> ")
        for options in ((), ("--baud", "19200")):
            with self.subTest(options=options):
                _, client = self.start(*options)
                client.send("".join(line + "\r\n" for line in lines).encode())
                self.assertEqual(client.read_until(lambda got: got.endswith(b"0\r\n1\r\n>>> ")),
                                 expected)

    def test_prompt_follows_the_stored_write(self):
        piece = bytes(range(32, 127)) * 10 + b"\r" * 50
        for options in ((), ("--baud", "9600")):
            with self.subTest(options=options):
                arm, client = self.start(*options)
                self.assertEqual(client.ask("fp = open('7.rob','wb')"), b">>> ")
                self.assertEqual(client.ask(write_statement(piece)),
                                 str(len(piece)).encode() + b"\r\n>>> ")
                with open(os.path.join(arm.files, "7.rob"), "rb") as stored:
                    self.assertEqual(stored.read(), piece)

    def test_interrupt_leaves_a_late_change_made_and_a_hung_one_undone(self):
        rows = [("late-files", "b.rob"), ("hung-files", "a.rob")]
        for fault, left in rows:
            with self.subTest(fault=fault):
                arm, client = self.start("--fault", fault, "5000")
                self.assertEqual(client.ask("fp = open('a.rob','w')"), b">>> ")
                self.assertEqual(client.ask("fp.close()"), b">>> ")
                client.statement("import os")
                client.statement("os.rename('a.rob','b.rob')")
                # Interrupted once the rename runs, as a client does after its answer's time.
                deadline = time.monotonic() + 5
                while not any(e.get("fault") == fault for e in arm.entries()):
                    self.assertLess(time.monotonic(), deadline)
                    time.sleep(0.01)
                client.send(b"\x03\r\n")
                answer = client.read_until(lambda got: b"KeyboardInterrupt" in got
                                           and got.endswith(b">>> "), deadline_s=4.0)
                self.assertIn(b"KeyboardInterrupt", answer)  # well before the 5 s were over
                self.assertEqual(client.ask("os.listdir()"), f"['{left}']\r\n>>> ".encode())

    def test_interrupted_slow_move_leaves_the_arm_where_it_stood(self):
        arm, client = self.start("--fault", "slow-moves", "5000")
        client.statement("arm.set_position((0,-150,210),50)")
        deadline = time.monotonic() + 5
        while not any(e.get("fault") == "slow-moves" for e in arm.entries()):
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.01)
        client.send(b"\x03\r\n")
        answer = client.read_until(lambda got: b"KeyboardInterrupt" in got
                                   and got.endswith(b">>> "), deadline_s=4.0)
        self.assertIn(b"KeyboardInterrupt", answer)  # well before the 5 s were over
        self.assertEqual(client.ask("arm.read_position()"), b"(0, -160, 210)\r\n>>> ")

    def test_modules_offered(self):
        crc = str(zlib.crc32(b"hello world")).encode() + b"\r\n>>> "
        failed = b"Traceback (most recent call last):"
        rows = [
            ("crc32", (), ["import binascii"], "binascii.crc32(b'hello world')", crc, b""),
            ("crc32 from a start value", (), ["import ubinascii as b"],
             "b.crc32(b'world', b.crc32(b'hello '))", crc, b""),
            ("no binascii", ("--no-binascii",), [], "import binascii", failed, b"ImportError"),
            ("no ubinascii", ("--no-binascii",), [], "import ubinascii", failed, b"ImportError"),
            ("os.stat size", (), ["import os", "fp = open('7.rob','w')", "fp.write(b'abcde')",
                                  "fp.close()"], "os.stat('7.rob')[6]", b"5\r\n>>> ", b""),
            ("start position", ("--start", "120,-130.4,90"), [], "arm.read_position()",
             b"(120, -130, 90)\r\n>>> ", b""),
            ("os.stat of a missing file", (), ["import os"], "os.stat('none.rob')", failed,
             b"[Errno 2]"),
        ]
        for name, options, before, statement, reply_start, holds in rows:
            with self.subTest(name):
                _, client = self.start(*options)
                for first in before:
                    self.assertTrue(client.ask(first).endswith(b">>> "))
                reply = client.ask(statement)
                self.assertTrue(reply.startswith(reply_start), reply)
                self.assertIn(holds, reply)

    def test_drop_bytes_answers_in_full_but_size_and_crc_tell(self):
        arm, client = self.start("--fault", "drop-bytes")
        pieces = [bytes([65 + i]) * 128 for i in range(3)]
        client.ask("import os")
        client.ask("import binascii")
        client.ask("fp = open('7.rob','w')")
        for piece in pieces:
            self.assertEqual(client.ask(write_statement(piece)), b"128\r\n>>> ")
        client.ask("fp.close()")
        sent = b"".join(pieces)
        self.assertEqual(client.ask("os.stat('7.rob')[6]"), b"383\r\n>>> ")
        client.ask("f = open('7.rob','rb')")
        client.ask("crc = 0")
        # The file's CRC as the program computes it on the arm: read in chunks.
        client.statement("for chunk in iter(lambda: f.read(100), b''): "
                         "crc = binascii.crc32(chunk, crc)")
        client.statement("")
        self.assertNotIn(b"Traceback", client.read_until(lambda got: got.endswith(b">>> ")))
        crc = int(client.ask("crc").split(b"\r\n")[0])
        with open(os.path.join(arm.files, "7.rob"), "rb") as stored:
            self.assertEqual(crc, zlib.crc32(stored.read()))
        self.assertNotEqual(crc, zlib.crc32(sent))


class HandPathOverTheLineTest(unittest.TestCase):
    """The hand path as a test of recording a taught motion uses it: the file set while the
    arm runs, read-backs over the line."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.file = os.path.join(folder.name, "hand.json")  # not there yet
        self.arm = ArmProcess("--hand-path", self.file)
        self.client = Client(self.arm.link)

    def tearDown(self):
        self.client.close()
        self.arm.stop()

    def set_path(self, points):
        with open(self.file + ".new", "w", encoding="utf-8") as new:
            json.dump([{"t": t, "x": x, "y": y, "z": z} for t, (x, y, z) in points], new)
        os.replace(self.file + ".new", self.file)

    def follow(self, last):
        """The distinct positions read until `last` comes, and when it came."""
        seen = []
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            reply = self.client.ask("arm.read_position()")
            if not seen or seen[-1] != reply:
                seen.append(reply)
            if reply == last:
                break
        return seen, time.monotonic()

    def test_reads_follow_the_path_and_its_changes(self):
        a, b, c = b"(120, -130, 90)\r\n>>> ", b"(-150, -200, 40)\r\n>>> ", b"(0, -250, 10)\r\n>>> "
        self.assertEqual(self.client.ask("arm.teaching_mode()"), b">>> ")
        set_at = time.monotonic()
        self.set_path([(0, (120, -130, 90)), (500, (-150, -200, 40))])  # while teaching
        seen, at = self.follow(b)
        self.assertEqual(seen, [a, b])
        # The path starts when the file was written; file times run a few ms behind.
        self.assertGreaterEqual(at - set_at, 0.45)
        self.set_path([(500, (0, -250, 10))])
        self.assertEqual(self.follow(c)[0], [b, c])


class BaudTest(unittest.TestCase):
    """Lower bounds only: 1000 bytes at 9600 baud take about 1.04 s on the line."""

    BOUND_S = 0.9

    def setUp(self):
        self.arm = ArmProcess("--baud", "9600")
        self.client = Client(self.arm.link)

    def tearDown(self):
        self.client.close()
        self.arm.stop()

    def test_received_bytes_are_taken_at_the_line_rate(self):
        statement = "x = b'" + "a" * 992 + "'"  # with CR LF: 1000 bytes
        start = time.monotonic()
        self.client.statement(statement)
        # The echo runs along as the bytes come in; the prompt follows the last of them.
        self.assertTrue(self.client.read_until(lambda got: got.endswith(b"'\r\n>>> ")))
        self.assertGreaterEqual(time.monotonic() - start, self.BOUND_S)

    def test_echo_follows_each_byte_before_the_line_ends(self):
        # As a terminal echoes: the part of a line received so far comes back before the line
        # is complete, so the echo of a long statement overlaps its sending.
        self.client.send(b"x = 1")
        self.assertEqual(self.client.read_until(lambda got: got.endswith(b"x = 1")), b"x = 1")
        self.client.send(b"7\r\n")
        self.assertEqual(self.client.read_until(lambda got: got.endswith(b">>> ")),
                         b"7\r\n>>> ")
        self.assertEqual(self.client.ask("x"), b"17\r\n>>> ")

    def test_sent_bytes_go_out_at_the_line_rate(self):
        self.client.statement("print('b' * 1000)")
        self.client.read_until(lambda got: b"b" in got)  # the output begins
        start = time.monotonic()
        reply = self.client.read_until(lambda got: got.endswith(b">>> "))
        self.assertGreaterEqual(time.monotonic() - start, self.BOUND_S)
        self.assertTrue(reply.endswith(b"b\r\n>>> "))


if __name__ == "__main__":
    unittest.main()
