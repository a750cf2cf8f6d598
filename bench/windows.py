#!/usr/bin/env python3
"""The Windows programs (the mingw-w64 build) under Wine next to the Linux release build: calls, time, outputs.

Started by bench/run.sh after list_chunk.py when Wine and the mingw-w64 compiler are there (the same release
programs and input generator; the .exe files from --win-bin). The system calls are counted with strace on 1 M
noise samples: vastik.exe's writes and dremlo.exe's reads (of the CSV that vastik.exe wrote, CR LF lines), each
less the calls of a --version run of the same program, which are Wine's own. The times are medians of --runs
runs at 1 M and 10 M samples, the programs alternating, next to Wine's start (a --version run) and the Linux
programs on the same input; --old-windows times an older pair of .exe files in the same rounds. vastik.exe's CSV
must be the Linux CSV with CR LF line ends and dremlo.exe's WAV file the input itself, else the script fails.
Written to windows.txt in the scratch folder. A measurement, not a test: a missed target is marked, the script
still succeeds.
"""

import argparse
import collections
import contextlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

from bench import common_arguments, log, mark, same_bytes, unlink  # bench.py, beside this script

DEVNULL = subprocess.DEVNULL

# Targets printed beside the figures.
VASTIK_EXE_WRITES = 100  # vastik.exe's write calls on 1 M samples beyond those of its --version run
DREMLO_EXE_READS = 50    # dremlo.exe's read calls on the CSV of 1 M samples beyond those of its --version run
NEW_TO_OLD = 0.5         # time of the .exe / time of the --old-windows one, at the larger size

COUNT_RUNS = 3  # runs under strace per count (the median is shown): a Wine run's count may vary by a call or two


def wine_environment(prefix):
    """Wine with its own prefix, no display and no debug output; code page 932, as on a Japanese Windows."""
    return dict(os.environ, WINEPREFIX=os.path.abspath(prefix), WINEDEBUG="-all", DISPLAY="", LANG="ja_JP.UTF-8")


def prepare_prefix(env):
    """Makes the Wine prefix the first time (no Mono or Gecko: console programs need neither)."""
    if os.path.exists(os.path.join(env["WINEPREFIX"], "system.reg")):
        return
    log(f"bench: preparing the Wine prefix {env['WINEPREFIX']}")
    os.makedirs(os.path.dirname(env["WINEPREFIX"]), exist_ok=True)
    subprocess.run(["wineboot", "-i"], env=dict(env, WINEDLLOVERRIDES="mscoree,mshtml="), stdin=DEVNULL,
                   stdout=DEVNULL, stderr=DEVNULL, check=True)
    subprocess.run(["wineserver", "-w"], env=env, check=True)


def start_server(env):
    """Starts a persistent Wine server for the prefix, so that its calls and its start stay out of the runs.
    Returns whether this script started it (a server that was running already is left as it is)."""
    return subprocess.run(["wineserver", "-p"], env=env).returncode == 0


class Program:
    """One program as it is started: `name` in the tables, `argv` before its arguments, `env` its environment."""

    def __init__(self, name, argv, env=None):
        self.name, self.argv, self.env = name, argv, env


def linux_program(folder, name):
    return Program(f"{name} (Linux)", [os.path.join(folder, name)])


def windows_program(folder, name, env, label=""):
    return Program(f"{name}.exe{label}", ["wine", os.path.join(folder, f"{name}.exe")], env)


def run(program, args, out, err, wrapper=()):
    """One run with standard input at its end (the pause at the end returns at once), standard output and standard
    error to the fresh files `out` and `err` (or None for /dev/null); returns the wall time in seconds."""
    unlink(*(p for p in (out, err) if p is not None))
    with contextlib.ExitStack() as files:
        streams = [files.enter_context(open(p, "wb")) if p is not None else DEVNULL for p in (out, err)]
        argv = list(wrapper) + program.argv + args
        start = time.perf_counter()
        code = subprocess.run(argv, env=program.env, stdin=DEVNULL, stdout=streams[0], stderr=streams[1]).returncode
        wall = time.perf_counter() - start
    if code != 0:
        sys.exit(f"bench: {' '.join(argv)} ended with exit code {code}")
    return wall


def run_fresh(program, args, out, err):
    """One run whose output file, the last argument, is deleted first."""
    unlink(args[-1])
    return run(program, args, out, err)


# An strace line of a call's start: "PID read(FD</path>, ..." (-f gives the PID, -y the path of the descriptor); an
# interrupted call goes on in a later "<... read resumed>" line, which is not a call of its own.
CALL_LINE = re.compile(r"^\d+\s+(read|write)\(\d+(?:<([^>]*)>)?")


def count_calls(program, args, out, err, trace, paths=()):
    """The read and write calls of one run and of the processes it starts (strace -f), and how many of each
    were on the files `paths`: {(call, "all" or "files"): count}."""
    run(program, args, out, err, wrapper=["strace", "-f", "-y", "-e", "trace=read,write", "-o", trace])
    files = {os.path.realpath(p) for p in paths}
    counts = collections.Counter()
    with open(trace, errors="replace") as f:
        for line in f:
            m = CALL_LINE.match(line)
            if m:
                counts[m.group(1), "all"] += 1
                if m.group(2) is not None and m.group(2) in files:
                    counts[m.group(1), "files"] += 1
    unlink(trace)
    return counts


