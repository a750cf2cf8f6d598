#!/usr/bin/env python3
"""The Windows ZIP (cpack --preset windows): one folder with both programs, the README and the guide in
Japanese, which Notepad shows as it is on any Windows (UTF-8 with its mark, CR LF line ends) and which tells a
first user what to do.

    package_zip.py ZIP
"""
import sys
import zipfile

# What the guide must tell, each by a text it holds.
GUIDE_POINTS = [
    ("double-click starts interactive mode", "ダブルクリックすると対話モード"),
    ("vastik's command line", "vastik 入力.wav 出力.csv"),
    ("dremlo's command line", "dremlo 入力.csv 出力.wav"),
    ("dremlo waits for Enter", "dremlo は変換に成功したときも必ず最後にEnterキーを待ちます"),
    ("a path copied from Explorer works", "「パスのコピー」"),
    ("a file dropped on the window works", "ドラッグ＆ドロップ"),
    ("a WAV file piped into vastik as -", "| vastik - "),
    ("a CSV file piped into dremlo as -", "| dremlo - "),
] + [("exit code %d" % code, "\r\n    %d  " % code) for code in [0] + list(range(10, 22))]


def main():
    with zipfile.ZipFile(sys.argv[1]) as z:
        names = z.namelist()
        folders = {n.split("/")[0] for n in names}
        files = sorted(n.split("/", 1)[1] for n in names if "/" in n and not n.endswith("/"))
        failures = []
        if len(folders) != 1:
            failures.append("not one folder: %s" % ", ".join(sorted(folders)))
        if files != ["README.md", "dremlo.exe", "guide-ja.txt", "vastik.exe"]:
            failures.append("files: %s" % ", ".join(files))
        guide_names = [n for n in names if n.endswith("/guide-ja.txt")]
        guide = z.read(guide_names[0]) if guide_names else b""
    if guide:
        if not guide.startswith(b"\xef\xbb\xbf"):
            failures.append("the guide does not start with the UTF-8 mark")
        if guide.count(b"\n") != guide.count(b"\r\n") or guide.count(b"\r") != guide.count(b"\r\n"):
            failures.append("the guide has line ends other than CR LF")
        if not guide.endswith(b"\r\n"):
            failures.append("the guide's last line has no line end")
        try:
            text = guide.decode("utf-8-sig")
        except UnicodeDecodeError as e:
            failures.append("the guide is not UTF-8: %s" % e)
            text = ""
        failures += ["the guide does not tell: %s" % what for what, needle in GUIDE_POINTS if needle not in text]
    if failures:
        print("FAILED: the Windows ZIP: " + "; ".join(failures))
        return 1
    print("ok: the Windows ZIP holds both programs, the README and the guide in Notepad's form")
    return 0


if __name__ == "__main__":
    sys.exit(main())
