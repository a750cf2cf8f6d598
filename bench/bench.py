#!/usr/bin/env python3
"""Throughput, peak memory and instruction counts of vastik and dremlo.

Started by bench/run.sh, which builds the release programs and the input generator first. Everything it makes
goes to the scratch folder (build/bench/ by default); the table is printed and written to results.txt there.
This is a measurement, not a test: it never fails on a missed target, it only marks it.
"""

import argparse
import contextlib
import datetime
import os
import platform
import pty
import re
import shutil
import statistics
import subprocess
import sys
import threading
import time

DEVNULL = subprocess.DEVNULL

# Targets printed beside the figures.
VASTIK_NULL_RATIO = 2.5   # vastik time / cat time, standard error to /dev/null
VASTIK_FILE_RATIO = 2.0   # the same with standard error to a file
VASTIK_IR = 12.0          # instructions per sample
VASTIK_TERMINAL_RATIO = 1.2   # vastik time with both streams on a pseudo-terminal / with both on /dev/null
VASTIK_TERMINAL_BYTES = 64 * 1024  # bytes written to that terminal
DREMLO_RATIO = 3.0        # dremlo time / cat time, any form
MEMORY_SLACK_KIB = 256    # "flat": the median peak may grow this much (it varies by a few 100 KiB run to run)
VASTIK_FLAT = 1.15        # vastik's time a sample at 100 M samples / at 10 M
VASTIK_IR_UNSEEN = 8.0    # instructions a sample in the sample loop, standard error on /dev/null or a terminal

def log(text):
    print(text, file=sys.stderr, flush=True)


def unlink(*paths):
    for p in paths:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(p)


class Run:
    """Wall time and the child's user and system CPU time of one run, in seconds."""

    def __init__(self, wall, user, system):
        self.wall, self.user, self.system = wall, user, system


def run_checked(argv, stdout=DEVNULL, stderr=DEVNULL):
    """Runs one program with standard input at its end and waits for it."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdin=DEVNULL, stdout=stdout, stderr=stderr)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"bench: {' '.join(argv)} ended with exit code {child.returncode}")
    return Run(wall, usage.ru_utime, usage.ru_stime)


def timed(argv, stderr_path=None):
    """One timed run of vastik or dremlo; standard error to /dev/null or to a fresh file."""
    if stderr_path is None:
        return run_checked(argv)
    unlink(stderr_path)
    with open(stderr_path, "wb") as err:
        return run_checked(argv, stderr=err)


def timed_through_pipe(argv, stream, cat_to):
    """One run with standard error (stream 2) or standard output (stream 1) on a pipe that `cat` reads into the
    file `cat_to`; the other of the two goes to /dev/null. The time is that of the whole pipeline."""
    unlink(cat_to)
    read_end, write_end = os.pipe()
    with open(cat_to, "wb") as out:
        start = time.perf_counter()
        cat = subprocess.Popen(["cat"], stdin=read_end, stdout=out)
        os.close(read_end)
        child = subprocess.Popen(argv, stdin=DEVNULL, stdout=write_end if stream == 1 else DEVNULL,
                                 stderr=write_end if stream == 2 else DEVNULL)
        os.close(write_end)
        _, status, usage = os.wait4(child.pid, 0)
        cat.wait()
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0 or cat.returncode != 0:
        sys.exit(f"bench: {' '.join(argv)} through a pipe ended with exit code {os.waitstatus_to_exitcode(status)}")
    return Run(wall, usage.ru_utime, usage.ru_stime)


def processor():
    """The processor as it names itself (cpuid, as the kernel reports it) and the vector extensions it has."""
    name, flags = platform.machine(), set()
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                key, _, value = line.partition(":")
                if key.strip() == "model name" and name == platform.machine():
                    name = value.strip()
                elif key.strip() == "flags":
                    flags = set(value.split())
                    break
    except OSError:
        pass
    has = ", ".join(f"{label} {'yes' if flag in flags else 'no'}" for label, flag in
                    (("AVX2", "avx2"), ("BMI2", "bmi2"), ("AVX-512F", "avx512f")))
    return f"{name} ({has})"


def timed_on_terminal(argv, locale):
    """One run with standard output and standard error on a fresh pseudo-terminal, LC_ALL set to `locale`.

    A thread reads the terminal all the time, as a terminal window would. Returns the run and the number of
    bytes the terminal got."""
    master, slave = pty.openpty()
    got = [0]

    def read_all():
        while True:
            try:
                chunk = os.read(master, 1 << 16)
            except OSError:  # the program has ended and closed the terminal
                break
            if not chunk:
                break
            got[0] += len(chunk)

    reader = threading.Thread(target=read_all)
    reader.start()
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdin=DEVNULL, stdout=slave, stderr=slave, env=dict(os.environ, LC_ALL=locale))
    os.close(slave)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    reader.join()
    os.close(master)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"bench: {' '.join(argv)} on a terminal ended with exit code {os.waitstatus_to_exitcode(status)}")
    return Run(wall, usage.ru_utime, usage.ru_stime), got[0]


def timed_cat(pairs):
    """`cat SRC > DST` for each (SRC, DST) pair, one after the other, as one run."""
    for _, dst in pairs:
        unlink(dst)
    files = [open(dst, "wb") for _, dst in pairs]
    try:
        runs = [run_checked(["cat", src], stdout=out) for (src, _), out in zip(pairs, files)]
        return Run(*(sum(getattr(r, a) for r in runs) for a in ("wall", "user", "system")))
    finally:
        for f in files:
            f.close()


def median_run(runs):
    return Run(*(statistics.median(getattr(r, a) for r in runs) for a in ("wall", "user", "system")))


def make_wav(gen, kind, samples, path):
    subprocess.run([gen, kind, str(samples), path], check=True)


def crlf(data):
    """Windows line ends, as vastik.exe, Excel and LibreOffice on Windows write them."""
    return data.replace(b"\n", b"\r\n")


def utf16(data):
    """The text as a spreadsheet saves it as "Unicode": UTF-16LE after its byte order mark."""
    return b"\xff\xfe" + data.decode("cp932").encode("utf-16-le")


def utf8_marked(data):
    """The text as UTF-8 after its byte order mark ("CSV UTF-8")."""
    return b"\xef\xbb\xbf" + data.decode("cp932").encode("utf-8")


class Form:
    """One form of the CSV a user hands dremlo: made from vastik's CSV; its targets are instructions per sample
    (callgrind, noise and sine) and its time over the time on the plain CSV, None where it has none."""

    def __init__(self, name, make, ir_target, ratio_target):
        self.name, self.make, self.ir_target, self.ratio_target = name, make, ir_target, ratio_target
        self.tag = re.sub(r"[^a-z0-9]+", "_", name.lower())


# The forms of dremlo's input, the plain CSV first (the others' times are set against its time).
DREMLO_FORMS = [
    Form("LF", lambda d: d, 35.0, None),
    Form("CR LF", crlf, 45.0, 1.25),
    Form("UTF-16 LF", utf16, None, 3.0),
    Form("UTF-16 CR LF", lambda d: utf16(crlf(d)), 80.0, 1.3),
    Form("UTF-8 mark", utf8_marked, None, None),
]


def make_form(csv_path, form, path):
    with open(csv_path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(form.make(data))


def same_bytes(a, b):
    return subprocess.run(["cmp", "-s", a, b]).returncode == 0


def max_rss_kib(argv, scratch, runs):
    """Peak resident set sizes of `runs` runs, from GNU time; standard error to /dev/null."""
    report = os.path.join(scratch, "time.txt")
    peaks = []
    for _ in range(runs):
        unlink(report, argv[-1])
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, stdin=DEVNULL, stdout=DEVNULL,
                       stderr=DEVNULL, check=True)
        with open(report) as f:
            peaks.append(int(f.read().split()[-1]))
    unlink(report)
    return peaks


def callgrind(argv, out_file, log_file, stderr=DEVNULL):
    """Total Ir of one run under callgrind, the program's standard error to /dev/null (or to `stderr`)."""
    unlink(out_file)
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}", f"--log-file={log_file}"]
                   + argv, stdin=DEVNULL, stdout=DEVNULL, stderr=stderr, check=True)
    return callgrind_total(out_file)