def median_count(program, args, out, err, trace, call, paths=(), output=None, runs=COUNT_RUNS):
    """The median of `runs` counts of one call, all of them and those on `paths`, and the fewest and the most of
    all of them. The file `output` is deleted before each run."""
    counts = []
    for _ in range(runs):
        unlink(*([output] if output else []))
        counts.append(count_calls(program, args, out, err, trace, paths))
    all_calls = [c[call, "all"] for c in counts]
    return (statistics.median(all_calls), statistics.median(c[call, "files"] for c in counts), min(all_calls),
            max(all_calls))


def crlf_of(linux_csv, windows_csv):
    """Whether the .exe's CSV is the Linux CSV with every LF turned into CR LF, byte for byte."""
    with open(linux_csv, "rb") as a, open(windows_csv, "rb") as b:
        return a.read().replace(b"\n", b"\r\n") == b.read()


def wine_version():
    r = subprocess.run(["wine", "--version"], capture_output=True, text=True)
    return r.stdout.strip() or "wine"


def system_calls(vastik, dremlo, wav, csv, folder, streams):
    """The rows of the system-call table on the files of the smaller size: (program, call, total, --version,
    on its files, the spreads of the runs' and the --version runs' totals, target or None)."""
    trace = os.path.join(folder, "strace.txt")
    out_csv, out_wav = os.path.join(folder, "calls.csv"), os.path.join(folder, "calls.wav")
    out, err = streams
    # The output and both text streams to files, as a batch file that keeps a log runs the programs; then
    # vastik.exe with standard output on the null device, a character device, where Wine's C runtime keeps the
    # stream unbuffered and writes a byte a call (not the Linux programs: they write no differently there).
    cases = [("", vastik, "write", [wav, out_csv], out, [out_csv, out, err], VASTIK_EXE_WRITES),
             ("", dremlo, "read", [csv, out_wav], out, [csv], DREMLO_EXE_READS),
             (", stdout on NUL", vastik[:1], "write", [wav, out_csv], None, [out_csv, err], None)]
    rows = []
    for label, programs, call, args, o, paths, target in cases:
        for program in programs:
            total, on_files, *spread = median_count(program, args, o, err, trace, call, paths, output=args[-1])
            version, _, *version_spread = median_count(program, ["--version"], o, err, trace, call)
            rows.append((program.name + label, call, total, version, on_files, (spread, version_spread),
                         target if program.env is not None else None))
    unlink(out_csv, out_wav, out, err)
    return rows


def timed_rounds(contenders, runs):
    """Median wall times of `runs` rounds; in each the contenders run one after another, in the reverse order in
    every other round. A contender is (key, function of no arguments that makes one run and returns its time)."""
    times = {key: [] for key, _ in contenders}
    for r in range(runs):
        for key, step in (contenders if r % 2 == 0 else contenders[::-1]):
            times[key].append(step())
    return {key: statistics.median(v) for key, v in times.items()}


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    common_arguments(ap)
    ap.add_argument("--win-bin", default="build/windows/bin", help="folder with vastik.exe and dremlo.exe")
    ap.add_argument("--old-windows", help="folder with an older vastik.exe and dremlo.exe, timed beside them")
    ap.add_argument("--samples", type=int, default=10_000_000, help="samples of the larger timed files")
    ap.add_argument("--count-samples", type=int, default=1_000_000,
                    help="samples of the files whose system calls are counted, and of the smaller timed files")
    ap.add_argument("--wine-prefix", help="the Wine prefix of the runs (default: wine/prefix in the scratch folder)")
    args, _ = ap.parse_known_args()  # bench.py's other options are not ours

    scratch = os.path.join(args.scratch, "windows")
    os.makedirs(scratch, exist_ok=True)
    env = wine_environment(args.wine_prefix or os.path.join(scratch, "wine", "prefix"))
    prepare_prefix(env)
    started = start_server(env)
    try:
        lines, failures = measure(args, scratch, env)
    finally:
        if started:
            subprocess.run(["wineserver", "-k"], env=env)
    text = "".join(line.rstrip() + "\n" for line in lines)
    print(text, end="")
    with open(os.path.join(args.scratch, "windows.txt"), "w") as f:
        f.write(text)
    if failures:
        sys.exit("bench: " + "; ".join(failures))


