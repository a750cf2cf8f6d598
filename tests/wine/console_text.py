#!/usr/bin/env python3
"""vastik.exe in argument mode on a console whose code page is not 932 (Wine's console on a pseudo-terminal,
LANG=C.UTF-8).

The console gets the texts through WriteConsoleW, so they read right although the console's code page is not
Shift_JIS, and Wine shows them in UTF-8 on the terminal; the counter is drawn a few times, not once a sample.
The console line keeps the final count: a count of more than seven digits widens the counter to its own width
(10000000/10000000), and a line end follows the last counter, so the next text starts on a line of its own.

    console_text.py VASTIK_EXE     (WINEPREFIX and the rest of Wine's environment as for the e2e cases)
"""
import os
import re
import struct
import sys
import tempfile
import time

from typed_ahead import Terminal

EARLY_END = "予定外にファイルの終点に達しました(2)。Enterキーを押すと終了します"

# What each run shows: the data size its header announces, the data bytes present, the exit status, and the
# last two lines of the console: the final count, then the line the cursor stands on.
CASES = [
    ("300,000 samples", 600000, 600000, 0, [" 300000/300000", ""]),
    ("10,000,000 samples", 20000000, 20000000, 0, ["10000000/10000000", ""]),
    ("a count of 10,000,001 whose fourth sample is cut", 20000002, 7, 13, ["       4/10000001", EARLY_END]),
]


def wav(data_size, present):
    """A mono 16-bit WAV header announcing `data_size` bytes, then `present` bytes of a ramp."""
    ramp = bytes(i * 37 % 251 for i in range(251 * 2))
    data = (ramp * (present // len(ramp) + 1))[:present]
    fmt = struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16)
    return (b"RIFF" + struct.pack("<I", 36 + data_size) + b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt +
            b"data" + struct.pack("<I", data_size) + data)


def screen_lines(text):
    """The lines a terminal shows after `text`: a CR goes back to the line's first column, an LF to the next line,
    and every other character covers the one under the cursor."""
    lines = [[]]
    column = 0
    for c in text:
        if c == "\r":
            column = 0
        elif c == "\n":
            lines.append([])
            column = 0
        else:
            line = lines[-1]
            if column == len(line):
                line.append(c)
            else:
                line[column] = c
            column += 1
    return ["".join(line) for line in lines]


def run(exe, what, data_size, present, code, last_lines):
    failures = []
    with tempfile.TemporaryDirectory(prefix="wavcsv-console-") as folder:
        with open(os.path.join(folder, "in.wav"), "wb") as f:
            f.write(wav(data_size, present))
        term = Terminal(["wine", exe, "in.wav", "out.csv"], folder)
        if code != 0:
            # The early end waits for Enter once its message is shown.
            deadline = time.monotonic() + 60
            while EARLY_END.encode() not in term.seen and time.monotonic() < deadline:
                term.settle(quiet=0.2, limit=60)
            term.type(b"\r")
        got = term.wait()
        made = os.path.exists(os.path.join(folder, "out.csv"))
    # What the console drew, without Wine's cursor and colour sequences.
    shown = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", term.seen).decode("utf-8", "replace")
    if got != code:
        failures.append("exit status %d, not %d" % (got, code))
    if not made:
        failures.append("out.csv was not made")
    if "ヘッダーの内容は以下のとおりです。" not in shown or "次から最後までのバイト数=dataサイズ+36" not in shown:
        failures.append("the header display does not read right: %r" % shown[:200])
    lines = screen_lines(shown)
    # A line end typed at the pause echoes one more line.
    end = lines[-3:-1] if code != 0 else lines[-2:]
    if end != last_lines:
        failures.append("the console ends with %r, not %r" % (end, last_lines))
    if len(term.seen) >= 64 * 1024:
        failures.append("%d bytes on the console for %d samples" % (len(term.seen), data_size // 2))
    if failures:
        print("FAILED: %s on a console of another code page: %s" % (what, "; ".join(failures)))
        return False
    return True


def main():
    exe = os.path.abspath(sys.argv[1])
    os.environ["LANG"] = "C.UTF-8"
    os.environ.pop("LC_ALL", None)
    if not all([run(exe, *case) for case in CASES]):
        return 1
    print("ok: a console of another code page reads the texts, and its line keeps the final count")
    return 0


if __name__ == "__main__":
    sys.exit(main())
