// vastik as a user runs it: the built program in a fresh folder, with arguments and standard input; each case
// compares the exit status, both output streams and the CSV file byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>

#include "expected_texts.h"
#include "fixtures.h"
#include "process.h"
#include "support.h"

namespace {

using namespace testing_support;
namespace ev = expected::vastik;
using expected::Field;

// The header display of mono3: each field's value in hex, then its code's characters or its decimal value
// (a row for RiffHeader, two for FormatChunk, one for DataChunk).
// clang-format off
const std::array<ev::Shown, 13> mono3_fields = {{
    {"46464952", "RIFF"}, {"002A", "42"}, {"45564157", "WAVE"},
    {"20746D66", "fmt "}, {"00000010", "16"}, {"01", "1"}, {"01", "1"},
    {"AC44", "44100"}, {"15888", "88200"}, {"02", "2"}, {"10", "16"},
    {"61746164", "data"}, {"0006", "6"}}};
// clang-format on
const std::string mono3_display = ev::header_display(mono3_fields);
const std::string counter3 = "       /3\r      1\r      2\r      3\r";

// An empty input: every header byte reads as 0xFF ("\x01" below stands for that byte).
const std::string ff4 = "\x01\x01\x01\x01";
// clang-format off
const std::string empty_display = ev::header_display({{
    {"FFFFFFFF", ff4}, {"FFFFFFFF", "-1"}, {"FFFFFFFF", ff4},
    {"FFFFFFFF", ff4}, {"FFFFFFFF", "-1"}, {"FFFF", "65535"}, {"FFFF", "65535"},
    {"FFFFFFFF", "-1"}, {"FFFFFFFF", "-1"}, {"FFFF", "65535"}, {"FFFF", "65535"},
    {"FFFFFFFF", ff4}, {"FFFFFFFF", "-1"}}});
// clang-format on
const std::string empty_csv = ev::csv_header(
    {"-1", "-1", "-1", "-1", "-1", "65535", "65535", "-1", "-1", "65535", "65535", "-1", "-1"}, {ff4, ff4, ff4, ff4});

const std::string name255 = std::string(251, 'a') + ".wav";
const std::string name256 = std::string(252, 'a') + ".wav";

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;                         // standard input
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
    // clang-format off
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
       const std::string x = "2021161080", xx = "30840";  // "xxxx" and "xx" read as numbers
       return ev::csv_header({x, x, x, x, x, xx, xx, x, x, xx, xx, x, x}, {"xxxx", "xxxx", "xxxx", "xxxx"});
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
       std::string data_line = ev::csv_line(Field::data, "1635017060", "data");
       h.replace(h.find(data_line), data_line.size(), ev::csv_line(Field::data, "1414744396", "LIST"));
       return h + "5\n";
     }()},
    {"line_end_and_ctrl_z_bytes_of_a_code_are_blanks_in_the_csv", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.data = "\n\r\x1A" "d"}, sample_bytes({5}))}}, 0, "       /1\r      1\r",
     [] {  // the display keeps the bytes
       std::array<ev::Shown, 13> fields = mono3_fields;
       fields[Field::riff_size] = {"0026", "38"};
       fields[Field::data] = {"641A0D0A", "\n\r\x1A" "d"};
       fields[Field::data_size] = {"0002", "2"};
       return with_header(ev::header_display(fields));
     }(),
     [] {
       std::string h = mono_header(2);
       std::string data_line = ev::csv_line(Field::data, "1635017060", "data");
       h.replace(h.find(data_line), data_line.size(), ev::csv_line(Field::data, "1679428874", "   d"));
       return h + "5\n";
     }()},
    {"stereo_is_converted_as_it_lies", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.channels = 2, .samplerate = 8000}, sample_bytes({1, -1, 2, -2}))}}, 0,
     "       /4\r      1\r      2\r      3\r      4\r", std::nullopt,
     csv_header(44, 2, 8000, 32000, 4, 8) + "1\n-1\n2\n-2\n"},
};
// clang-format on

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
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "       /1234\r" + counters(1, 1234));
  EXPECT_EQ(read_file(folder / "out.csv"), text_form(bytes_of(mono_header(2468) + sample_lines(samples))));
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
      // clang-format off
      {{"in.wav", "out.csv"}, "", ""},
      {{}, "in.wav\nout.csv\n\n", e::banner + e::vastik::prompt_in + e::vastik::prompt_out},
  };
  // clang-format on
  for (const Row& row : rows) {
    ProgramRun apart = run_program(vastik_path(), row.args, row.input, folder.path());
    ProgramRun together =
        run_program(vastik_path(), row.args, {.input = row.input, .folder = folder.path(), .err = Wiring::with_output});
    std::string first = text_form(sjis(row.err_first));
    ASSERT_EQ(apart.err.substr(0, first.size()), first);
    EXPECT_EQ(together.code, 0);
    EXPECT_TRUE(together.out == first + apart.out + apart.err.substr(first.size()))
        << "interactive: " << row.args.empty();
  }
}

}  // namespace
