// vastik as a user runs it: the built program in a fresh folder, with arguments and standard input; each case
// compares the exit status, both output streams and the CSV file byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "expected_texts.h"
#include "fixtures.h"
#include "process.h"
#include "support.h"

namespace {

using namespace testing_support;
namespace ev = expected::vastik;

const std::string mono3_display =
    "ヘッダーの内容は以下のとおりです。\n"
    "\tRiffHeader.riff=[46464952]\t[RIFF]\n"
    "\tRiffHeader.size=[002A](42)\t次から最後までのバイト数=dataサイズ+36\n"
    "\tRiffHeader.type=[45564157]\t[WAVE]\n"
    "\n"
    "\tFormatChunk.id=[20746D66]\t[fmt ]\n"
    "\tFormatChunk.size=[00000010](16)byte\t次からこのチャンクのバイト数\n"
    "\tFormatChunk.format=[01](1)\tリニアPCM:1\n"
    "\tFormatChunk.channels=[01](1)\tチャンネル数　モノラル:1 ステレオ:2\n"
    "\tFormatChunk.samplerate=[AC44](44100)Hz\n"
    "\tFormatChunk.bytepersec=[15888](88200)byte/sec\n"
    "\tFormatChunk.blockalign=[02](2)\tチャンネル数*bitswidth/8\n"
    "\tFormatChunk.bitswidth=[10](16)bit\t1サンプル当たりのビット数\n"
    "\n"
    "\tDataChunk.data=[61746164]\t[data]\n"
    "\tDataChunk.size=[0006](6)byte\tdataサイズ\n"
    "\n";
const std::string counter3 = "       /3\r      1\r      2\r      3\r";

// An empty input: every header byte reads as 0xFF ("\x01" below stands for that byte).
const std::string empty_display =
    "ヘッダーの内容は以下のとおりです。\n"
    "\tRiffHeader.riff=[FFFFFFFF]\t[\x01\x01\x01\x01]\n"
    "\tRiffHeader.size=[FFFFFFFF](-1)\t次から最後までのバイト数=dataサイズ+36\n"
    "\tRiffHeader.type=[FFFFFFFF]\t[\x01\x01\x01\x01]\n"
    "\n"
    "\tFormatChunk.id=[FFFFFFFF]\t[\x01\x01\x01\x01]\n"
    "\tFormatChunk.size=[FFFFFFFF](-1)byte\t次からこのチャンクのバイト数\n"
    "\tFormatChunk.format=[FFFF](65535)\tリニアPCM:1\n"
    "\tFormatChunk.channels=[FFFF](65535)\tチャンネル数　モノラル:1 ステレオ:2\n"
    "\tFormatChunk.samplerate=[FFFFFFFF](-1)Hz\n"
    "\tFormatChunk.bytepersec=[FFFFFFFF](-1)byte/sec\n"
    "\tFormatChunk.blockalign=[FFFF](65535)\tチャンネル数*bitswidth/8\n"
    "\tFormatChunk.bitswidth=[FFFF](65535)bit\t1サンプル当たりのビット数\n"
    "\n"
    "\tDataChunk.data=[FFFFFFFF]\t[\x01\x01\x01\x01]\n"
    "\tDataChunk.size=[FFFFFFFF](-1)byte\tdataサイズ\n"
    "\n";
const std::string empty_csv =
    "-1,←固定（“\x01\x01\x01\x01”のunsigned long int変数代入値）\n"
    "-1,←dataサイズ+36[byte]\n"
    "-1,←固定（“\x01\x01\x01\x01”のunsigned long int変数代入値）\n"
    "-1,←固定（“\x01\x01\x01\x01”のunsigned long int変数代入値）\n"
    "-1,←次からこのチャンクのバイト数[byte]\n"
    "65535,←1はリニアPCMであることを示す\n"
    "65535,←チャンネル数　モノラル:1 ステレオ:2\n"
    "-1,←サンプルレート[Hz]\n"
    "-1,←１秒間当たりのバイト数[byte/sec]\n"
    "65535,←チャンネル数×１サンプル当たりのバイト数[byte]\n"
    "65535,←1サンプル当たりのビット数[bit]\n"
    "-1,←固定（“\x01\x01\x01\x01”のunsigned long int変数代入値）\n"
    "-1,←dataサイズ[byte]\n";

const std::string name255 = std::string(251, 'a') + ".wav";
const std::string name256 = std::string(252, 'a') + ".wav";

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;                          // standard input
  std::map<std::string, std::string> files;  // made in the folder first; all but out.csv must stay unchanged
  int code;
  std::string err;                 // UTF-8
  std::optional<std::string> out;  // UTF-8; not compared when absent
  std::optional<std::string> csv;  // UTF-8 bytes of out.csv; absent: no out.csv is made
};

