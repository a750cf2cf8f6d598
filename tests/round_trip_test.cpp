// vastik followed by dremlo gives back a canonical WAV file byte for byte: even and odd sizes (with the pad
// byte after odd data), mono and stereo, files made by another tool, and a seeded set of random files; a file
// with more chunks comes back as the canonical file of its audio.
#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"
#include "process.h"
#include "support.h"
#include "testing/expected_texts.h"

namespace {

using namespace testing_support;

// Converts `wav` to CSV and back; returns the WAV that dremlo wrote.
std::string round_trip(const std::string& wav) {
  ScratchFolder folder;
  write_file(folder / "in.wav", wav);
  ProgramRun there = run_program(vastik_path(), {"in.wav", "mid.csv"}, "", folder.path());
  EXPECT_EQ(there.code, 0);
  ProgramRun back = run_program(dremlo_path(), {"mid.csv", "out.wav"}, "\n", folder.path());
  EXPECT_EQ(back.code, 0);
  return read_file(folder / "out.wav");
}

// A canonical file of `data` bytes; an odd size is followed by its pad byte.
std::string canonical(std::uint16_t channels, std::uint32_t rate, const std::string& data, char pad = '\0') {
  std::string wav = make_wav({.riff_size = static_cast<std::int64_t>(36 + data.size() + data.size() % 2),
                              .channels = channels,
                              .samplerate = rate},
                             data);
  if (data.size() % 2 != 0) wav += pad;
  return wav;
}

TEST(RoundTrip, ComesBackByteForByte) {
  struct Row {
    const char* what;
    std::string wav;
  } rows[] = {
      {"mono, no data", canonical(1, 44100, "")},
      {"mono, one sample", canonical(1, 44100, sample_bytes({-32768}))},
      {"stereo, extremes", canonical(2, 48000, sample_bytes({-32768, 32767, -1, 0, 1, 255, 256, -256}))},
      {"one byte of data and its pad byte", canonical(1, 8000, "\x7F", '\x00')},
      {"odd size with a pad byte that is not zero", canonical(1, 8000, sample_bytes({1, 2, 3}) + "\x80", '\xFE')},
      // The CSV comment shows each as a blank; the number keeps them (a Windows text-mode reader stops at 0x1A).
      {"LF, CR LF and Ctrl-Z in DataChunk.data", make_wav({.data = "\n\r\n\x1A"}, sample_bytes({-2, 7}))},
      // No chunk behind "DATA" is called "data": the file is read as its 44 bytes stand.
      {"DATA in capitals", make_wav({.data = "DATA"}, sample_bytes({-2, 7}))},
  };
  for (const Row& row : rows) EXPECT_EQ(round_trip(row.wav), row.wav) << row.what;
}

// The chunks skipped on the way to the data chunk do not come back: dremlo writes the canonical file of the
// same audio.
TEST(RoundTrip, FileWithMoreChunksComesBackAsItsCanonicalFile) {
  const std::string list = riff_chunk("LIST", "INFOISFT\x03\x00\x00\x00ab");
  const std::string guid("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
  const std::string frames = sample_bytes({1, -2, 3, -4, 5, -6, 7, -8});
  struct Row {
    const char* what;
    std::string wav;
    std::string canonical;
  } rows[] = {
      {"a LIST chunk", chunked_wav({}, "", list, sample_bytes({0, -1104, 32767})),
       make_wav({}, sample_bytes({0, -1104, 32767}))},
      {"an 18-byte format chunk, then JUNK and LIST",
       chunked_wav({}, std::string(2, '\0'), riff_chunk("JUNK", std::string(12, '\0')) + list,
                   sample_bytes({-32768, 32767})),
       make_wav({}, sample_bytes({-32768, 32767}))},
      {"the extensible format of four channels",
       chunked_wav({.format = 0xFFFE, .channels = 4}, std::string("\x16\x00\x10\x00\x33\x00\x00\x00", 8) + guid,
                   riff_chunk("fact", "\x02\x00\x00\x00"), frames),
       make_wav({.channels = 4}, frames)},
  };
  for (const Row& row : rows) EXPECT_EQ(round_trip(row.wav), row.canonical) << row.what;
}

// A WAV stream of unknown length (a placeholder size, as ffmpeg, sox and GStreamer write to a pipe) through
// standard input, vastik - mid.csv, and back: dremlo writes the true sizes into its file, and the chunks that
// close a stream do not come back.
TEST(RoundTrip, StreamThroughStandardInputComesBackWithItsTrueSizes) {
  const std::string frames = sample_bytes({0, -1104, 32767, -32768, 1, -1});
  struct Row {
    const char* what;
    std::string stream;
  } rows[] = {
      {"ffmpeg's placeholders", make_wav({.riff_size = 0xFFFFFFFF, .channels = 2, .data_size = 0xFFFFFFFF}, frames)},
      {"sox's placeholder", make_wav({.riff_size = 0x7FFFF024, .channels = 2, .data_size = 0x7FFFF000}, frames)},
      {"GStreamer's placeholder and its closing LIST chunk",
       make_wav({.riff_size = 0x7FFF0024, .channels = 2, .data_size = 0x7FFF0000}, frames) +
           riff_chunk("LIST", "INFO")},
  };
  for (const Row& row : rows) {
    ScratchFolder folder;
    ProgramRun there = run_program(vastik_path(), {"-", "mid.csv"}, row.stream, folder.path());
    EXPECT_EQ(there.code, 0) << row.what;
    ProgramRun back = run_program(dremlo_path(), {"mid.csv", "out.wav"}, "\n", folder.path());
    EXPECT_EQ(back.code, 0) << row.what;
    EXPECT_EQ(read_file(folder / "out.wav"), make_wav({.channels = 2}, frames)) << row.what;
  }
}

TEST(RoundTrip, FilesMadeBySox) {
  for (const char* name : {"sox_mono16.wav", "sox_stereo16.wav"}) {
    std::string wav = read_file(std::filesystem::path(WAVCSV_FIXTURES) / name);
    ASSERT_GT(wav.size(), 44u) << name;
    EXPECT_EQ(round_trip(wav), wav) << name;
  }
}

TEST(RoundTrip, SeededRandomFiles) {
  std::mt19937 random(20261222);
  for (int i = 0; i < 12; ++i) {
    std::uniform_int_distribution<std::size_t> length(0, i == 0 ? 700000 : 3000);  // the first crosses blocks
    std::string data(length(random), '\0');
    for (char& c : data) c = static_cast<char>(random());
    std::uint16_t channels = static_cast<std::uint16_t>(1 + random() % 2);
    std::string wav =
        canonical(channels, 8000 + static_cast<std::uint32_t>(random() % 40000), data, static_cast<char>(random()));
    EXPECT_EQ(round_trip(wav), wav) << "file " << i << " of " << data.size() << " data bytes";
  }
}

TEST(RoundTrip, EightBitFileFromSoxIsRefusedAfterItsHeaderLines) {
  ScratchFolder folder;
  std::filesystem::copy_file(std::filesystem::path(WAVCSV_FIXTURES) / "sox_mono8_odd.wav", folder / "in.wav");
  ProgramRun run = run_program(vastik_path(), {"in.wav", "out.csv"}, "", folder.path());
  EXPECT_EQ(run.code, 17);
  std::string csv = read_file(folder / "out.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 13);
  EXPECT_NE(csv.find(text_form(sjis(expected::vastik::csv_line(expected::FieldIndex::bitswidth, "8")))),
            std::string::npos);
}

}  // namespace
