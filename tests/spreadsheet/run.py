#!/usr/bin/env python3
"""Round trips through a real spreadsheet: LibreOffice Calc, headless, driven over UNO.

    run.py [BIN_DIR] [--vastik PATH] [--dremlo PATH] [--keep DIR]

vastik turns two small WAV files into CSV files; Calc opens each as a user would (Shift_JIS, comma, double
quote: filter options 44,34,64,1) and saves it back in the settings listed in SAVES; dremlo turns every saved
file back into a WAV file, which must equal the original byte for byte. Two more cases edit the sheet as the
README tells: one halves the samples with ROUND, one inserts 100 sample rows and puts in the two formulas that
keep DataChunk.size and RiffHeader.size right; each checks the WAV file dremlo writes. Programs come from BIN_DIR (default build/dev/bin);
--vastik and --dremlo name one of them elsewhere. --keep DIR keeps every file made, for a look at what Calc
wrote. Each run has its own Calc user profile in a temporary folder, so runs side by side do not collide.

Needs libreoffice-calc-nogui and python3-uno (Debian); without them the cases are skipped with a message. The
last line is "N passed, N failed"; the exit status is 1 when a case failed, 2 when the run could not start.
"""

import argparse
import collections
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

CSV_FILTER = "Text - txt - csv (StarCalc)"

# Calc's CSV filter options, comma-separated tokens: 1 field separators (character codes), 2 text delimiter,
# 3 character set (64 Shift_JIS, which Calc reads as code page 932: 81 60 is U+FF5E; 76 UTF-8; 65535 "Unicode",
# UTF-16LE), 4 first line to read, 5 column formats ("1/2": column 1 as text), 6 language (0: the default).
# On saving, 7 quotes every text cell, 8 writes numbers as numbers (false quotes them too), 9 saves cell contents
# as shown. Calc 7.4 reads seven or more tokens by position; exactly four quote every text cell, three none.
OPEN_AS_MADE = "44,34,64,1"                  # column A standard: header values and samples are numbers
OPEN_COLUMN_A_AS_TEXT = "44,34,64,1,1/2"     # every cell text, so every field comes back quoted
OPEN_WITH_SEMICOLONS = "59,34,64,1"          # each header line is one text field holding its comma


def save_options(separator, charset):
    return f"{separator},34,{charset},1,,0,true,true,true"


Save = collections.namedtuple("Save", "name opened saved shown_as_shift_jis")

# How each file is opened and saved, and whether dremlo must show the same comments as for the plain save (the
# same texts and quotes, decoded from another encoding or read past other quotes). What Calc 7.4 writes:
SAVES = [
    # 1179011410,"←固定（…）" and -32768, (an empty second cell on every sample line)
    Save("shift_jis", OPEN_AS_MADE, save_options(44, 64), True),
    # "1179011410","←固定（…）" and "-32768",
    Save("shift_jis_every_field_quoted", OPEN_COLUMN_A_AS_TEXT, save_options(44, 64), True),
    # as shift_jis in UTF-8, no byte order mark: dremlo takes it for UTF-8 by its header lines
    Save("utf8", OPEN_AS_MADE, save_options(44, 76), True),
    # as shift_jis in UTF-16LE after FF FE, LF line ends
    Save("utf16", OPEN_AS_MADE, save_options(44, 65535), True),
    # the same with TAB between the fields, as spreadsheets write "Unicode text"
    Save("utf16_tab", OPEN_AS_MADE, save_options(9, 65535), False),
    # "1179011410,←固定（…）" and -32768
    Save("semicolon_reexport", OPEN_WITH_SEMICOLONS, save_options(44, 64), False),
]
# The edits: opened as made, changed in the sheet, saved as shift_jis.
HALVED = Save("halved_with_round", OPEN_AS_MADE, save_options(44, 64), False)
ROWS_ADDED = Save("rows_added_with_formulas", OPEN_AS_MADE, save_options(44, 64), False)
ADDED_ROWS = 100


# --- the input files -------------------------------------------------------------------------------------------

def canonical_wav(channels, rate, data, pad=b"\0"):
    """A canonical 16-bit WAV file of `data`; an odd size is followed by its pad byte."""
    padded = data + (pad if len(data) % 2 else b"")
    header = (b"RIFF" + struct.pack("<I", 36 + len(padded)) + b"WAVE" + b"fmt " +
              struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * channels * 2, channels * 2, 16) +
              b"data" + struct.pack("<I", len(data)))
    return header + padded


def samples_bytes(samples):
    return struct.pack(f"<{len(samples)}h", *samples)