def callgrind_total(out_file):
    with open(out_file) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit(f"bench: no instruction total in {out_file}")


def top_functions(out_file, text_file, count):
    """Writes callgrind_annotate's report next to the profile; returns its first `count` functions."""
    text = subprocess.run(["callgrind_annotate", out_file], capture_output=True, text=True).stdout
    with open(text_file, "w") as f:
        f.write(text)
    rows = []
    in_functions = False
    for line in text.splitlines():
        if "file:function" in line:
            in_functions = True
            continue
        if not in_functions:
            continue
        m = re.match(r"^\s*([\d,]+)\s+\(\s*([\d.]+)%\)\s+(.*)$", line)
        if m:
            rows.append((float(m.group(2)), short_function(m.group(3).strip())))
            if len(rows) == count:
                break
    return rows


# --- vastik at the length of songs --------------------------------------------------------------------------

def unwritten_bytes():
    """The bytes of the page cache that are dirty or being written back (0 where /proc/meminfo is missing)."""
    try:
        with open("/proc/meminfo") as f:
            return 1024 * sum(int(line.split()[1]) for line in f if line.startswith(("Dirty:", "Writeback:")))
    except OSError:
        return 0


def write_back(*paths):
    """Writes the files' bytes to the disk now, so that they are no longer dirty pages of the cache."""
    for path in paths:
        with open(path, "rb+") as f:
            os.fsync(f.fileno())


def settle_writeback(base, slack=256 << 20, patience=10.0):
    """Waits (`patience` seconds at most) until the page cache holds at most `slack` more unwritten bytes than
    `base`, so that a run of a few GB is not slowed by the writing back of the runs before it."""
    deadline = time.monotonic() + patience
    while unwritten_bytes() > base + slack and time.monotonic() < deadline:
        time.sleep(0.1)


def timed_floor(pairs):
    """`dd` writing BYTES zero bytes to PATH, 64 KiB a write, for each (BYTES, PATH) pair, as one run: the writes
    alone, as cheap as a program's bytes can reach a file."""
    for _, path in pairs:
        unlink(path)
    runs = [run_checked(["dd", "if=/dev/zero", f"of={path}", "bs=64K", f"count={size}", "iflag=count_bytes"])
            for size, path in pairs]
    return Run(*(sum(getattr(r, a) for r in runs) for a in ("wall", "user", "system")))


