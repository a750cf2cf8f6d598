#!/usr/bin/env python3
"""vastik.exe in interactive mode on a console (Wine's console on a pseudo-terminal).

What is typed ahead while the program reads the input name is dropped; the output name is the next line typed
after the second prompt. The e2e cases cover the other half: input from a file or pipe loses no byte.

    typed_ahead.py VASTIK_EXE     (WINEPREFIX and the rest of Wine's environment as for the e2e cases)
"""
import os
import pty
import select
import struct
import sys
import tempfile
import time


def wav(samples):
    data = b"".join(struct.pack("<h", s) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt +
            b"data" + struct.pack("<I", len(data)) + data)


class Terminal:
    def __init__(self, argv, folder, error_to=None):
        """Starts `argv` in `folder` on a pseudo-terminal; standard error goes to the file `error_to` if given."""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            if error_to is not None:
                os.dup2(os.open(error_to, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), 2)
            os.execvp(argv[0], argv)
        self.seen = b""
        self.code = None

    def settle(self, quiet=1.0, limit=60.0):
        """Reads until the program has printed something and then nothing for `quiet` seconds."""
        start = len(self.seen)
        last = time.monotonic()
        deadline = last + limit
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.fd], [], [], 0.1)
            if ready:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:
                    return
                if not chunk:
                    return
                self.seen += chunk
                last = time.monotonic()
            elif len(self.seen) > start and time.monotonic() - last >= quiet:
                return
        raise SystemExit("FAILED: the program printed nothing more within %d s" % limit)

    def type(self, text):
        os.write(self.fd, text)

    def ended(self):
        """Whether the program has ended (reaped then); its exit status is self.code."""
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        if pid:
            self.code = os.waitstatus_to_exitcode(status)
        return bool(pid)

    def wait(self, limit=60.0):
        """Reads what is left until the program ends; returns its exit status."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if select.select([self.fd], [], [], 0.1)[0]:
                try:
                    self.seen += os.read(self.fd, 4096)
                except OSError:
                    pass
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return os.waitstatus_to_exitcode(status)
        os.kill(self.pid, 9)
        raise SystemExit("FAILED: the program did not end within %d s" % limit)


def main():
    exe = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="wavcsv-console-") as folder:
        with open(os.path.join(folder, "in.wav"), "wb") as f:
            f.write(wav([0, -1104, 32767]))
        term = Terminal(["wine", exe], folder)
        term.settle()                                  # the banner and the first prompt
        term.type(b"in.wav\rtyped-ahead.csv\r")        # a second line before the second prompt
        term.settle()                                  # the second prompt
        term.type(b"out.csv\r")
        term.settle()                                  # the conversion and the last prompt
        term.type(b"\r")
        code = term.wait()
        names = sorted(os.listdir(folder))
        failures = []
        if code != 0:
            failures.append("exit status %d, not 0" % code)
        if "typed-ahead.csv" in names:
            failures.append("the line typed ahead was taken as the output name")
        if "out.csv" not in names:
            failures.append("out.csv was not made (files: %s)" % ", ".join(names))
        elif b"\r\n32767\r\n" not in open(os.path.join(folder, "out.csv"), "rb").read():
            failures.append("out.csv does not end in the samples' lines")
    if failures:
        print("FAILED: typed-ahead input on a console: " + "; ".join(failures))
        return 1
    print("ok: typed-ahead input on a console is dropped, the next line is the output name")
    return 0


if __name__ == "__main__":
    sys.exit(main())