std::string with_header(const std::string& display, const std::string& in = "in.wav",
                        const std::string& out = "out.csv") {
  return expected::echo(in, out) + display;
}

const std::vector<Case> cases = {
    // The main paths.
    {"arguments_convert_without_pause", {"in.wav", "out.csv"}, "", {{"in.wav", mono3}}, 0, counter3,
     with_header(mono3_display), mono3_csv},
    {"interactive_converts_and_pauses", {}, "in.wav\nout.csv\n", {{"in.wav", mono3}}, 0,
     expected::banner + ev::prompt_in + ev::prompt_out + counter3 + expected::press_enter, with_header(mono3_display),
     mono3_csv},
    {"interactive_names_end_in_cr_lf", {}, "in.wav\r\nout.csv\r\n", {{"in.wav", mono3}}, 0,
     expected::banner + ev::prompt_in + ev::prompt_out + counter3 + expected::press_enter, std::nullopt, mono3_csv},
    {"interactive_last_name_without_line_end", {}, "in.wav\nout.csv", {{"in.wav", mono3}}, 0,
     expected::banner + ev::prompt_in + ev::prompt_out + counter3 + expected::press_enter, std::nullopt, mono3_csv},
    {"interactive_name_of_255_bytes", {}, name255 + "\nout.csv\n", {{name255, mono3}}, 0,
     expected::banner + ev::prompt_in + ev::prompt_out + counter3 + expected::press_enter,
     with_header(mono3_display, name255), mono3_csv},
    // Names and arguments.
    {"no_argument_but_one", {"in.wav"}, "", {}, 10, expected::wrong_arguments(ev::usage), "", std::nullopt},
    {"three_arguments", {"a", "b", "c"}, "", {}, 10, expected::wrong_arguments(ev::usage), "", std::nullopt},
    {"argument_of_255_bytes_is_accepted", {name255, "out.csv"}, "", {}, 11, expected::open_failed(name255),
     expected::echo(name255, "out.csv"), std::nullopt},
    {"first_argument_of_256_bytes", {name256, name256}, "", {}, 18, ev::in_too_long + expected::press_enter, "",
     std::nullopt},
    {"second_argument_of_256_bytes", {"in.wav", name256}, "", {{"in.wav", mono3}}, 19,
     ev::out_too_long + expected::press_enter, "", std::nullopt},
    {"interactive_input_name_of_256_bytes", {}, name256 + "\nout.csv\n", {}, 18,
     expected::banner + ev::prompt_in + ev::in_too_long + expected::press_enter, "", std::nullopt},
    {"interactive_output_name_of_300_bytes", {}, "in.wav\n" + std::string(300, 'b') + "\n", {{"in.wav", mono3}}, 19,
     expected::banner + ev::prompt_in + ev::prompt_out + ev::out_too_long + expected::press_enter, "",
     std::nullopt},
    {"interactive_empty_input", {}, "", {}, 11,
     expected::banner + ev::prompt_in + ev::prompt_out + expected::open_failed(""), expected::echo("", ""),
     std::nullopt},
    // Opening the files.
    {"input_missing", {"missing.wav", "out.csv"}, "", {}, 11, expected::open_failed("missing.wav"),
     expected::echo("missing.wav", "out.csv"), std::nullopt},
    {"input_is_a_folder", {".", "out.csv"}, "", {}, 11, expected::open_failed("."), expected::echo(".", "out.csv"),
     std::nullopt},
    {"output_folder_missing", {"in.wav", "no/out.csv"}, "", {{"in.wav", mono3}}, 12,
     expected::open_failed("no/out.csv"), expected::echo("in.wav", "no/out.csv"), std::nullopt},
    {"output_is_the_input", {"in.wav", "./in.wav"}, "", {{"in.wav", mono3}}, 12, expected::same_file("./in.wav"),
     expected::echo("in.wav", "./in.wav"), std::nullopt},
    // The checks, after the 13 header lines are written.
    {"text_file_is_no_wav", {"in.wav", "out.csv"}, "", {{"in.wav", std::string(60, 'x')}}, 14, ev::not_wav,
     std::nullopt,
     [] {
       std::string x = "2021161080";  // "xxxx"
       std::string h;
       const char* c = "（“xxxx”のunsigned long int変数代入値）\n";
       h = x + ",←固定" + c + x + ",←dataサイズ+36[byte]\n" + x + ",←固定" + c + x + ",←固定" + c + x +
           ",←次からこのチャンクのバイト数[byte]\n30840,←1はリニアPCMであることを示す\n"
           "30840,←チャンネル数　モノラル:1 ステレオ:2\n" +
           x + ",←サンプルレート[Hz]\n" + x + ",←１秒間当たりのバイト数[byte/sec]\n" +
           "30840,←チャンネル数×１サンプル当たりのバイト数[byte]\n30840,←1サンプル当たりのビット数[bit]\n" + x +
           ",←固定" + c + x + ",←dataサイズ[byte]\n";
       return h;
     }()},
    {"empty_input_reads_as_ff", {"in.wav", "out.csv"}, "", {{"in.wav", ""}}, 14, ev::not_wav,
     with_header(empty_display), empty_csv},
    {"not_wave", {"in.wav", "out.csv"}, "", {{"in.wav", make_wav({.type = "AVI "}, "")}}, 15, ev::not_wav,
     std::nullopt, std::nullopt},
    {"not_fmt", {"in.wav", "out.csv"}, "", {{"in.wav", make_wav({.id = "LIST"}, "")}}, 16, ev::not_wav,
     std::nullopt, std::nullopt},
    {"eight_bit", {"in.wav", "out.csv"}, "", {{"in.wav", make_wav({.bitswidth = 8}, "\x80\x80")}}, 17,
     ev::not_16_bit, std::nullopt, std::nullopt},
    {"interactive_check_fails_and_pauses", {}, "in.wav\nout.csv\n", {{"in.wav", make_wav({.bitswidth = 24}, "")}},
     17, expected::banner + ev::prompt_in + ev::prompt_out + ev::not_16_bit, std::nullopt, std::nullopt},
    // Samples.
    {"no_samples", {"in.wav", "out.csv"}, "", {{"in.wav", make_wav({}, "")}}, 0, "       /0\r", std::nullopt,
     mono_header(0)},
    {"odd_size_takes_the_next_byte_as_high_byte", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.data_size = 7}, sample_bytes({1, 2, 3, -2}))}}, 0,
     "       /3\r      1\r      2\r      3\r", std::nullopt, mono_header(7) + "1\n2\n3\n-2\n"},
    {"odd_size_without_the_byte_after", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.data_size = 7}, sample_bytes({1, 2, 3}) + "\x05")}}, 13,
     "       /3\r      1\r      2\r      3\r" + ev::early_end(6), std::nullopt, mono_header(7) + "1\n2\n3\n"},
    {"odd_size_without_its_last_byte", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.data_size = 7}, sample_bytes({1, 2, 3}))}}, 13,
     "       /3\r      1\r      2\r      3\r" + ev::early_end(5), std::nullopt, mono_header(7) + "1\n2\n3\n"},
    {"high_byte_missing", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.data_size = 8}, sample_bytes({1, 2}) + "\x05")}}, 13,
     "       /4\r      1\r      2\r      3\r" + ev::early_end(2), std::nullopt, mono_header(8) + "1\n2\n"},
    {"low_byte_missing", {"in.wav", "out.csv"}, "", {{"in.wav", make_wav({.data_size = 8}, sample_bytes({1, 2}))}},
     13, "       /4\r      1\r      2\r      3\r" + ev::early_end(1), std::nullopt, mono_header(8) + "1\n2\n"},
    {"header_cut_after_bitswidth", {"in.wav", "out.csv"}, "", {{"in.wav", make_wav({}, "").substr(0, 36)}}, 13,
     "       /2147483647\r      1\r" + ev::early_end(1), std::nullopt, std::nullopt},
    {"interactive_early_end_pauses", {}, "in.wav\nout.csv\n",
     {{"in.wav", make_wav({.data_size = 4}, sample_bytes({9}))}}, 13,
     expected::banner + ev::prompt_in + ev::prompt_out + "       /2\r      1\r      2\r" + ev::early_end(1),
     std::nullopt, mono_header(4) + "9\n"},
    {"bytes_after_even_data_are_not_read", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.data_size = 2}, sample_bytes({-32768, 7}))}}, 0, "       /1\r      1\r", std::nullopt,
     mono_header(2) + "-32768\n"},
    {"list_chunk_is_taken_for_the_data_chunk", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.data = "LIST", .data_size = 2}, sample_bytes({5}))}}, 0, "       /1\r      1\r",
     std::nullopt, [] {
       std::string h = mono_header(2);
       std::string data_line = "1635017060,←固定（“data”";
       h.replace(h.find(data_line), data_line.size(), "1414744396,←固定（“LIST”");
       return h + "5\n";
     }()},
    {"line_end_and_ctrl_z_bytes_of_a_code_are_blanks_in_the_csv", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.data = "\n\r\x1A" "d"}, sample_bytes({5}))}}, 0, "       /1\r      1\r",
     [] {  // the display keeps the bytes
       std::string d = with_header(mono3_display);
       std::string data_line = "\tDataChunk.data=[61746164]\t[data]\n";
       d.replace(d.find(data_line), data_line.size(), "\tDataChunk.data=[641A0D0A]\t[\n\r\x1A" "d]\n");
       std::string size_line = "\tDataChunk.size=[0006](6)";
       d.replace(d.find(size_line), size_line.size(), "\tDataChunk.size=[0002](2)");
       std::string riff_line = "[002A](42)";
       return d.replace(d.find(riff_line), riff_line.size(), "[0026](38)");
     }(),
     [] {
       std::string h = mono_header(2);
       std::string data_line = "1635017060,←固定（“data”";
       h.replace(h.find(data_line), data_line.size(), "1679428874,←固定（“   d”");
       return h + "5\n";
     }()},
    {"stereo_is_converted_as_it_lies", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.channels = 2, .samplerate = 8000}, sample_bytes({1, -1, 2, -2}))}}, 0,
     "       /4\r      1\r      2\r      3\r      4\r", std::nullopt,
     csv_header(44, 2, 8000, 32000, 4, 8) + "1\n-1\n2\n-2\n"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class VastikRun : public ::testing::TestWithParam<Case> {};