def measure(args, scratch, env):
    """All the figures; returns the table's lines and the outputs that were wrong."""
    vastik = [windows_program(args.win_bin, "vastik", env), linux_program(args.bin, "vastik")]
    dremlo = [windows_program(args.win_bin, "dremlo", env), linux_program(args.bin, "dremlo")]
    old = {}
    if args.old_windows:
        old = {name: windows_program(args.old_windows, name, env, " (old)") for name in ("vastik", "dremlo")}
    # Wine's first run in a session starts its services; this one is not counted or timed.
    run(vastik[0], ["--version"], None, None)

    out, err = os.path.join(scratch, "stdout.txt"), os.path.join(scratch, "stderr.txt")
    lines = [f"The Windows programs under Wine ({wine_version()}), next to the Linux release build; "
             f"standard output and standard error to files"]
    failures, notes = [], []
    time_rows = []
    call_rows = None
    for n in (args.count_samples, args.samples):
        wav, linux_csv = os.path.join(scratch, f"noise_{n}.wav"), os.path.join(scratch, f"noise_{n}.csv")
        exe_csv, out_csv, out_wav = (os.path.join(scratch, f"noise_{n}.{tag}")
                                     for tag in ("exe.csv", "out.csv", "out.wav"))
        log(f"bench: making {wav} and its CSV (Linux vastik and vastik.exe)")
        subprocess.run([args.gen, "noise", str(n), wav], check=True)
        run(vastik[1], [wav, linux_csv], None, None)
        run(vastik[0], [wav, exe_csv], out, err)  # dremlo's input, CR LF lines; and the warm-up run
        if not crlf_of(linux_csv, exe_csv):
            failures.append(f"vastik.exe's CSV of {n:,} samples is not the Linux CSV with CR LF line ends")
        for program in dremlo:
            run(program, [exe_csv, out_wav], out, err)
            if not same_bytes(out_wav, wav):
                failures.append(f"{program.name} did not give back the WAV file of {n:,} samples byte for byte")
        if old:
            run(old["vastik"], [wav, out_csv], out, err)
            run(old["dremlo"], [exe_csv, out_wav], out, err)
            if not same_bytes(out_csv, exe_csv) or not same_bytes(out_wav, wav):
                notes.append(f"the old .exe files' outputs of {n:,} samples differ from the new ones'")

        if n == args.count_samples:
            if shutil.which("strace") is None:
                notes.append("system calls skipped: strace is not installed")
            else:
                log(f"bench: counting the system calls on {n:,} samples")
                call_rows = system_calls(vastik, dremlo, wav, exe_csv, scratch, (out, err))

        log(f"bench: timing the programs on {n:,} samples, {args.runs} runs")
        for name, pair, source, output in (("vastik", vastik, wav, out_csv), ("dremlo", dremlo, exe_csv, out_wav)):
            def converting(program):
                return lambda: run_fresh(program, [source, output], out, err)
            contenders = [("exe", converting(pair[0])), ("linux", converting(pair[1])),
                          ("start", lambda p=pair[0]: run(p, ["--version"], out, err))]
            if old:
                contenders.append(("old", converting(old[name])))
            m = timed_rounds(contenders, args.runs)
            time_rows.append((name, n, m["exe"], m["start"], m["linux"], m.get("old")))
        unlink(wav, linux_csv, exe_csv, out_csv, out_wav, out, err)

    if call_rows is not None:
        lines.append(f"System calls on {args.count_samples:,} noise samples (strace -f, median of {COUNT_RUNS} runs): "
                     f"the run's, a --version run's and those beyond them;")
        lines.append("on its files: the run's calls on the input, output and stream files; dremlo reads vastik.exe's "
                     "CSV (CR LF)")
        lines.append("program                       call     run  --version  beyond  on its files  target")
        for name, call, total, version, on_files, spreads, target in call_rows:
            beyond = total - version
            goal = f"<= {target} {mark(beyond <= target)}" if target is not None else ""
            varied = [f"{what} {low} to {high}" for what, (low, high) in zip(("run", "--version"), spreads)
                      if low != high]
            lines.append(f"{name:<28}  {call:<5} {total:6.0f}  {version:9.0f}  {beyond:6.0f}  {on_files:12.0f}  "
                         f"{goal}" + (f"  ({', '.join(varied)})" if varied else ""))
    lines.append(f"Time, median of {args.runs} runs (the programs alternating, each output deleted before its run); "
                 f"start: a --version run of the .exe; dremlo reads vastik.exe's CSV")
    lines.append("program  samples   .exe ms   start ms  less start   Linux ms  .exe/Linux" +
                 ("    old ms  new/old" if old else ""))
    for name, n, exe, start, linux, old_time in time_rows:
        line = (f"{name:<7}  {n / 1e6:5.0f} M  {exe * 1e3:8.1f}  {start * 1e3:9.1f}  {(exe - start) * 1e3:10.1f}  "
                f"{linux * 1e3:9.1f}  {exe / linux:10.2f}")
        if old_time is not None:
            ratio = exe / old_time
            line += f"  {old_time * 1e3:8.1f}  {ratio:7.2f}"
            if n == args.samples:
                line += f" <= {NEW_TO_OLD} {mark(ratio <= NEW_TO_OLD)}"
        lines.append(line)
    if not old:
        lines.append("  (no --old-windows given: no older .exe files beside them)")
    lines.append("outputs: vastik.exe's CSV is the Linux CSV with CR LF line ends, dremlo's WAV file is the input: "
                 + ("yes" if not failures else "NO"))
    lines += [f"  {text}" for text in failures + notes]
    return lines, failures


if __name__ == "__main__":
    main()
