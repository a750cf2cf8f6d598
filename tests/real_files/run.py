#!/usr/bin/env python3
"""WAV files written by ffmpeg and sox, with the chunks those programs put before the data, through vastik.

Each file is made fresh: ffmpeg's default (a LIST chunk), ffmpeg's broadcast WAV (a bext chunk), and sox's four
channels (the extensible format chunk of 40 bytes, and a fact chunk). vastik must name the chunks it skips and
write the samples that Python's wave module (or sox, which reads the extensible format) reads from the file;
dremlo must turn that CSV into a canonical WAV file that wave and sox read as the same frames.

Then streams: ffmpeg, sox and GStreamer write a WAV file to a pipe with a placeholder for its length (GStreamer
closes it with a LIST chunk). Piped into vastik, or saved and named, each converts to the samples sox reads from
the saved stream (less the closing chunk), and dremlo makes a WAV file of them with the true sizes. A file or a
stream cut short still ends early (code 13).

Last, pipelines with `-` as the output: ffmpeg into vastik into dremlo into sox, and sox into vastik; the data
alone goes through the pipes, and the samples at the end are those of the source.
Then a stream longer than its placeholder announces, at full size (2 GiB each way, made on the fly and never
kept whole): vastik converts every sample of a GStreamer stream with 10 samples more than its placeholder, and
dremlo every line of a CSV file with 10 sample lines more, writing the true sizes.

    python3 tests/real_files/run.py BIN_DIR
"""

import fcntl
import os
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave


def chunk_ids(path):
    """The ids of the chunks after "WAVE", in file order, with their sizes."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", f"{path} is no RIFF WAVE file"
    at, ids = 12, []
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        ids.append((cid.decode("latin-1"), size))
        if cid == b"data":
            break
        at += 8 + size + (size & 1)
    return ids


def frames_by_sox(path):
    """The file's samples as sox reads them: signed 16-bit, interleaved."""
    raw = subprocess.run(["sox", path, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-"],
                         check=True, capture_output=True).stdout
    return list(struct.unpack(f"<{len(raw) // 2}h", raw))


def frames_by_wave(path):
    """The file's samples as Python's wave module reads them, with its channels and rate."""
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2, f"{path}: wave reads {w.getsampwidth()} bytes per sample"
        raw = w.readframes(w.getnframes())
        return list(struct.unpack(f"<{len(raw) // 2}h", raw)), w.getnchannels(), w.getframerate()


def sox_info(path, option):
    return subprocess.run(["soxi", option, path], check=True, capture_output=True, text=True).stdout.strip()


def run(argv, stdin=b"", cwd=None):
    r = subprocess.run(argv, input=stdin, capture_output=True, cwd=cwd)
    return r.returncode, r.stdout.decode("cp932"), r.stderr


def write_all(fd, pieces):
    """Writes each piece (bytes, or a count and a block: the block's first bytes that many times over) to the
    descriptor and closes it; a reader that has gone ends the writing."""
    try:
        for piece in pieces:
            if isinstance(piece, tuple):
                times, block = piece
                for _ in range(times):
                    view = memoryview(block)
                    while view:
                        view = view[os.write(fd, view):]
            else:
                view = memoryview(piece)
                while view:
                    view = view[os.write(fd, view):]
    except BrokenPipeError:
        pass
    finally:
        os.close(fd)


def in_blocks(count, unit, per_block=1 << 23):
    """`count` copies of `unit` as pieces for write_all: whole blocks of `per_block` copies, then the rest."""
    block = unit * per_block
    return [(count // per_block, block), unit * (count % per_block)]


class Tail(threading.Thread):
    """Reads a pipe, or a FIFO it opens, to its end, keeping the number of bytes (and of line ends when
    `lines`) and the last bytes."""

    def __init__(self, source, lines=False, keep=256):
        super().__init__(daemon=True)
        self.source, self.count_lines, self.keep = source, lines, keep
        self.size, self.lines, self.last = 0, 0, b""
        self.start()

    def run(self):
        fd = os.open(self.source, os.O_RDONLY) if isinstance(self.source, str) else self.source
        fcntl.fcntl(fd, fcntl.F_SETPIPE_SZ, 1 << 20)
        buffer = bytearray(1 << 20)
        view = memoryview(buffer)
        with os.fdopen(fd, "rb", buffering=0) as f:
            while got := f.readinto(buffer):
                self.size += got
                if self.count_lines:
                    self.lines += buffer.count(b"\n", 0, got)
                self.last = bytes(view[max(0, got - self.keep):got]) if got >= self.keep else \
                    (self.last + view[:got])[-self.keep:]


def counter_bytes(n):
    """The bytes of the counter texts "%7d\\r" of the samples 1 to n."""
    total, width, low = 0, 8, 1
    while low <= n:
        high = min(n, max(low, 10 ** (width - 1) - 1))
        total += (high - low + 1) * width
        low, width = high + 1, width + 1
    return total


def past_the_placeholder(vastik, dremlo, tmp, check):
    """Streams with 10 samples more than their placeholders announce, both ways, made on the fly."""
    placeholder = 0x7FFF0000  # GStreamer's
    announced = placeholder // 2
    n = announced + 10
    last = list(range(-8, 8))  # the last 16 samples; the ones before them are 0
    list_info = b"LIST" + struct.pack("<I", 4) + b"INFO"

    # vastik: the stream on its standard input, the CSV file a FIFO read here, the counter on a pipe.
    started = time.monotonic()
    header = (b"RIFF" + struct.pack("<I", 0xFFFFFFFF) + b"WAVEfmt " +
              struct.pack("<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) + b"data" + struct.pack("<I", placeholder))
    fifo = os.path.join(tmp, "long.csv")
    os.mkfifo(fifo)
    p = subprocess.Popen([vastik, "-", fifo], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    pieces = [header, *in_blocks(n - len(last), b"\0\0"), struct.pack(f"<{len(last)}h", *last), list_info]
    writer = threading.Thread(target=write_all, args=(os.dup(p.stdin.fileno()), pieces), daemon=True)
    p.stdin.close()
    writer.start()
    err = Tail(os.dup(p.stderr.fileno()))
    p.stderr.close()
    csv = Tail(fifo, lines=True)
    out = p.stdout.read().decode("cp932")
    code = p.wait()
    writer.join()
    err.join()
    csv.join(5)
    if csv.is_alive():  # vastik never opened its output: the reader still waits for a writer
        os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
        csv.join()
    os.unlink(fifo)
    print(f"== stream past its placeholder: {n} samples, {announced} announced ({time.monotonic() - started:.1f} s)")
    check(code == 0, f"vastik past the placeholder: exit code {code}")
    check(csv.lines == 13 + n, f"vastik past the placeholder: {csv.lines - 13} sample lines for {n} samples")
    tail_lines = csv.last.decode("ascii").split("\n")[-len(last) - 1:]
    check(tail_lines == [str(v) for v in last] + [""], f"vastik past the placeholder: the last lines {tail_lines}")
    head = f"       /{announced}\r".encode()
    check(err.size == len(head) + counter_bytes(n) and err.last.endswith(f"{n - 1}\r{n}\r".encode()),
          f"vastik past the placeholder: the counter to {n} ({err.size} bytes, ending {err.last[-24:]!r})")
    display_end = out.rfind("\tDataChunk.size=")
    check(out[display_end:].count("[LIST]チャンク(4バイト)を読み飛ばしました") == 1,
          "vastik past the placeholder: the LIST chunk after the samples")

    # dremlo: a CSV file with the placeholder on line 13 on its standard input, the WAV file a scratch file.
    started = time.monotonic()
    lines = ("1179011410,a\n-1,b\n1163280727,c\n544501094,d\n16,e\n1,f\n2,g\n44100,h\n176400,i\n4,j\n16,k\n"
             f"1635017060,l\n{placeholder},m\n").encode()
    wav = os.path.join(tmp, "long.wav")
    try:
        p = subprocess.Popen([dremlo, "-", wav], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        pieces = [lines, *in_blocks(n - len(last), b"0\n"), "".join(f"{v}\n" for v in last).encode()]
        writer = threading.Thread(target=write_all, args=(os.dup(p.stdin.fileno()), pieces), daemon=True)
        p.stdin.close()
        writer.start()
        code = p.wait()
        writer.join()
        with open(wav, "rb") as f:
            head = f.read(44)
            f.seek(-2 * len(last), os.SEEK_END)
            samples = list(struct.unpack(f"<{len(last)}h", f.read()))
        size = os.path.getsize(wav)
    finally:
        if os.path.exists(wav):
            os.unlink(wav)
    print(f"== CSV past its placeholder: {n} sample lines ({time.monotonic() - started:.1f} s)")
    check(code == 0, f"dremlo past the placeholder: exit code {code}")
    sizes = struct.unpack("<I", head[4:8])[0], struct.unpack("<I", head[40:44])[0]
    check(sizes == (36 + 2 * n, 2 * n) and size == 44 + 2 * n,
          f"dremlo past the placeholder: the true sizes {sizes} and {size} bytes for {n} samples")
    check(samples == last, f"dremlo past the placeholder: the last samples {samples}")


def main():
    bin_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/dev/bin")
    vastik, dremlo = os.path.join(bin_dir, "vastik"), os.path.join(bin_dir, "dremlo")
    tmp = tempfile.mkdtemp(prefix="wavcsv-real-")
    tone = ["-f", "lavfi", "-i", "sine=frequency=440:duration=0.5:sample_rate=44100"]
    # name, the command that writes it, the format chunk's size and the chunks it must have before "data", the
    # lines vastik must show for them
    files = [
        ("ffmpeg_default.wav", lambda wav: ["ffmpeg", "-loglevel", "error", "-y", *tone, "-ac", "2", wav],
         16, ["LIST"], ["[LIST]チャンク("]),
        ("ffmpeg_bext.wav", lambda wav: ["ffmpeg", "-loglevel", "error", "-y", *tone, "-write_bext", "1", wav],
         16, ["bext"], ["[bext]チャンク(602バイト)を読み飛ばしました"]),
        ("sox_four_channels.wav", lambda wav: ["sox", "-n", "-r", "8000", "-c", "4", "-b", "16", wav, "synth",
                                               "0.25", "sine", "440", "sine", "660", "square", "110", "noise"],
         40, ["fact"], ["[fmt ]チャンクの後ろの24バイトを読み飛ばしました", "[fact]チャンク(4バイト)を読み飛ばしました"]),
    ]
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)
            print(f"FAILED: {what}")
        return ok

    for name, command, format_size, ids, shown in files:
        wav = os.path.join(tmp, name)
        subprocess.run(command(wav), check=True)
        found = chunk_ids(wav)
        print(f"== {name}: chunks {' '.join(f'{i}({s})' for i, s in found)}")
        names = [i for i, _ in found]
        check(found[0] == ("fmt ", format_size) and names[-1] == "data" and all(i in names for i in ids),
              f"{name} has the chunks it is made for")

        # What the original holds, as sox and (where it can) wave read it.
        original = frames_by_sox(wav)
        channels, rate = int(sox_info(wav, "-c")), int(sox_info(wav, "-r"))
        if found[0][1] == 16:
            by_wave, wave_channels, wave_rate = frames_by_wave(wav)
            check(by_wave == original and (wave_channels, wave_rate) == (channels, rate),
                  f"{name}: wave and sox read the same samples")

        code, out, _ = run([vastik, wav, "out.csv"], cwd=tmp)
        check(code == 0, f"vastik {name}: exit code {code}")
        for line in shown:
            check(line in out, f"vastik {name} shows {line!r}")
        check(out.find(shown[-1]) in range(out.find("ヘッダーの内容は以下のとおりです。")),
              f"vastik {name}: the skipped chunks come before the header display")
        with open(os.path.join(tmp, "out.csv"), "rb") as f:
            lines = f.read().decode("cp932").split("\n")
        header = [int(line.split(",")[0]) for line in lines[:13]]
        samples = [int(line) for line in lines[13:] if line != ""]
        check(header[3] == 544501094 and header[4] == 16 and header[5] == 1 and header[11] == 1635017060,
              f"vastik {name}: the canonical fmt and data codes ({header[3:6]}, {header[11]})")
        check((header[6], header[7], header[10]) == (channels, rate, 16),
              f"vastik {name}: channels, rate and bits {header[6]}, {header[7]}, {header[10]}")
        check(header[12] == 2 * len(original) and header[1] == header[12] + 36,
              f"vastik {name}: the sizes {header[1]}, {header[12]} for {len(original)} samples")
        check(samples == original, f"vastik {name}: the CSV's {len(samples)} samples are the file's {len(original)}")

        code, _, _ = run([dremlo, "out.csv", "back.wav"], stdin=b"\n", cwd=tmp)
        check(code == 0, f"dremlo {name}: exit code {code}")
        back = os.path.join(tmp, "back.wav")
        check(os.path.getsize(back) == 44 + 2 * len(original), f"dremlo {name}: a canonical file")
        by_wave, wave_channels, wave_rate = frames_by_wave(back)
        check(by_wave == original and (wave_channels, wave_rate) == (channels, rate),
              f"dremlo {name}: wave reads the same frames back")
        check(frames_by_sox(back) == original and int(sox_info(back, "-c")) == channels and
              int(sox_info(back, "-r")) == rate, f"dremlo {name}: sox reads the same frames back")
        print(f"   {len(original)} samples, {channels} channels at {rate} Hz: through vastik and dremlo")

    # Streams. Each row: its name; the command that writes it to standard output; how vastik gets it: through a
    # pipe under the input name given ("-" or "/dev/stdin"; after "-" dremlo too reads the CSV from its standard
    # input), or saved to the file of that name first; the placeholder
    # its header has for DataChunk.size; the chunk lines vastik shows after the samples and their bytes at the
    # stream's end (which sox takes for samples).
    sine48k = ["-f", "lavfi", "-i", "sine=frequency=440:duration=0.5:sample_rate=48000"]
    ffmpeg_stream = ["ffmpeg", "-loglevel", "error", *sine48k, "-ac", "2", "-f", "wav", "-"]
    gst_stream = ["gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=20", "!",
                  "audio/x-raw,format=S16LE,rate=44100,channels=2", "!", "wavenc", "!", "fdsink", "fd=1"]
    list_info = ["[LIST]チャンク(4バイト)を読み飛ばしました"]
    streams = [
        ("ffmpeg_stereo_48k", ffmpeg_stream, ("pipe", "-"), 0xFFFFFFFF, [], 0),
        ("ffmpeg_stereo_48k_dev_stdin", ffmpeg_stream, ("pipe", "/dev/stdin"), 0xFFFFFFFF, [], 0),
        ("sox_stereo", ["sox", "-R", "-n", "-r", "48000", "-c", "2", "-b", "16", "-t", "wav", "-", "synth", "0.5",
                        "sine", "440", "sine", "660"], ("pipe", "-"), 0x7FFFF000, [], 0),
        ("sox_four_channels", ["sox", "-R", "-n", "-r", "8000", "-c", "4", "-b", "16", "-t", "wav", "-", "synth",
                               "0.25", "sine", "440", "sine", "660", "square", "110", "noise"],
         ("pipe", "-"), 0x7FFFF000, [], 0),
        ("gstreamer_wavenc", gst_stream, ("pipe", "-"), 0x7FFF0000, list_info, 12),
        ("ffmpeg_stream_saved", ffmpeg_stream, ("file", "saved.wav"), 0xFFFFFFFF, [], 0),
    ]
    for name, command, (how, given), placeholder, closing, closing_bytes in streams:
        # The stream once more through a pipe (to a file the programs would go back and write the sizes), then
        # saved: what sox reads from it is the source. GStreamer ends with an error, as it cannot seek back to its
        # header on a pipe; the stream it wrote is whole.
        stream = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        saved = os.path.join(tmp, "stream.wav")
        with open(saved, "wb") as f:
            f.write(stream)
        print(f"== stream {name}: {len(stream)} bytes, {how} {given}")
        data_at = stream.find(b"data")
        check(struct.unpack("<I", stream[data_at + 4:data_at + 8])[0] == placeholder,
              f"{name} announces the placeholder {placeholder:#x}")
        source = frames_by_sox(saved)
        if closing_bytes:
            check(source[-closing_bytes // 2:] == list(struct.unpack(f"<{closing_bytes // 2}h", stream[-closing_bytes:])),
                  f"{name}: sox reads the closing chunk as samples")
            source = source[:-closing_bytes // 2]
        channels, rate = int(sox_info(saved, "-c")), int(sox_info(saved, "-r"))

        if how == "pipe":
            producer = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            r = subprocess.run([vastik, given, "x.csv"], stdin=producer.stdout, capture_output=True, cwd=tmp)
            producer.stdout.close()
            producer.wait()
        else:
            assert not os.path.isabs(given), f"{name}: a saved stream's name is a name in the scratch folder"
            os.replace(saved, os.path.join(tmp, given))
            r = subprocess.run([vastik, given, "x.csv"], stdin=subprocess.DEVNULL, capture_output=True, cwd=tmp)
        out = r.stdout.decode("cp932")
        check(r.returncode == 0, f"vastik {name}: exit code {r.returncode}")
        display_end = out.rfind("\tDataChunk.size=")
        check(out[display_end:].count("チャンク(") == len(closing) and all(line in out[display_end:] for line in closing),
              f"vastik {name}: after the samples the closing chunks {closing}")
        with open(os.path.join(tmp, "x.csv"), "rb") as f:
            lines = f.read().decode("cp932").split("\n")
        header = [int(line.split(",")[0]) for line in lines[:13]]
        samples = [int(line) for line in lines[13:] if line != ""]
        check(header[12] % 2**32 == placeholder, f"vastik {name}: the placeholder kept ({header[12]})")
        check((header[6], header[7]) == (channels, rate), f"vastik {name}: channels and rate {header[6:8]}")
        check(samples == source, f"vastik {name}: the CSV's {len(samples)} samples are the stream's {len(source)}")

        if given == "-":
            with open(os.path.join(tmp, "x.csv"), "rb") as f:
                code, _, _ = run([dremlo, "-", "back.wav"], stdin=f.read(), cwd=tmp)
        else:
            code, _, _ = run([dremlo, "x.csv", "back.wav"], stdin=b"\n", cwd=tmp)
        check(code == 0, f"dremlo {name}: exit code {code}")
        back = os.path.join(tmp, "back.wav")
        with open(back, "rb") as f:
            head = f.read(44)
        sizes = struct.unpack("<I", head[4:8])[0], struct.unpack("<I", head[40:44])[0]
        check(sizes == (36 + 2 * len(source), 2 * len(source)) and os.path.getsize(back) == 44 + 2 * len(source),
              f"dremlo {name}: the true sizes {sizes} for {len(source)} samples")
        by_wave, wave_channels, wave_rate = frames_by_wave(back)
        check(by_wave == source and (wave_channels, wave_rate) == (channels, rate),
              f"dremlo {name}: wave reads the source's frames")
        print(f"   {len(source)} samples, {channels} channels at {rate} Hz: through vastik and dremlo")
        # Only what the script made: a piped stream's input name is no file of its own.
        for leftover in ["stream.wav"] + ([given] if how == "file" else []):
            if os.path.exists(os.path.join(tmp, leftover)):
                os.unlink(os.path.join(tmp, leftover))

    # Pipelines through standard output (`-` as the output): the data alone on the pipe, the texts on standard
    # error. Each row: its name, the shell pipeline (with {vastik}, {dremlo}, {tmp}), the file whose samples sox
    # reads as the result, and the command whose stream is the source.
    sox_stream = ["sox", "-R", "-n", "-r", "22050", "-c", "2", "-b", "16", "-t", "wav", "-", "synth", "0.5", "sine",
                  "440", "sine", "660"]
    q = lambda words: " ".join(f"'{w}'" for w in words)
    pipelines = [
        ("ffmpeg_through_both_programs_to_sox",
         f"{q(ffmpeg_stream)} | {{vastik}} - - 2>v.err | {{dremlo}} - - 2>d.err | sox -t wav - back.flac",
         "back.flac", ffmpeg_stream),
        ("sox_into_vastik", f"{q(sox_stream)} | {{vastik}} - - 2>v.err >piped.csv", "piped.csv", sox_stream),
    ]
    for name, line, result, source_command in pipelines:
        stream = subprocess.run(source_command, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        saved = os.path.join(tmp, "stream.wav")
        with open(saved, "wb") as f:
            f.write(stream)
        source = frames_by_sox(saved)
        print(f"== pipeline {name}")
        r = subprocess.run(["bash", "-c", line.format(vastik=vastik, dremlo=dremlo) + "; echo ${PIPESTATUS[@]}"],
                           capture_output=True, text=True, cwd=tmp)
        check(r.stdout.split() == ["0"] * len(r.stdout.split()) and r.stdout.strip() != "",
              f"{name}: every program ends with code 0 ({r.stdout.strip()})")
        with open(os.path.join(tmp, "v.err"), "rb") as f:
            texts = f.read().decode("cp932")
        check(texts.startswith("indsn=[-]\notdsn=[-]\n") and "\nヘッダーの内容は以下のとおりです。\n" in texts,
              f"{name}: vastik's echo and display on standard error")
        if result.endswith(".csv"):
            with open(os.path.join(tmp, result), "rb") as f:
                lines = f.read().decode("cp932").split("\n")
            check(lines[0].startswith("1179011410,"), f"{name}: standard output starts with the CSV's first line")
            samples = [int(line) for line in lines[13:] if line != ""]
        else:
            with open(os.path.join(tmp, "d.err"), "rb") as f:
                check(f.read().decode("cp932").startswith("indsn=[-]\notdsn=[-]\nRiffHeader.riff=[RIFF]"),
                      f"{name}: dremlo's echo and display on standard error")
            made = os.path.join(tmp, result)
            samples = frames_by_sox(made) if check(os.path.exists(made), f"{name}: sox wrote {result}") else []
        check(samples == source, f"{name}: {len(samples)} samples, the source's {len(source)}")
        for leftover in ["stream.wav", result, "v.err", "d.err"]:
            if os.path.exists(os.path.join(tmp, leftover)):
                os.unlink(os.path.join(tmp, leftover))

    # Cut short: a file with its true sizes, and a stream cut inside a sample, still end early.
    with open(os.path.join(tmp, "ffmpeg_default.wav"), "rb") as f:
        whole = f.read()
    stream = subprocess.run(ffmpeg_stream, check=True, capture_output=True).stdout
    for name, cut in [("file_cut_short", whole[:-1000]), ("stream_cut_inside_a_sample", stream[:-1])]:
        with open(os.path.join(tmp, "cut.wav"), "wb") as f:
            f.write(cut)
        code, _, err = run([vastik, "cut.wav", "x.csv"], cwd=tmp)
        check(code == 13 and "予定外にファイルの終点に達しました".encode("cp932") in err,
              f"vastik {name}: exit code {code} and the early end")

    past_the_placeholder(vastik, dremlo, tmp, check)

    for leftover in os.listdir(tmp):
        os.unlink(os.path.join(tmp, leftover))
    os.rmdir(tmp)
    if failures:
        sys.exit(f"real files: {len(failures)} checks failed")
    print("real files: every check passed")


if __name__ == "__main__":
    main()