TEST_P(VastikRun, BehavesAsAUserSeesIt) {
  const Case& c = GetParam();
  ScratchFolder folder;
  for (const auto& [name, bytes] : c.files) write_file(folder / name, bytes);
  ProgramRun run = run_program(vastik_path(), c.args, c.input, folder.path());
  EXPECT_EQ(run.code, c.code);
  EXPECT_EQ(run.err, text_form(bytes_of(c.err)));
  if (c.out) {
    EXPECT_EQ(run.out, text_form(bytes_of(*c.out)));
  }
  for (const auto& [name, bytes] : c.files) EXPECT_EQ(read_file(folder / name), bytes) << name << " changed";
  if (c.csv) {
    EXPECT_EQ(read_file(folder / "out.csv"), text_form(bytes_of(*c.csv)));
  } else if (c.code <= 12 || c.code >= 18) {
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, VastikRun, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(VastikRun, OutputThroughALinkToTheInputIsRefused) {
  ScratchFolder folder;
  write_file(folder / "in.wav", mono3);
  std::filesystem::create_symlink("in.wav", folder / "soft.csv");
  std::filesystem::create_hard_link(folder / "in.wav", folder / "hard.csv");
  for (std::string link : {"soft.csv", "hard.csv"}) {
    ProgramRun run = run_program(vastik_path(), {"in.wav", link}, "", folder.path());
    EXPECT_EQ(run.code, 12) << link;
    EXPECT_EQ(run.err, text_form(sjis(expected::same_file(link))));
    EXPECT_EQ(read_file(folder / "in.wav"), mono3);
  }
}

TEST(VastikRun, FullDiskIsReportedWithCode20) {
  ScratchFolder folder;
  write_file(folder / "in.wav", mono3);
  ProgramRun run = run_program(vastik_path(), {"in.wav", "/dev/full"}, "", folder.path());
  EXPECT_EQ(run.code, 20);
  EXPECT_EQ(run.err, text_form(sjis(counter3 + expected::write_failed("/dev/full"))));
}

TEST(VastikRun, CheckFailureOnAFullDiskKeepsItsOwnCode) {
  ScratchFolder folder;
  write_file(folder / "in.wav", make_wav({.bitswidth = 8}, ""));
  ProgramRun run = run_program(vastik_path(), {"in.wav", "/dev/full"}, "", folder.path());
  EXPECT_EQ(run.code, 17);
}

}  // namespace

namespace {

TEST(VastikRun, CounterShowsEverySampleNumber) {
  ScratchFolder folder;
  std::vector<int> samples(1234);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int>(i * 37 % 65536) - 32768;
  write_file(folder / "in.wav", make_wav({}, sample_bytes(samples)));
  ProgramRun run = run_program(vastik_path(), {"in.wav", "out.csv"}, "", folder.path());
  std::string counter = "       /1234\r";
  for (int i = 1; i <= 1234; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%7d\r", i);
    counter += text;
  }
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, counter);
  std::string lines;
  for (int s : samples) lines += std::to_string(s) + "\n";
  EXPECT_EQ(read_file(folder / "out.csv"), text_form(bytes_of(mono_header(2468) + lines)));
}

}  // namespace