def input_files():
    """Two small files: 300 stereo samples (the extremes first, then seeded ones), and mono of an odd size."""
    rng = random.Random(20261222)
    stereo = [-32768, 32767, 0, -1, 1, -2, 2, 3] + [rng.randint(-32768, 32767) for _ in range(292)]
    odd = bytes(rng.randrange(256) for _ in range(121))
    return {
        "stereo16": (canonical_wav(2, 22050, samples_bytes(stereo)), stereo),
        "mono16_odd": (canonical_wav(1, 8000, odd, pad=b"\xfe"), None),
    }


def spreadsheet_round(x):
    """ROUND(x;0) as a spreadsheet does it: halves away from zero."""
    return int(x + 0.5) if x >= 0 else -int(-x + 0.5)


# --- LibreOffice over UNO --------------------------------------------------------------------------------------

class Calc:
    """One headless LibreOffice with a private user profile, listening on a pipe named after this process."""

    def __init__(self, soffice, profile):
        import uno
        self.uno = uno
        pipe = f"wavcsv_spreadsheet_{os.getpid()}"
        self.process = subprocess.Popen(
            [soffice, "--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
             "-env:UserInstallation=" + uno.systemPathToFileUrl(profile), f"--accept=pipe,name={pipe};urp;"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + 60
        while True:
            try:
                context = resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
                break
            except Exception:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.stop()
                    raise RuntimeError("LibreOffice did not start (no answer on its pipe within 60 seconds)")
                time.sleep(0.1)
        self.desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)

    def _props(self, **values):
        from com.sun.star.beans import PropertyValue
        out = []
        for name, value in values.items():
            p = PropertyValue()
            p.Name, p.Value = name, value
            out.append(p)
        return tuple(out)

    def open_csv(self, path, options):
        return self.desktop.loadComponentFromURL(self.uno.systemPathToFileUrl(path), "_blank", 0,
                                                 self._props(FilterName=CSV_FILTER, FilterOptions=options,
                                                             Hidden=True))

    def save_csv(self, document, path, options):
        document.storeToURL(self.uno.systemPathToFileUrl(path),
                            self._props(FilterName=CSV_FILTER, FilterOptions=options, Overwrite=True))

    def stop(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


def halve_samples(document, first_row, rows):
    """=ROUND(A14*0.5;0) down a helper column, pasted back over column A as values, the helper cleared."""
    sheet = document.Sheets.getByIndex(0)
    last = first_row + rows - 1
    helper = sheet.getCellRangeByName(f"C{first_row}:C{last}")
    helper.setFormulaArray(tuple((f"=ROUND(A{r}*0.5;0)",) for r in range(first_row, last + 1)))
    sheet.getCellRangeByName(f"A{first_row}:A{last}").setDataArray(helper.getDataArray())
    helper.clearContents(0x3FF)  # com.sun.star.sheet.CellFlags: everything


def add_rows_with_formulas(document, at_row, values):
    """Inserts rows before row `at_row` holding `values`, then puts in the README's two formulas:
    =2*COUNT(A14:A1048576) in A13 (DataChunk.size) and =A13+36 in A2 (RiffHeader.size)."""
    sheet = document.Sheets.getByIndex(0)
    sheet.Rows.insertByIndex(at_row - 1, len(values))
    added = sheet.getCellRangeByName(f"A{at_row}:A{at_row + len(values) - 1}")
    added.setDataArray(tuple((float(v),) for v in values))
    sheet.getCellRangeByName("A13").setFormula("=2*COUNT(A14:A1048576)")
    sheet.getCellRangeByName("A2").setFormula("=A13+36")


# --- the programs ----------------------------------------------------------------------------------------------

def run_program(program, args, folder, stdin=b""):
    """The exit code and standard output of one run."""
    done = subprocess.run([program, *args], cwd=folder, input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)
    return done.returncode, done.stdout


def difference(got, want):
    if len(got) != len(want):
        return f"{len(got)} bytes instead of {len(want)}"
    at = next(i for i in range(len(got)) if got[i] != want[i])
    return f"first difference at byte {at}: {got[at]:02x} instead of {want[at]:02x}"


def convert_back(calc, dremlo, made_csv, save, folder, edit=None):
    """Opens vastik's CSV file in Calc, edits the sheet with `edit` (a function of the document) if given and
    saves it as `save` says, runs dremlo on what Calc wrote (always as `dremlo in.csv out.wav`, so that displays
    compare). Returns the WAV file, dremlo's display and a note."""
    os.makedirs(folder)
    document = calc.open_csv(made_csv, save.opened)
    if edit is not None:
        edit(document)
    calc.save_csv(document, os.path.join(folder, "in.csv"), save.saved)
    document.close(True)
    with open(os.path.join(folder, "in.csv"), "rb") as f:
        saved = f.read()
    note = f"saved {len(saved)} bytes ({saved[:12].hex(' ')} …)"
    code, display = run_program(dremlo, ["in.csv", "out.wav"], folder, stdin=b"\n")
    if code != 0:
        return None, display, f"dremlo ended with code {code}; {note}"
    with open(os.path.join(folder, "out.wav"), "rb") as f:
        return f.read(), display, note


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("bin_dir", nargs="?", default=os.path.join(root, "build", "dev", "bin"))
    parser.add_argument("--vastik")
    parser.add_argument("--dremlo")
    parser.add_argument("--keep", help="keep the files made in this folder (it must not exist yet)")
    args = parser.parse_args()
    vastik = os.path.abspath(args.vastik or os.path.join(args.bin_dir, "vastik"))
    dremlo = os.path.abspath(args.dremlo or os.path.join(args.bin_dir, "dremlo"))
    for program in (vastik, dremlo):
        if not os.access(program, os.X_OK):
            print(f"spreadsheet: {program} is not there (build the dev preset first)", file=sys.stderr)
            return 2
    if args.keep and os.path.exists(args.keep):
        print(f"spreadsheet: {args.keep} exists already", file=sys.stderr)
        return 2

    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    missing = [] if soffice else ["LibreOffice (no soffice on PATH)"]
    try:
        import uno  # noqa: F401
    except ImportError:
        missing.append(f"its Python bridge (no module uno in {sys.executable})")
    if missing:
        print(f"spreadsheet: SKIPPED, missing {' and '.join(missing)}; apt-get install libreoffice-calc-nogui "
              "python3-uno, or run tests/spreadsheet/run.sh, which installs them")
        return 0

    began = time.monotonic()
    scratch = tempfile.mkdtemp(prefix="wavcsv-spreadsheet-")
    work = os.path.abspath(args.keep) if args.keep else os.path.join(scratch, "files")
    os.makedirs(work)
    passed = failed = 0

    def report(problems, case, note):
        nonlocal passed, failed
        if problems:
            failed += 1
            print(f"FAIL {case}: {'; '.join(problems)}; {note}", flush=True)
        else:
            passed += 1
            print(f"ok   {case}: {note}", flush=True)

    calc = None
    try:
        calc = Calc(soffice, os.path.join(scratch, "profile"))
        print(f"spreadsheet: LibreOffice ready in {time.monotonic() - began:.1f} s", flush=True)
        for name, (wav, samples) in input_files().items():
            made_csv = os.path.join(work, name, "made.csv")
            os.makedirs(os.path.dirname(made_csv))
            with open(os.path.join(work, name, "made.wav"), "wb") as f:
                f.write(wav)
            code, _ = run_program(vastik, ["made.wav", "made.csv"], os.path.dirname(made_csv))
            if code != 0:
                report([f"vastik ended with code {code}"], name, "")
                continue
            plain_display = None
            for save in SAVES:
                folder = os.path.join(work, name, save.name)
                got, display, note = convert_back(calc, dremlo, made_csv, save, folder)
                problems = []
                if got is None:
                    problems.append("no WAV")
                elif got != wav:
                    problems.append(f"the WAV differs, {difference(got, wav)}")
                if save.name == "shift_jis":
                    plain_display = display
                elif save.shown_as_shift_jis and display != plain_display:
                    problems.append("dremlo shows other header lines than for the Shift_JIS save")
                report(problems, f"{name} {save.name}", note)
            if samples is None:
                continue
            # Halved: the header stays, every sample is rounded. Rows added: 100 seeded samples (whole frames)
            # in the middle, and the header's two sizes follow from the formulas, as in the file made from all.
            rng = random.Random(ADDED_ROWS)
            added = [rng.randint(-32768, 32767) for _ in range(ADDED_ROWS)]
            middle = len(samples) // 2
            channels, rate = struct.unpack_from("<HI", wav, 22)
            edits = [
                (HALVED, lambda document: halve_samples(document, 14, len(samples)),
                 wav[:44] + samples_bytes([spreadsheet_round(s * 0.5) for s in samples])),
                (ROWS_ADDED, lambda document: add_rows_with_formulas(document, 14 + middle, added),
                 canonical_wav(channels, rate, samples_bytes(samples[:middle] + added + samples[middle:]))),
            ]
            for save, edit, want in edits:
                got, _, note = convert_back(calc, dremlo, made_csv, save, os.path.join(work, name, save.name),
                                            edit=edit)
                problems = [] if got == want else ["no WAV" if got is None else
                                                   f"the WAV differs, {difference(got, want)}"]
                report(problems, f"{name} {save.name}", note)
    except Exception as error:  # LibreOffice stopped answering, or a file could not be made
        report([f"{type(error).__name__}: {error}"], "run", "stopped")
    finally:
        if calc is not None:
            calc.stop()
        shutil.rmtree(scratch, ignore_errors=True)

    print(f"spreadsheet: {time.monotonic() - began:.1f} s")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
