"""Starting a virtual arm process and talking to it over its line, for the tests."""

import json
import os
import select
import subprocess
import sys
import tempfile
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(os.path.dirname(HERE), "virtual_arm.py")
DEADLINE_S = 10.0


class ArmProcess:
    def __init__(self, *extra):
        self._folder = tempfile.TemporaryDirectory(prefix="virtual-arm-test-")
        root = self._folder.name
        self.ports = os.path.join(root, "ports")
        self.files = os.path.join(root, "files")
        self.log = os.path.join(root, "log.jsonl")
        self.process = subprocess.Popen(
            [sys.executable, SCRIPT, "--ports", self.ports, "--files", self.files,
             "--log", self.log, "--speed", "50", *extra],
            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        ready, _, _ = select.select([self.process.stdout], [], [], DEADLINE_S)
        if not ready:
            self.stop()
            raise AssertionError("the virtual arm did not announce its link")
        self.link = self.process.stdout.readline().decode().strip()

    def entries(self):
        """The call log so far, one object per complete line."""
        try:
            with open(self.log, encoding="utf-8") as log:
                lines = log.read().split("\n")[:-1]
        except FileNotFoundError:
            return []
        return [json.loads(line) for line in lines]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(DEADLINE_S)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self._folder.cleanup()


class Client:
    """A raw line to the arm, framing statements as the program does."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(self.fd)
        self.hung_up = False
        self._unread = b""

    def close(self):
        os.close(self.fd)

    def send(self, data):
        """Writes everything, reading meanwhile so that the arm's echo never stalls the line."""
        view = memoryview(data)
        end = time.monotonic() + DEADLINE_S
        while view and time.monotonic() < end:
            readable, writable, _ = select.select([self.fd], [self.fd], [], 1.0)
            if readable:
                try:
                    self._unread += os.read(self.fd, 65536)
                except (BlockingIOError, OSError):
                    pass
            if writable:
                try:
                    view = view[os.write(self.fd, view):]
                except BlockingIOError:
                    pass
        if view:
            raise AssertionError("the line took no more input")

    def statement(self, text):
        self.send(text.encode() + b"\r\n")

    def read_until(self, done, deadline_s=DEADLINE_S):
        """Everything received until done(received) holds, the deadline passes or the line
        hangs up."""
        received, self._unread = self._unread, b""
        end = time.monotonic() + deadline_s
        while not done(received):
            remaining = end - time.monotonic()
            if remaining <= 0:
                break
            ready, _, _ = select.select([self.fd], [], [], remaining)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except BlockingIOError:
                continue
            except OSError:
                self.hung_up = True
                break
            received += chunk
        return received

    def ask(self, text):
        """Sends a statement; returns what follows its echo up to the next prompt."""
        echo = text.encode() + b"\r\n"
        self.statement(text)
        received = self.read_until(lambda got: echo in got and got.endswith(b">>> "))
        return received.split(echo, 1)[-1]