namespace {

// With both streams on one pipe the texts come in the order the program wrote them, even when a stream's
// buffer fills up between two texts on the other (200,000 counters are more than a buffer holds).
TEST(VastikRun, BothStreamsOnOnePipeKeepTheProgramsOrder) {
  ScratchFolder folder;
  write_file(folder / "in.wav", make_wav({}, std::string(400000, '\x01')));
  struct Row {
    std::vector<std::string> args;
    std::string input;
    std::string err_first;  // what standard error gets before the first text on standard output
  };
  namespace e = expected;
  const Row rows[] = {
      {{"in.wav", "out.csv"}, "", ""},
      {{}, "in.wav\nout.csv\n\n", e::banner + e::vastik::prompt_in + e::vastik::prompt_out},
  };
  for (const Row& row : rows) {
    ProgramRun apart = run_program(vastik_path(), row.args, row.input, folder.path());
    ProgramRun together = run_program(vastik_path(), row.args, {.input = row.input, .folder = folder.path(), .err = Wiring::with_output});
    std::string first = text_form(sjis(row.err_first));
    ASSERT_EQ(apart.err.substr(0, first.size()), first);
    EXPECT_EQ(together.code, 0);
    EXPECT_TRUE(together.out == first + apart.out + apart.err.substr(first.size()))
        << "interactive: " << row.args.empty();
  }
}

}  // namespace