def vastik_at_length(vastik, gen, scratch, counts, runs, notes):
    """vastik on noise and sine of each count in `counts`, standard error to /dev/null and to a file, each run
    followed by cat of the bytes it wrote and by dd writing as many bytes; medians of `runs` runs, the counts
    taken in turn in each, so that all of them see the same state of the machine.

    Returns rows (kind, samples, stderr, vastik, cat, floor, bytes, vastik's fastest wall time); the inputs and
    outputs are deleted."""
    # The WAV files, the CSV files and counter bytes kept for cat, and one output of the same size at a time; a
    # counter text is at most 11 bytes, a noise line at most 7.
    needed = sum(counts) * (2 + 18) + max(counts) * 18 + (256 << 20)
    free = shutil.disk_usage(scratch).free
    if free < needed:
        notes.append(f"vastik at {', '.join(f'{c:,}' for c in counts)} samples skipped: {free >> 20} MiB free, "
                     f"{needed >> 20} MiB needed")
        return []
    rows = []
    out_csv, out_err = os.path.join(scratch, "long.out.csv"), os.path.join(scratch, "long.out.counter")
    cat_csv, cat_err = os.path.join(scratch, "long.cat.csv"), os.path.join(scratch, "long.cat.counter")
    for kind in ("noise", "sine"):
        wav = {c: os.path.join(scratch, f"long_{c}.wav") for c in counts}
        csv = {c: os.path.join(scratch, f"long_{c}.csv") for c in counts}
        counter = {c: os.path.join(scratch, f"long_{c}.counter") for c in counts}
        try:
            sizes = {}
            for c in counts:
                make_wav(gen, kind, c, wav[c])
                timed([vastik, wav[c], csv[c]], counter[c])  # the bytes that cat copies, and the warm-up run
                sizes[c] = (os.path.getsize(csv[c]), os.path.getsize(counter[c]))
                write_back(wav[c], csv[c], counter[c])
            log(f"bench: timing vastik at {', '.join(f'{c:,}' for c in counts)} samples, {kind}, {runs} runs")
            t = {(c, key): [] for c in counts for key in ("v_null", "c_null", "f_null", "v_file", "c_file", "f_file")}
            base = unwritten_bytes()  # what the rest of the machine has not written back
            for _ in range(runs):
                for c in counts:
                    # Each run writes its files afresh, once the writing back of the last run's files is done.
                    steps = [("v_null", lambda: timed([vastik, wav[c], out_csv])),
                             ("c_null", lambda: timed_cat([(csv[c], cat_csv)])),
                             ("f_null", lambda: timed_floor([(sizes[c][0], cat_csv)])),
                             ("v_file", lambda: timed([vastik, wav[c], out_csv], out_err)),
                             ("c_file", lambda: timed_cat([(csv[c], cat_csv), (counter[c], cat_err)])),
                             ("f_file", lambda: timed_floor([(sizes[c][0], cat_csv), (sizes[c][1], cat_err)]))]
                    for key, step in steps:
                        unlink(out_csv, out_err, cat_csv, cat_err)
                        settle_writeback(base)
                        t[c, key].append(step())
            m = {key: median_run(v) for key, v in t.items()}
            fastest = {key: min(r.wall for r in v) for key, v in t.items()}
            for c in counts:
                for err, tag, size in (("/dev/null", "null", sizes[c][0]), ("file", "file", sum(sizes[c]))):
                    rows.append((kind, c, err, m[c, "v_" + tag], m[c, "c_" + tag], m[c, "f_" + tag], size,
                                 fastest[c, "v_" + tag]))
        finally:
            unlink(out_csv, out_err, cat_csv, cat_err, *wav.values(), *csv.values(), *counter.values())
    return rows


def callgrind_on_terminal(argv, out_file, log_file):
    """Total Ir of one run under callgrind, standard output and error on a pseudo-terminal read all the time."""
    master, slave = pty.openpty()

    def read_all():
        while True:
            try:
                if not os.read(master, 1 << 16):
                    break
            except OSError:
                break

    reader = threading.Thread(target=read_all)
    reader.start()
    unlink(out_file)
    child = subprocess.Popen(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}",
                              f"--log-file={log_file}"] + argv, stdin=DEVNULL, stdout=slave, stderr=slave,
                             env=dict(os.environ, LC_ALL="C.UTF-8"))
    os.close(slave)
    child.wait()
    reader.join()
    os.close(master)
    if child.returncode != 0:
        sys.exit(f"bench: {' '.join(argv)} under callgrind on a terminal ended with exit code {child.returncode}")
    return callgrind_total(out_file)


# The pairs of sample counts whose difference in instructions is the cost of the samples between them: below
# 10,000,000, where a counter text is 8 bytes, and above it, where it is 9.
SAMPLE_LOOP_PAIRS = ((1_000_000, 2_000_000), (11_000_000, 12_000_000))
STDERR_SIGHTS = ("file", "/dev/null", "terminal")


def vastik_sample_loop_ir(vastik, gen, scratch):
    """Instructions a sample in vastik's sample loop: callgrind total Ir at the larger count of each pair less
    that at the smaller, over the samples between; noise and sine, standard error to a file, to /dev/null and on
    a pseudo-terminal (LC_ALL=C.UTF-8). Returns {(kind, stderr, pair): Ir a sample}."""
    cg = os.path.join(scratch, "callgrind")
    os.makedirs(cg, exist_ok=True)
    wav, csv, err = (os.path.join(cg, name) for name in ("loop.wav", "loop.csv", "loop.counter"))
    out, log_file = os.path.join(cg, "loop.out"), os.path.join(cg, "loop.log")
    totals = {}
    try:
        for kind in ("noise", "sine"):
            for samples in sorted({n for pair in SAMPLE_LOOP_PAIRS for n in pair}):
                log(f"bench: callgrind, vastik's sample loop, {kind}, {samples:,} samples")
                make_wav(gen, kind, samples, wav)
                argv = [vastik, wav, csv]
                for sight in STDERR_SIGHTS:
                    if sight == "file":
                        unlink(err)
                        with open(err, "wb") as f:
                            total = callgrind(argv, out, log_file, stderr=f)
                    elif sight == "terminal":
                        total = callgrind_on_terminal(argv, out, log_file)
                    else:
                        total = callgrind(argv, out, log_file)
                    totals[kind, sight, samples] = total
                    unlink(csv, err)
    finally:
        unlink(wav, csv, err, out)
    return {(kind, sight, (a, b)): (totals[kind, sight, b] - totals[kind, sight, a]) / (b - a)
            for kind in ("noise", "sine") for sight in STDERR_SIGHTS for a, b in SAMPLE_LOOP_PAIRS}


