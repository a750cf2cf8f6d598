#!/usr/bin/env python3
"""vastik on a file with a LIST chunk before its data chunk, next to the canonical file of the same audio.

Started by bench/run.sh after bench.py (the same release programs and input generator). The LIST form is the
generator's noise file with the LIST chunk that ffmpeg writes by default put between the format and the data
chunk. Both forms must give the same CSV file; the table shows the samples per second of each (median of the
runs, the two forms interleaved, each first in every other pair) and callgrind's instructions per sample of each. Written to list_chunk.txt in
the scratch folder. A measurement, not a test: a missed target is marked, the script still succeeds.
"""

import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import time

SPEED_RATIO = 1.05  # LIST form time / canonical time: the same samples per second, within the noise of a run
IR_SLACK = 0.001    # instructions per sample in the sample loop: the LIST form's may exceed the canonical's by this


def make_list_form(canonical, path):
    """The canonical file with ffmpeg's LIST chunk (INFO, ISFT "Lavf59.27.100") after its format chunk."""
    with open(canonical, "rb") as f:
        data = f.read()
    assert data[36:40] == b"data", f"{canonical} is not canonical"
    body = b"INFO" + b"ISFT" + struct.pack("<I", 14) + b"Lavf59.27.100\0"
    chunk = b"LIST" + struct.pack("<I", len(body)) + body
    riff_size = struct.unpack("<I", data[4:8])[0] + len(chunk)
    with open(path, "wb") as f:
        f.write(data[:4] + struct.pack("<I", riff_size) + data[8:36] + chunk + data[36:])


def timed(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def callgrind(argv, out_file):
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}", "--log-file=/dev/null"]
                   + argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(out_file) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit(f"bench: no instruction total in {out_file}")


def same_bytes(a, b):
    return subprocess.run(["cmp", "-s", a, b]).returncode == 0


def mark(ok):
    return "ok" if ok else "MISSED"


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--bin", required=True)
    ap.add_argument("--gen", required=True)
    ap.add_argument("--scratch", required=True)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--samples", type=int, default=10_000_000)
    ap.add_argument("--profile-samples", type=int, default=1_000_000)
    args, _ = ap.parse_known_args()  # bench.py's other options are not ours

    vastik = os.path.join(args.bin, "vastik")
    scratch = os.path.join(args.scratch, "list_chunk")
    os.makedirs(scratch, exist_ok=True)
    lines = [f"vastik on a LIST chunk before the data chunk, next to the canonical file of the same audio (noise)"]

    n = args.samples
    forms = {"canonical": os.path.join(scratch, f"noise_{n}.wav"), "LIST": os.path.join(scratch, f"list_{n}.wav")}
    csv = {k: os.path.join(scratch, f"{k}.csv") for k in forms}
    print(f"bench: making {forms['canonical']} and its LIST form", file=sys.stderr, flush=True)
    subprocess.run([args.gen, "noise", str(n), forms["canonical"]], check=True)
    make_list_form(forms["canonical"], forms["LIST"])
    for k in forms:
        timed([vastik, forms[k], csv[k]])  # the warm-up run
    same = same_bytes(csv["canonical"], csv["LIST"])

    print(f"bench: timing vastik on both forms, {args.runs} runs", file=sys.stderr, flush=True)
    times = {k: [] for k in forms}
    for run in range(args.runs):
        for k in sorted(forms, reverse=run % 2 == 1):  # each form goes first in every other pair
            os.unlink(csv[k])
            times[k].append(timed([vastik, forms[k], csv[k]]))
    median = {k: statistics.median(v) for k, v in times.items()}
    ratio = median["LIST"] / median["canonical"]
    lines.append(f"{n:,} samples, stderr to /dev/null, median of {args.runs} runs; the same CSV from both: "
                 f"{'yes' if same else 'NO'}")
    lines.append("form        vastik Ms/s   ratio to canonical   target")
    for k in forms:
        r = median[k] / median["canonical"]
        target = f"<= {SPEED_RATIO}x  {mark(ratio <= SPEED_RATIO)}" if k == "LIST" else ""
        lines.append(f"{k:<10}  {n / median[k] / 1e6:10.1f}   {r:8.3f}x            {target}")

    if shutil.which("valgrind") is None:
        lines.append("instructions per sample skipped: valgrind is not installed")
    else:
        print("bench: callgrind on both forms", file=sys.stderr, flush=True)
        p = args.profile_samples
        ir = {}
        for k in forms:
            for samples in (p, 2 * p):
                canonical = os.path.join(scratch, f"noise_{samples}.wav")
                wav = os.path.join(scratch, f"{k}_{samples}.wav")
                subprocess.run([args.gen, "noise", str(samples), canonical], check=True)
                if k == "LIST":
                    make_list_form(canonical, wav)
                else:
                    wav = canonical
                ir[k, samples] = callgrind([vastik, wav, os.path.join(scratch, "profile.csv")],
                                           os.path.join(scratch, f"callgrind_{k}_{samples}.out"))
                for path in {canonical, wav, os.path.join(scratch, "profile.csv")}:
                    os.unlink(path)
        # The second million samples' instructions are the sample loop's alone: the start, the header and the
        # walk to the data chunk are paid once.
        loop = {k: (ir[k, 2 * p] - ir[k, p]) / p for k in forms}
        lines.append(f"Instructions: callgrind total Ir on {p:,} and {2 * p:,} samples, stderr to /dev/null;")
        lines.append("per sample = total / samples; in the loop = (Ir at 2x - Ir at 1x) / samples")
        lines.append("form        per sample   in the loop   total Ir     target")
        for k in forms:
            target = f"loop within {IR_SLACK} of canonical  {mark(loop[k] <= loop['canonical'] + IR_SLACK)}" \
                if k == "LIST" else ""
            lines.append(f"{k:<10}  {ir[k, p] / p:10.3f}   {loop[k]:11.4f}   {ir[k, p]:>11,}  {target}")
        lines.append(f"the LIST form's extra instructions at {p:,} samples (the walk and its line): "
                     f"{ir['LIST', p] - ir['canonical', p]:,}")

    for path in list(forms.values()) + list(csv.values()):
        os.unlink(path)
    text = "\n".join(lines) + "\n"
    print(text, end="")
    with open(os.path.join(args.scratch, "list_chunk.txt"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
