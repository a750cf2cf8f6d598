#!/usr/bin/env python3
"""vastik.exe's pause on a console (Wine's console on a pseudo-terminal): it waits only where it can be answered.

With one argument vastik shows its usage and pauses. With standard error on the console the pause waits for a
key; with standard error redirected to a file (the console input still there) nobody sees the pause's text, so
the program goes on at once, and the file gets the text's Shift_JIS bytes.

    pause_waits.py VASTIK_EXE     (WINEPREFIX and the rest of Wine's environment as for the e2e cases)
"""
import os
import sys
import tempfile
import time

from typed_ahead import Terminal

PRESS_ENTER = "Enterキーを押すと終了します。\r\n".encode("cp932")


def main():
    exe = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix="wavcsv-console-") as folder:
        error_file = os.path.join(folder, "err.txt")
        term = Terminal(["wine", exe, "x"], folder, error_to=error_file)
        deadline = time.monotonic() + 60
        while not term.ended() and time.monotonic() < deadline:
            time.sleep(0.1)
        if term.code is None:
            failures.append("with standard error in a file it waited for a key")
            term.type(b"\r")
            term.wait()
        elif term.code != 10:
            failures.append("with standard error in a file: exit status %d, not 10" % term.code)
        with open(error_file, "rb") as f:
            if not f.read().endswith(PRESS_ENTER):
                failures.append("the file on standard error does not end in the pause's text")

        term = Terminal(["wine", exe, "x"], folder)
        term.settle()                                  # the usage and the pause's text
        if term.ended():
            failures.append("with standard error on the console it did not wait for a key")
        else:
            term.type(b"\r")
            code = term.wait()
            if code != 10:
                failures.append("with standard error on the console: exit status %d, not 10" % code)
    if failures:
        print("FAILED: the pause on a console: " + "; ".join(failures))
        return 1
    print("ok: the pause waits on a console, and not when standard error is redirected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
