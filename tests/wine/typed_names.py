#!/usr/bin/env python3
"""Names beyond the code page on a console (Wine's console on a pseudo-terminal): typed in interactive mode,
and given as arguments.

A name typed at the console reaches the program in UTF-16 (ReadConsoleW) and opens the file it names, also in
double quotes with blanks around them (a pasted or dropped path); a console shows every name as it was given
(WriteConsoleW), not as the `?` of the code page. Wine's console draws a character beyond the Basic
Multilingual Plane as two replacement characters, so only the files show that those names arrive whole.

    typed_names.py VASTIK_EXE     (WINEPREFIX and the rest of Wine's environment as for the e2e cases)
"""
import os
import re
import sys
import tempfile

from typed_ahead import Terminal, wav

KANJI_PATH = "音" * 63 + "\\" + "音" * 64  # 127 kanji and a backslash: 255 bytes in code page 932


def shown(term):
    """What the console drew, without Wine's cursor and colour sequences and without line ends (the console
    breaks a long line at its width)."""
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", term.seen).decode("utf-8", "replace")
    return text.replace("\r", "").replace("\n", "")


def run(lang, folder, args, typed=()):
    os.environ["LANG"] = lang
    term = Terminal(["wine", EXE] + args, folder)
    for line in typed:
        term.settle()
        term.type(line.encode("utf-8") + b"\r")
    term.settle()
    try:
        term.type(b"\r")  # the last prompt (in argument mode only a failure has one)
    except OSError:
        pass  # the program has ended and closed the console
    return term.wait(), shown(term)


# Each case: what it shows, the locale, the arguments, the lines typed, the input file made first, the output
# file expected, and texts the console must show.
CASES = [
    ("a typed name in quotes, and a typed name with é and characters beyond the plane", "ja_JP.UTF-8", [],
     ['  "음악.wav"  ', "Café 𠮷😀.csv"], "음악.wav", "Café 𠮷😀.csv", ["indsn=[음악.wav]", "otdsn=[Café "]),
    ("a typed name of 255 bytes in code page 932", "ja_JP.UTF-8", [], [KANJI_PATH, "한.csv"], KANJI_PATH, "한.csv",
     ["indsn=[%s]" % KANJI_PATH, "otdsn=[한.csv]"]),
    ("names given as arguments, shown as given", "en_US.UTF-8", ["日本.wav", "음악.csv"], [], "日本.wav", "음악.csv",
     ["indsn=[日本.wav]", "otdsn=[음악.csv]"]),
]


def main():
    failures = []
    for what, lang, args, typed, made, expected, texts in CASES:
        with tempfile.TemporaryDirectory(prefix="wavcsv-names-") as folder:
            input_path = os.path.join(folder, *made.split("\\"))
            os.makedirs(os.path.dirname(input_path), exist_ok=True)
            with open(input_path, "wb") as f:
                f.write(wav([0, -1104, 32767]))
            code, screen = run(lang, folder, args, typed)
            problems = []
            if code != 0:
                problems.append("exit status %d, not 0" % code)
            output_path = os.path.join(folder, expected)
            if not os.path.exists(output_path):
                problems.append("%s was not made (files: %s)" % (expected, ", ".join(sorted(os.listdir(folder)))))
            elif b"\r\n32767\r\n" not in open(output_path, "rb").read():
                problems.append("%s does not end in the samples' lines" % expected)
            problems += ["the console does not show %r" % t for t in texts if t not in screen]
            if problems:
                failures.append("%s (%s): %s" % (what, lang, "; ".join(problems)))
    if failures:
        print("FAILED: names on a console: " + " | ".join(failures))
        return 1
    print("ok: names typed at a console and given as arguments open their files and show as given")
    return 0


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv[1])
    sys.exit(main())
