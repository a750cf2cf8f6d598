#!/usr/bin/env python3
"""vastik.exe in argument mode on a console whose code page is not 932 (Wine's console on a pseudo-terminal,
LANG=C.UTF-8), with a file of 300,000 samples.

The console gets the texts through WriteConsoleW, so they read right although the console's code page is not
Shift_JIS, and Wine shows them in UTF-8 on the terminal; the counter is drawn a few times, not once a sample,
and the console line ends with the final count.

    console_text.py VASTIK_EXE     (WINEPREFIX and the rest of Wine's environment as for the e2e cases)
"""
import os
import re
import struct
import sys
import tempfile

from typed_ahead import Terminal

SAMPLES = 300000


def wav(samples):
    data = b"".join(struct.pack("<h", (i * 37) % 30000) for i in range(samples))
    fmt = struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16)
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt +
            b"data" + struct.pack("<I", len(data)) + data)


def main():
    exe = os.path.abspath(sys.argv[1])
    os.environ["LANG"] = "C.UTF-8"
    os.environ.pop("LC_ALL", None)
    with tempfile.TemporaryDirectory(prefix="wavcsv-console-") as folder:
        with open(os.path.join(folder, "in.wav"), "wb") as f:
            f.write(wav(SAMPLES))
        term = Terminal(["wine", exe, "in.wav", "out.csv"], folder)
        code = term.wait()
        made = os.path.exists(os.path.join(folder, "out.csv"))
    # What the console drew, without Wine's cursor and colour sequences.
    shown = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", term.seen).decode("utf-8", "replace")
    failures = []
    if code != 0:
        failures.append("exit status %d, not 0" % code)
    if not made:
        failures.append("out.csv was not made")
    if "ヘッダーの内容は以下のとおりです。" not in shown or "次から最後までのバイト数=dataサイズ+36" not in shown:
        failures.append("the header display does not read right: %r" % shown[:200])
    if not shown.rstrip("\r").endswith(" %d/%d" % (SAMPLES, SAMPLES)):
        failures.append("the console line does not end with the final count: %r" % shown[-40:])
    if len(term.seen) >= 64 * 1024:
        failures.append("%d bytes on the console for %d samples" % (len(term.seen), SAMPLES))
    if failures:
        print("FAILED: texts on a console of another code page: " + "; ".join(failures))
        return 1
    print("ok: a console of another code page reads the texts, and its line ends with the final count")
    return 0


if __name__ == "__main__":
    sys.exit(main())
