"""The virtual arm as a process on its pseudo-terminal: survival, clients coming and going,
its link, and its way of stopping."""

import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from tests.support import DEADLINE_S, SCRIPT, ArmProcess, Client


class LineTest(unittest.TestCase):
    def setUp(self):
        self.arm = ArmProcess()
        self.client = Client(self.arm.link)

    def tearDown(self):
        self.client.close()
        self.arm.stop()

    def test_bad_input_never_kills_it(self):
        rows = [
            ("invalid UTF-8", b"\xff\xfe\xc3(\r\n"),
            ("NUL bytes", b"x = '\x00'\r\n"),
            ("random bytes", bytes(range(256)) * 64 + b"\r\n"),
            ("overlong line", b"a" * 100000 + b"\r\n"),
            ("unclosed bracket then interrupt", b"arm.set_position((0,\r\n\x03\r\n"),
            ("exit attempts", b"exit()\r\nraise SystemExit\r\nimport sys\r\n"),
            ("interrupt with nothing running", b"\x03\x03\x03\r\n"),
        ]
        for name, data in rows:
            with self.subTest(name):
                self.client.send(data)
                self.client.send(b"\x03\r\n")
                self.assertEqual(self.client.ask("6*7"), b"42\r\n>>> ")
                self.assertIsNone(self.arm.process.poll())

    def test_running_statement_is_interrupted(self):
        self.client.statement("while True: pass")
        self.client.statement("")
        self.client.read_until(lambda got: got.endswith(b"... \r\n"))
        self.client.send(b"\x03\r\n")
        reply = self.client.read_until(lambda got: b"KeyboardInterrupt" in got)
        self.assertIn(b"Traceback (most recent call last):", reply)
        self.assertEqual(self.client.ask("6*7"), b"42\r\n>>> ")

    def test_reopened_line_works_and_gets_no_stale_output(self):
        self.client.ask("1+1")
        self.client.statement("print('left unread')")
        self.client.close()
        self.client = Client(self.arm.link)
        self.assertEqual(self.client.ask("6*7"), b"42\r\n>>> ")
        self.client.close()
        self.client = Client(self.arm.link)
        self.assertEqual(self.client.ask("6*8"), b"48\r\n>>> ")


class UnpaceTest(unittest.TestCase):
    def test_sigusr1_lifts_the_pacing(self):
        # At 10 baud one exchange would take seconds a byte; unpaced it is answered at once.
        arm = ArmProcess("--baud", "10")
        client = Client(arm.link)
        try:
            arm.process.send_signal(signal.SIGUSR1)
            deadline = time.monotonic() + DEADLINE_S
            while not any(entry.get("event") == "baud" for entry in arm.entries()):
                self.assertLess(time.monotonic(), deadline, "no baud event in the log")
                time.sleep(0.01)
            self.assertEqual(client.ask("6*7"), b"42\r\n>>> ")
            self.assertIsNone(arm.process.poll())
        finally:
            client.close()
            arm.stop()


class StartStopTest(unittest.TestCase):
    def test_sigterm_removes_link_and_ready_file(self):
        with tempfile.TemporaryDirectory() as folder:
            ready = os.path.join(folder, "ready")
            arm = ArmProcess("--ready-file", ready, "--name", "arm-7")
            try:
                self.assertEqual(os.path.basename(arm.link), "arm-7")
                self.assertTrue(os.path.islink(arm.link))
                self.assertTrue(os.path.exists(arm.link))  # the target is a live device
                with open(ready, encoding="utf-8") as ready_file:
                    self.assertEqual(ready_file.read().strip(), arm.link)
                arm.process.send_signal(signal.SIGTERM)
                self.assertEqual(arm.process.wait(10), 0)
                self.assertFalse(os.path.lexists(arm.link))
                self.assertFalse(os.path.exists(ready))
                with open(arm.log, encoding="utf-8") as log:
                    last = json.loads(log.read().splitlines()[-1])
                self.assertEqual(last.get("event"), "stop")
            finally:
                arm.stop()

    def test_a_live_link_of_the_same_name_is_refused(self):
        arm = ArmProcess()
        try:
            second = subprocess.run(
                [sys.executable, SCRIPT, "--ports", arm.ports, "--files", arm.files],
                capture_output=True, timeout=10)
            self.assertNotEqual(second.returncode, 0)
            self.assertIn(b"in use", second.stderr)
            self.assertTrue(os.path.exists(arm.link))
        finally:
            arm.stop()

    def test_bad_options_are_refused_with_a_message(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        not_a_path = os.path.join(folder.name, "hand.json")
        with open(not_a_path, "w", encoding="utf-8") as hand:
            hand.write('[{"t": 0, "x": 1}]')
        for args in (["--speed", "0"], ["--origin", "1,2"], ["--fault", "loud"],
                     ["--name", "a/b"], ["--baud", "0"], ["--baud", "fast"],
                     ["--fault", "drop-bytes", "0"], ["--hand-path", not_a_path],
                     ["--start", "1,2"], ["--start", "0,-50,210"], ["--start", "0,-160,inf"]):
            with self.subTest(args=args):
                result = subprocess.run([sys.executable, SCRIPT, *args], capture_output=True,
                                        timeout=10)
                self.assertEqual(result.returncode, 2)
                self.assertIn(b"error", result.stderr)


if __name__ == "__main__":
    unittest.main()