def source_state():
    """The commit the programs were built from, and whether their sources had changes on top of it."""
    def git(*argv):
        r = subprocess.run(["git", *argv], capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else ""
    commit = git("rev-parse", "--short", "HEAD") or "unknown commit"
    changed = git("status", "--porcelain", "--", "CMakeLists.txt", "platform", "streams", "formats", "console", "run", "vastik", "dremlo")
    return commit + (" with uncommitted changes to the programs" if changed else "")


def mark(ok):
    return "ok" if ok else "MISSED"


def fmt_rate(samples, seconds):
    return f"{samples / seconds / 1e6:8.1f}"


def fmt_cpu(run):
    return f"{run.user * 1e3:4.0f} +{run.system * 1e3:4.0f}"


def short_function(name):
    """callgrind_annotate's "file:function [object]" as the function alone."""
    name = re.sub(r" \[[^\]]*\]$", "", name)
    m = re.match(r"^(\?\?\?|[^\s:]*[/.][^\s:]*):(?!:)(.*)$", name)
    if m:
        name = m.group(2)
    return name if len(name) <= 90 else name[:87] + "..."


# --- dremlo at the length of real songs ---------------------------------------------------------------------

DREMLO_OLD_RATIO = 0.80         # dremlo on the LF CSV / the dremlo given as --old-dremlo, at 10 M noise samples
DREMLO_UTF16_CRLF_TO_LF = 1.30  # dremlo on the UTF-16 CR LF CSV / dremlo on the LF CSV


def stream_form(csv_path, form, path, piece=1 << 26):
    """Writes `form` of the CSV file piece by piece, each piece cut after an LF (one byte in code page 932, never
    inside a character): a CSV file of 100 M samples and its forms do not fit in memory whole."""
    mark = form.make(b"")  # the byte order mark the form puts before its text, if any
    with open(csv_path, "rb") as src, open(path, "wb") as dst:
        rest = b""
        first = True
        while True:
            block = src.read(piece)
            data = rest + block
            rest = b""
            if block:
                cut = data.rfind(b"\n") + 1
                data, rest = data[:cut], data[cut:]
            made = form.make(data)
            dst.write(made if first else made[len(mark):])
            first = False
            if not block:
                break


def timed_write_floor(nbytes, path):
    """As many bytes as dremlo's WAV file written to a fresh file in blocks of 1 MiB, as dremlo writes them (dd;
    `head -c` writes 8 KiB at a time and takes longer than dremlo itself)."""
    unlink(path)
    return run_checked(["dd", "if=/dev/zero", f"of={path}", "bs=1M", f"count={nbytes}", "iflag=count_bytes",
                        "status=none"])


def timed_wav(argv):
    """One run of a dremlo whose WAV file, the last argument, is deleted first."""
    unlink(argv[-1])
    return timed(argv)


def loops_in_profile(out_file):
    """Which way through the sample lines a callgrind profile of dremlo shows: AVX2 or portable."""
    with open(out_file, errors="replace") as f:
        text = f.read()
    if "read_fast_lines_avx2" in text:
        return "AVX2"
    return "portable" if "read_fast_lines_in_two_streams" in text else "unknown"


def dremlo_at_sizes(args, dremlo, old, vastik, notes):
    """dremlo on every form of a noise CSV at 10 M and 100 M samples, each form next to cat of it, to the write
    floor and to dremlo on the LF CSV, in rounds of alternating order; the dremlo of --old-dremlo beside it on the
    LF form; callgrind's instructions per sample of each. The forms are made one at a time and deleted after their
    runs. Returns the table's lines."""
    scratch = args.scratch
    runs = args.runs
    have_valgrind = shutil.which("valgrind") is not None
    rows = []
    loops = None
    out_wav = os.path.join(scratch, "sizes_out.wav")
    cat_out = os.path.join(scratch, "sizes_cat.csv")
    floor_out = os.path.join(scratch, "sizes_floor.wav")
    cg = os.path.join(scratch, "callgrind")
    os.makedirs(cg, exist_ok=True)
    sizes = [args.samples, args.big_samples]
    for samples in sizes:
        wav = os.path.join(scratch, f"sizes_noise_{samples}.wav")
        csv = os.path.join(scratch, f"sizes_noise_{samples}.csv")
        # The WAV file, its CSV and the largest form (UTF-16 CR LF, about 14.3 bytes a sample) at once.
        needed = samples * (2 + 7 + 15) + (512 << 20)
        free = shutil.disk_usage(scratch).free
        if free < needed:
            notes.append(f"dremlo at {samples:,} samples skipped: {free >> 20} MiB free, {needed >> 20} MiB needed")
            continue
        try:
            log(f"bench: dremlo forms at {samples:,} samples: making {wav}")
            make_wav(args.gen, "noise", samples, wav)
            timed([vastik, wav, csv])
            wav_bytes = os.path.getsize(wav)
            for f in DREMLO_FORMS:
                path = csv if f is DREMLO_FORMS[0] else os.path.join(scratch, f"sizes_noise_{samples}.{f.tag}.csv")
                if path != csv:
                    stream_form(csv, f, path)
                unlink(out_wav)
                timed([dremlo, path, out_wav])
                if not same_bytes(out_wav, wav):
                    notes.append(f"dremlo did not give back the {samples:,}-sample WAV byte for byte from {f.name}")
                is_lf = f is DREMLO_FORMS[0]
                with_old = old is not None and is_lf
                # Each round: dremlo on the form, on the LF CSV (beside another form: its time there is the one
                # the form's is set against) or the old dremlo on it, cat of the form and the write floor.
                log(f"bench: timing dremlo on {f.name}, {samples:,} samples, {runs} runs")
                t = {"new": [], "lf": [], "old": [], "cat": [], "floor": []}
                steps = {
                    "new": lambda: timed_wav([dremlo, path, out_wav]),
                    "lf": lambda: timed_wav([dremlo, csv, out_wav]),
                    "old": lambda: timed_wav([old, csv, out_wav]),
                    "cat": lambda: timed_cat([(path, cat_out)]),
                    "floor": lambda: timed_write_floor(wav_bytes, floor_out),
                }
                chosen = ["new", "old" if with_old else None, None if is_lf else "lf", "cat", "floor"]
                chosen = [k for k in chosen if k is not None]
                for r in range(runs):
                    for what in chosen if r % 2 == 0 else reversed(chosen):
                        t[what].append(steps[what]())
                unlink(out_wav, cat_out, floor_out)
                m = {k: median_run(v) for k, v in t.items() if v}
                lf_wall = m["new"].wall if is_lf else m["lf"].wall
                ir = {}
                if have_valgrind and (samples == args.samples or not args.no_big_callgrind):
                    log(f"bench: callgrind of dremlo on {f.name}, {samples:,} samples")
                    for what, program in (("new", dremlo), ("old", old)):
                        if what == "old" and not with_old:
                            continue
                        base = os.path.join(cg, f"sizes_{what}_{f.tag}_{samples}")
                        ir[what] = callgrind([program, path, out_wav], base + ".out", base + ".log") / samples
                        if what == "new" and loops is None:
                            loops = loops_in_profile(base + ".out")
                        unlink(out_wav)
                rows.append((samples, f, os.path.getsize(path), m, ir, lf_wall))
                if path != csv:
                    unlink(path)
        finally:
            unlink(wav, csv, out_wav, cat_out, floor_out)

    lines = []
    add = lines.append
    add(f"dremlo on noise at {args.samples / 1e6:g} M and {args.big_samples / 1e6:g} M samples, each form of the CSV; median"
        f" of {runs} alternating runs in ms (user + sys);")
    add("cat = the CSV copied to a file; floor = the WAV file's bytes written to a fresh file (dd, blocks of 1 MiB);")
    add("old = the dremlo given as --old-dremlo; to LF = time / dremlo's time on the LF CSV of the same size, run")
    add("in the same rounds;")
    add("Ir = callgrind instructions per sample" + (f"; the loops: {loops}" if loops else ""))
    add("samples  form            CSV MB   dremlo ms (user+sys)    cat ms  floor ms   /cat  /floor  to LF"
        "        Ir   old ms   old Ir  new/old")
    for samples, f, size, m, ir, lf_wall in rows:
        new = m["new"]
        to_lf = new.wall / lf_wall
        line = (f"{samples / 1e6:>5g} M  {f.name:<13} {size / 1e6:8.1f}  {new.wall * 1e3:8.1f} ({fmt_cpu(new)})"
                f"  {m['cat'].wall * 1e3:7.1f}  {m['floor'].wall * 1e3:7.1f}  {new.wall / m['cat'].wall:5.2f}"
                f"  {new.wall / m['floor'].wall:5.2f}  {to_lf:5.2f}")
        line += f"  {ir['new']:8.2f}" if "new" in ir else f"  {'-':>8}"
        if f.name == "UTF-16 CR LF":
            line += f"   to LF <= {DREMLO_UTF16_CRLF_TO_LF} {mark(to_lf <= DREMLO_UTF16_CRLF_TO_LF)}"
        if "old" in m:
            ratio = new.wall / m["old"].wall
            line += f"  {m['old'].wall * 1e3:7.1f}  " + (f"{ir['old']:7.2f}" if "old" in ir else f"{'-':>7}")
            line += f"  {ratio:5.2f}"
            if samples == args.samples:
                line += f" <= {DREMLO_OLD_RATIO} {mark(ratio <= DREMLO_OLD_RATIO)}"
        add(line)
    if old is None:
        add("  (no --old-dremlo given: no old binary beside the LF form)")
    return lines


def common_arguments(ap):
    """The options that run.sh gives every script of the benchmark."""
    ap.add_argument("--bin", required=True, help="folder with the release vastik and dremlo")
    ap.add_argument("--gen", required=True, help="the make_wav generator")
    ap.add_argument("--scratch", required=True, help="folder for the generated files and the results")
    ap.add_argument("--runs", type=int, default=7, help="timed runs per figure (the median is shown)")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    common_arguments(ap)
    ap.add_argument("--samples", type=int, default=10_000_000)
    ap.add_argument("--big-samples", type=int, default=100_000_000, help="samples of the peak-memory file")
    ap.add_argument("--profile-samples", type=int, default=1_000_000, help="samples of the callgrind files")
    ap.add_argument("--long-runs", type=int, default=5, help="timed runs per figure of vastik at 10 M and 100 M")
    ap.add_argument("--long-scratch", help="folder for the files of vastik at 10 M and 100 M (default: --scratch);"
                    " a tmpfs such as /dev/shm keeps the writing back of GBs to the disk out of the times")
    ap.add_argument("--keep", action="store_true", help="keep the generated WAV and CSV files")
    ap.add_argument("--old-dremlo", help="an older release dremlo, timed beside dremlo on the LF CSV")
    ap.add_argument("--no-big-callgrind", action="store_true",
                    help="no callgrind runs of dremlo at --big-samples (several minutes each)")
    args = ap.parse_args()

    vastik = os.path.join(args.bin, "vastik")
    dremlo = os.path.join(args.bin, "dremlo")
    gen = args.gen
    scratch = args.scratch
    os.makedirs(scratch, exist_ok=True)
    n = args.samples
    runs = args.runs
    notes = []

    # --- inputs -------------------------------------------------------------------------------------------
    kinds = ["noise", "sine"]
    wav = {k: os.path.join(scratch, f"{k}_{n}.wav") for k in kinds}
    csv = {k: os.path.join(scratch, f"{k}_{n}.csv") for k in kinds}
    counter = {k: os.path.join(scratch, f"{k}_{n}.counter") for k in kinds}
    forms = {(k, f.tag): os.path.join(scratch, f"{k}_{n}.{f.tag}.csv") for k in kinds for f in DREMLO_FORMS}
    out_csv = os.path.join(scratch, "out.csv")
    out_err = os.path.join(scratch, "out.counter")
    out_wav = os.path.join(scratch, "out.wav")
    cat_csv = os.path.join(scratch, "cat.csv")
    cat_err = os.path.join(scratch, "cat.counter")
    for k in kinds:
        log(f"bench: making {wav[k]}")
        make_wav(gen, k, n, wav[k])
        # The CSV and the counter bytes that the cat runs copy, and the warm-up run of both programs.
        timed([vastik, wav[k], csv[k]], counter[k])
        for f in DREMLO_FORMS:
            make_form(csv[k], f, forms[k, f.tag])
            timed([dremlo, forms[k, f.tag], out_wav])
            if not same_bytes(out_wav, wav[k]):
                notes.append(f"dremlo did not give back {os.path.basename(wav[k])} byte for byte from {f.name}")

    sizes = {k: (os.path.getsize(csv[k]), os.path.getsize(counter[k])) for k in kinds}

    # --- vastik and dremlo against cat, interleaved so that both see the same state of the machine ---------
    vastik_rows = []
    dremlo_rows = []
    for k in kinds:
        log(f"bench: timing vastik and dremlo on {k}, {runs} runs")
        t = {"v_null": [], "c_null": [], "v_file": [], "c_file": []}
        t.update({key: [] for f in DREMLO_FORMS for key in ("d_" + f.tag, "c_" + f.tag)})
        for _ in range(runs):
            unlink(out_csv)
            t["v_null"].append(timed([vastik, wav[k], out_csv]))
            t["c_null"].append(timed_cat([(csv[k], cat_csv)]))
            unlink(out_csv)
            t["v_file"].append(timed([vastik, wav[k], out_csv], out_err))
            t["c_file"].append(timed_cat([(csv[k], cat_csv), (counter[k], cat_err)]))
            for f in DREMLO_FORMS:
                unlink(out_wav)
                t["d_" + f.tag].append(timed([dremlo, forms[k, f.tag], out_wav]))
                t["c_" + f.tag].append(timed_cat([(forms[k, f.tag], cat_csv)]))
        m = {key: median_run(v) for key, v in t.items()}
        vastik_rows.append((k, "/dev/null", m["v_null"], m["c_null"], VASTIK_NULL_RATIO))
        vastik_rows.append((k, "file", m["v_file"], m["c_file"], VASTIK_FILE_RATIO))
        for f in DREMLO_FORMS:
            dremlo_rows.append((k, f, m["d_" + f.tag], m["c_" + f.tag], m["d_" + DREMLO_FORMS[0].tag]))
        unlink(out_csv, out_err, out_wav, cat_csv, cat_err)

    # --- vastik's texts and data through pipes, against the same runs to files ----------------------------------
    pipe_rows = []
    log(f"bench: timing vastik through pipes, noise, {runs} runs")
    t = {"err_pipe": [], "err_file": [], "out_pipe": [], "out_file": []}
    for _ in range(runs):
        unlink(out_csv)
        t["err_pipe"].append(timed_through_pipe([vastik, wav["noise"], out_csv], 2, cat_err))
        unlink(out_csv)
        t["err_file"].append(timed([vastik, wav["noise"], out_csv], out_err))
        t["out_pipe"].append(timed_through_pipe([vastik, wav["noise"], "-"], 1, cat_csv))
        unlink(out_csv)
        t["out_file"].append(timed([vastik, wav["noise"], out_csv]))
    m = {key: median_run(v) for key, v in t.items()}
    pipe_rows.append(("standard error | cat", m["err_pipe"], "stderr to a file", m["err_file"]))
    pipe_rows.append(("- | cat > file", m["out_pipe"], "the CSV to a file", m["out_file"]))
    unlink(out_csv, out_err, cat_csv, cat_err)

    # --- vastik on a terminal, against the same run with both streams on /dev/null ------------------------------
    terminal_rows = []
    for k in kinds:
        for locale in ("C.UTF-8", "C"):
            log(f"bench: timing vastik on a pseudo-terminal, {k}, LC_ALL={locale}, {runs} runs")
            on_null, on_terminal, shown = [], [], []
            for _ in range(runs):
                unlink(out_csv)
                on_null.append(timed([vastik, wav[k], out_csv]))
                unlink(out_csv)
                run, got = timed_on_terminal([vastik, wav[k], out_csv], locale)
                on_terminal.append(run)
                shown.append(got)
            terminal_rows.append((k, locale, median_run(on_terminal), median_run(on_null), max(shown)))
        unlink(out_csv)

    # --- peak memory at two sizes ---------------------------------------------------------------------------
    log("bench: peak memory")
    memory = {"vastik": {}, "dremlo": {}}
    memory["vastik"][n] = max_rss_kib([vastik, wav["noise"], out_csv], scratch, 5)
    memory["dremlo"][n] = max_rss_kib([dremlo, csv["noise"], out_wav], scratch, 5)
    unlink(out_csv, out_wav)
    big = args.big_samples
    big_wav = os.path.join(scratch, f"noise_{big}.wav")
    big_csv = os.path.join(scratch, f"noise_{big}.csv")
    big_out = os.path.join(scratch, f"noise_{big}.out.wav")
    needed = big * 2 * 2 + big * 8 + (512 << 20)  # two WAVs, the CSV at its longest lines, some room
    free = shutil.disk_usage(scratch).free
    if free < needed:
        notes.append(f"peak memory at {big:,} samples skipped: {free >> 20} MiB free, {needed >> 20} MiB needed")
    else:
        try:
            log(f"bench: making {big_wav}")
            make_wav(gen, "noise", big, big_wav)
            memory["vastik"][big] = max_rss_kib([vastik, big_wav, big_csv], scratch, 3)
            memory["dremlo"][big] = max_rss_kib([dremlo, big_csv, big_out], scratch, 3)
            if not same_bytes(big_out, big_wav):
                notes.append(f"dremlo did not give back {os.path.basename(big_wav)} byte for byte")
        finally:
            unlink(big_wav, big_csv, big_out)

    # --- vastik at 10 M and 100 M samples, against cat and the write floor ------------------------------------
    long_counts = (n, big)
    long_scratch = args.long_scratch or scratch
    os.makedirs(long_scratch, exist_ok=True)
    long_rows = vastik_at_length(vastik, gen, long_scratch, long_counts, args.long_runs, notes)
    loop_ir = {}
    if shutil.which("valgrind") is not None:
        loop_ir = vastik_sample_loop_ir(vastik, gen, scratch)

    # --- instructions per sample ----------------------------------------------------------------------------
    ir = {"vastik": {}}
    ir.update({"dremlo_" + f.tag: {} for f in DREMLO_FORMS})
    fixed = {}
    tops = []
    if shutil.which("valgrind") is None:
        notes.append("instructions per sample skipped: valgrind is not installed")
    else:
        log("bench: callgrind")
        cg = os.path.join(scratch, "callgrind")
        os.makedirs(cg, exist_ok=True)
        p = args.profile_samples
        for k in kinds + ["empty"]:
            samples = 0 if k == "empty" else p
            pw = os.path.join(cg, f"{k}_{samples}.wav")
            pc = os.path.join(cg, f"{k}_{samples}.csv")
            pout = os.path.join(cg, f"{k}_{samples}.out.wav")
            make_wav(gen, "sine" if k == "sine" else "noise", samples, pw)
            # vastik makes the CSV, then dremlo reads each form of it.
            profiled = [("vastik", [vastik, pw, pc], None)]
            for f in DREMLO_FORMS:
                profiled.append(("dremlo_" + f.tag, [dremlo, os.path.join(cg, f"{k}_{samples}.{f.tag}.csv"), pout], f))
            for prog, argv, form in profiled:
                if form is not None:
                    make_form(pc, form, argv[1])
                base = os.path.join(cg, f"{prog}_{k}")
                total = callgrind(argv, base + ".out", base + ".log")
                if form is not None:
                    unlink(argv[1])
                    if k != "empty" and not same_bytes(pout, pw):
                        notes.append(f"dremlo did not give back {os.path.basename(pw)} byte for byte from {form.name}")
                if k == "empty":
                    fixed[prog] = total
                    continue
                ir[prog][k] = total
                if k == "noise" and prog in ("vastik", "dremlo_" + DREMLO_FORMS[0].tag):
                    tops.append((prog, top_functions(base + ".out", base + ".txt", 5)))
                else:
                    top_functions(base + ".out", base + ".txt", 0)
            unlink(pw, pc, pout)

    # --- dremlo at 10 M and 100 M samples, every form -------------------------------------------------------
    sizes_lines = dremlo_at_sizes(args, dremlo, args.old_dremlo, vastik, notes)

    # --- the table ------------------------------------------------------------------------------------------
    lines = []
    add = lines.append
    stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    add(f"vastik / dremlo benchmark, {stamp}, {platform.node()}, {os.cpu_count()} cores, {source_state()}")
    add(f"processor: {processor()}")
    add(f"Median of {runs} runs; rates in million samples per second; ratio = program time / cat time.")
    add("cat copies the bytes the program writes (GNU cat copies file to file with copy_file_range).")
    add("")
    add(f"vastik, WAV -> CSV, {n:,} samples")
    add("input  stderr      vastik Ms/s  user + sys ms   cat Ms/s   ratio   target")
    for k, err, rv, rc, target in vastik_rows:
        ratio = rv.wall / rc.wall
        add(f"{k:<6} {err:<10}  {fmt_rate(n, rv.wall)}    {fmt_cpu(rv)}     {fmt_rate(n, rc.wall)}   {ratio:5.2f}x"
            f"  <= {target}x  {mark(ratio <= target)}")
    for k in kinds:
        c, e = sizes[k]
        add(f"  {k}: CSV {c / 1e6:.1f} MB, counter on stderr {e / 1e6:.1f} MB")
    add("")
    add(f"vastik through pipes, noise, {n:,} samples: the pipe read by cat (the programs ask for a pipe of 1 MiB);")
    add("ratio = the pipeline's time / the same run writing to a file")
    add("through                   ms  user + sys ms   against                  ms   ratio")
    for what, rp, against, rf in pipe_rows:
        add(f"{what:<22} {rp.wall * 1000:7.1f}    {fmt_cpu(rp)}    {against:<18} {rf.wall * 1000:7.1f}   {rp.wall / rf.wall:5.2f}x")
    add("")
    add(f"vastik on a pseudo-terminal (standard output and error), {n:,} samples; ratio = its time / the time with")
    add("both streams on /dev/null; bytes = the most any run wrote to the terminal")
    add("input  LC_ALL    terminal Ms/s  user + sys ms  /dev/null Ms/s  ratio   target       bytes   target")
    for k, locale, rt, rn, shown in terminal_rows:
        ratio = rt.wall / rn.wall
        add(f"{k:<6} {locale:<8}   {fmt_rate(n, rt.wall)}    {fmt_cpu(rt)}       {fmt_rate(n, rn.wall)}   {ratio:5.2f}x"
            f"  <= {VASTIK_TERMINAL_RATIO}x {mark(ratio <= VASTIK_TERMINAL_RATIO):<6} {shown:8,}   < 64 KiB "
            f"{mark(shown < VASTIK_TERMINAL_BYTES)}")
    add("")
    add(f"dremlo, CSV -> WAV, {n:,} samples, each form of the CSV (cat copies that file to a file);")
    add("ratio = dremlo time / cat time; to LF = dremlo time / its time on the LF CSV of the same input")
    add("input  form           dremlo Ms/s  user + sys ms   cat Ms/s   ratio   target        to LF   target")
    for k, f, rd, rc, rl in dremlo_rows:
        ratio = rd.wall / rc.wall
        to_lf = rd.wall / rl.wall
        line = (f"{k:<6} {f.name:<13}  {fmt_rate(n, rd.wall)}    {fmt_cpu(rd)}     {fmt_rate(n, rc.wall)}   {ratio:5.2f}x"
                f"  <= {DREMLO_RATIO}x  {mark(ratio <= DREMLO_RATIO):<6}  {to_lf:5.2f}x")
        if f.ratio_target is not None:
            line += f"  <= {f.ratio_target}x {mark(to_lf <= f.ratio_target)}"
        add(line)
    for k in kinds:
        add(f"  {k}: " + ", ".join(f"{f.name} {os.path.getsize(forms[k, f.tag]) / 1e6:.1f} MB" for f in DREMLO_FORMS))
    add("")
    add("Peak memory, max RSS in KiB: median (lowest-highest) of 5 runs at 10 M, 3 at 100 M; noise, stderr to /dev/null")
    add(f"program  {n / 1e6:>10g} M         {big / 1e6:>10g} M           target")
    def peaks(values):
        return f"{statistics.median(values):>6.0f} ({min(values)}-{max(values)})"
    for prog in ("vastik", "dremlo"):
        small = memory[prog].get(n)
        large = memory[prog].get(big)
        if large is None:
            add(f"{prog:<8} {peaks(small)}   {'-':>19}   flat  (not measured)")
        else:
            growth = statistics.median(large) - statistics.median(small)
            add(f"{prog:<8} {peaks(small)}   {peaks(large)}   flat  {mark(growth <= MEMORY_SLACK_KIB)}"
                f" ({growth:+.0f} KiB)")
    add("")
    if long_rows:
        add(f"vastik at the length of songs, files in {long_scratch}: median of {args.long_runs} runs; ns a sample")
        add("(wall time); cat copies the bytes vastik wrote, dd writes as many from /dev/zero (64 KiB a write);")
        add("ratios = vastik time / theirs")
        add("input  samples  stderr     vastik ns  user + sys ms      cat ns   ratio    dd ns   ratio      MB")
        for kind, samples, err, rv, rc, rf, size, _ in long_rows:
            add(f"{kind:<6} {samples / 1e6:>5g} M  {err:<10} {rv.wall / samples * 1e9:8.2f}   {fmt_cpu(rv):>13}  "
                f"{rc.wall / samples * 1e9:8.2f}  {rv.wall / rc.wall:5.2f}x  {rf.wall / samples * 1e9:6.2f}  "
                f"{rv.wall / rf.wall:5.2f}x  {size / 1e6:6.0f}")
        add("time a sample at the larger count / at the smaller: of the medians (the target), of the fastest runs,")
        add("and of the user and of the system CPU times")
        per = {(kind, samples, err): (rv, fast) for kind, samples, err, rv, _, _, _, fast in long_rows}
        scale = long_counts[0] / long_counts[1]

        def per_sample(large, small):
            return f"{large / small * scale:6.3f}" if small > 0 else "     -"

        for kind in ("noise", "sine"):
            for err in ("file", "/dev/null"):
                if (kind, long_counts[0], err) in per and (kind, long_counts[1], err) in per:
                    (small, small_fast) = per[kind, long_counts[0], err]
                    (large, large_fast) = per[kind, long_counts[1], err]
                    flat = large.wall / small.wall * scale
                    add(f"  {kind:<6} stderr {err:<10} {flat:6.3f}  <= {VASTIK_FLAT}  {mark(flat <= VASTIK_FLAT):<6}"
                        f"  fastest {per_sample(large_fast, small_fast)}  user {per_sample(large.user, small.user)}"
                        f"  system {per_sample(large.system, small.system)}")
        add("")
    if loop_ir:
        add("vastik's sample loop: instructions a sample = (callgrind Ir at the larger count - at the smaller) /")
        add("the samples between; counter texts of 8 bytes between 1 M and 2 M, of 9 between 11 M and 12 M")
        add("input  stderr       1M-2M  11M-12M   target")
        for kind in ("noise", "sine"):
            for sight in STDERR_SIGHTS:
                values = [loop_ir[kind, sight, pair] for pair in SAMPLE_LOOP_PAIRS]
                target = VASTIK_IR if sight == "file" else VASTIK_IR_UNSEEN
                add(f"{kind:<6} {sight:<10} {values[0]:7.2f}  {values[1]:7.2f}   <= {target:<4.0f} "
                    f"{mark(max(values) <= target)}")
        add("")
    if ir["vastik"]:
        p = args.profile_samples
        add(f"Instructions per sample: callgrind total Ir / samples ({p:,} samples, stderr to /dev/null);")
        add("'less start' takes off the Ir of the same program on a 0-sample file (start-up and exit)")
        add("program               noise   sine   target          less start: noise   sine   start-up Ir")
        rows = [("vastik", "vastik", VASTIK_IR)]
        rows += [("dremlo_" + f.tag, "dremlo " + f.name, f.ir_target) for f in DREMLO_FORMS]
        for prog, name, target in rows:
            per = {k: ir[prog][k] / p for k in kinds}
            net = {k: (ir[prog][k] - fixed[prog]) / p for k in kinds}
            goal = f"<= {target:<4.0f} {mark(max(per.values()) <= target):<6}" if target is not None else f"{'-':<14}"
            add(f"{name:<19} {per['noise']:8.2f} {per['sine']:6.2f}   {goal}             {net['noise']:6.2f} "
                f"{net['sine']:6.2f}   {fixed[prog]:,}")
        add("Top functions on noise (callgrind_annotate; full reports in callgrind/*.txt):")
        for prog, rows in tops:
            for share, name in rows:
                add(f"  {prog}  {share:5.1f}%  {name}")
    add("")
    lines += sizes_lines
    for note in notes:
        add(f"NOTE: {note}")

    text = "\n".join(lines) + "\n"
    print(text, end="")
    with open(os.path.join(scratch, "results.txt"), "w") as f:
        f.write(text)

    if not args.keep:
        unlink(*wav.values(), *csv.values(), *counter.values(), *forms.values())


if __name__ == "__main__":
    main()
