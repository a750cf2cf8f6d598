// dremlo as a user runs it: the built program in a fresh folder, with arguments and standard input; each case
// compares the exit status, both output streams and the WAV file byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "fixtures.h"
#include "process.h"
#include "support.h"
#include "testing/expected_texts.h"

namespace {

using namespace testing_support;
namespace ed = expected::dremlo;
namespace ev = expected::vastik;
using expected::FieldIndex;

// What dremlo shows for mono3_csv: each field's value (a code's characters) and the comment vastik wrote after it.
const std::string mono3_display = [] {
  const char* values[] = {"RIFF", "42", "WAVE", "fmt ", "16", "1", "1", "44100", "88200", "2", "16", "data", "6"};
  std::vector<ed::Shown> fields;
  for (std::size_t f = 0; f < 13; ++f) fields.push_back({values[f], ev::csv_comment(FieldIndex(f), values[f])});
  return ed::header_display(fields);
}();

// The canonical CSV of three samples with line `line` (1 to 13) replaced.
std::string edited(int line, const std::string& text) {
  std::string csv = mono3_csv;
  std::size_t begin = line_start(csv, line);
  std::size_t end = csv.find('\n', begin);
  return csv.replace(begin, end - begin, text);
}

const std::string name256 = std::string(252, 'a') + ".csv";
const std::vector<std::string> in_out = {"in.csv", "out.wav"};

// The encodings a spreadsheet saves in; all but Shift_JIS and LibreOffice's UTF-8 start with their byte order mark.
enum class Saved { shift_jis, utf8, utf8_without_mark, utf16le, utf16be };

std::string saved_as(Saved saved, const std::string& utf8) {
  switch (saved) {
    case Saved::shift_jis: return sjis(utf8);
    case Saved::utf8: return "\xEF\xBB\xBF" + utf8;
    case Saved::utf8_without_mark: return utf8;
    case Saved::utf16le: return "\xFF\xFE" + recode(utf8, "UTF-8", "UTF-16LE");
    case Saved::utf16be: return "\xFE\xFF" + recode(utf8, "UTF-8", "UTF-16BE");
  }
  return utf8;
}

std::string with_cr_lf(const std::string& text) {
  std::string s;
  for (char c : text) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return s;
}

// The canonical CSV as a spreadsheet writes it with every field quoted (`whole_line`: each header line one
// quoted field, as after an import that split the lines at another separator).
std::string quoted(const std::string& csv, bool whole_line) {
  std::string out;
  std::size_t at = 0;
  for (int line = 1; at < csv.size(); ++line) {
    std::size_t end = csv.find('\n', at);
    std::string text = csv.substr(at, end - at);
    std::size_t comma = text.find(',');
    if (line > 13 || whole_line) {
      out += "\"" + text + "\"\n";
    } else {
      out += "\"" + text.substr(0, comma) + "\",\"" + text.substr(comma + 1) + "\"\n";
    }
    at = end + 1;
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string input;               // standard input
  std::optional<std::string> csv;  // UTF-8 text of in.csv, written in Shift_JIS; absent: no in.csv
  int code;
  std::string err;                        // UTF-8
  std::optional<std::string> out;         // UTF-8; not compared when absent
  std::vector<std::string> out_has = {};  // UTF-8 lines (with their line ends) that standard output must hold
  std::optional<std::string> wav;         // bytes of out.wav; absent: no out.wav is made
  Saved saved = Saved::shift_jis;         // how in.csv is written
  bool posix_device = false;              // names a POSIX device (/dev/stdin), which a Windows program lacks
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string ok = expected::press_enter;

const std::vector<Case> cases = {
    // clang-format off
    // The main paths.
    {"arguments_convert_and_pause", in_out, "", mono3_csv, 0, ok, expected::echo("in.csv", "out.wav") + mono3_display,
     {}, mono3},
    {"interactive_converts", {}, "in.csv\nout.wav\n", mono3_csv, 0,
     expected::banner + ed::prompt_in + ed::prompt_out + ok, expected::echo("in.csv", "out.wav") + mono3_display, {},
     mono3},
    {"no_argument_but_one", {"in.csv"}, "", std::nullopt, 10, expected::wrong_arguments(ed::usage), "", {},
     std::nullopt},
    {"first_argument_of_256_bytes", {name256, name256}, "", std::nullopt, 14, ed::in_too_long + expected::press_enter,
     "", {}, std::nullopt},
    {"second_argument_of_256_bytes", {"in.csv", name256}, "", mono3_csv, 15,
     ed::out_too_long + expected::press_enter, "", {}, std::nullopt},
    {"interactive_output_name_of_256_bytes", {}, "in.csv\n" + name256 + "\n", mono3_csv, 15,
     expected::banner + ed::prompt_in + ed::prompt_out + ed::out_too_long + expected::press_enter, "", {},
     std::nullopt},
    {"input_missing", in_out, "", std::nullopt, 11, expected::open_failed("in.csv"),
     expected::echo("in.csv", "out.wav"), {}, std::nullopt},
    {"output_folder_missing", {"in.csv", "no/out.wav"}, "", mono3_csv, 12, expected::open_failed("no/out.wav"),
     std::nullopt, {}, std::nullopt},
    {"output_is_the_input", {"in.csv", "in.csv"}, "", mono3_csv, 12, expected::same_file("in.csv"), std::nullopt, {},
     std::nullopt},
    {"full_disk_is_reported_before_the_success_prompt", {"in.csv", "/dev/full"}, "", mono3_csv, 20,
     expected::write_failed("/dev/full"), std::nullopt, {}, std::nullopt},
    // Early ends.
    {"samples_missing", in_out, "", plain_header("8") + "1\n2\n", 13, ed::early_end, std::nullopt, {},
     plain_wav(8, sample_bytes({1, 2}))},
    {"header_cut_after_five_lines", in_out, "", "1179011410,a\n42,b\n1163280727,c\n544501094,d\n16,e\n", 13,
     ed::early_end,
     expected::echo("in.csv", "out.wav") +
         ed::header_display({{"RIFF", "a"}, {"42", "b"}, {"WAVE", "c"}, {"fmt ", "d"}, {"16", "e"}}),
     {}, ""},
    {"empty_input", in_out, "", "", 13, ed::early_end, expected::echo("in.csv", "out.wav"), {}, ""},
    {"huge_count_converts_what_is_there", in_out, "", plain_header("2147418110") + "1\n2\n3\n", 13, ed::early_end,
     std::nullopt, {ed::display_line(FieldIndex::data_size, "2147418110", "m")},
     plain_wav(0x7FFEFFFE, sample_bytes({1, 2, 3}))},
    {"interactive_early_end_pauses", {}, "in.csv\nout.wav\n", plain_header("4") + "7\n", 13,
     expected::banner + ed::prompt_in + ed::prompt_out + ed::early_end, std::nullopt, {},
     plain_wav(4, sample_bytes({7}))},
    // Sizes.
    {"no_samples", in_out, "", plain_header("0") + "1\n2\n", 0, ok, std::nullopt, {}, plain_wav(0, "")},
    {"size_one_reads_one_line", in_out, "", plain_header("1") + "5\n6\n", 0, ok, std::nullopt, {},
     plain_wav(1, sample_bytes({5}))},
    {"odd_size_writes_the_pad_byte", in_out, "", plain_header("7") + "1\n2\n3\n-2\n", 0, ok, std::nullopt, {},
     plain_wav(7, sample_bytes({1, 2, 3, -2}))},
    {"odd_size_without_its_tail_line", in_out, "", plain_header("7") + "1\n2\n3\n", 13, ed::early_end, std::nullopt,
     {}, plain_wav(7, sample_bytes({1, 2, 3}))},
    {"lines_after_the_count_are_not_read", in_out, "", plain_header("4") + "1\n2\n3\nnot a number\n", 0, ok,
     std::nullopt, {}, plain_wav(4, sample_bytes({1, 2}))},
    {"last_line_without_line_end", in_out, "", plain_header("4") + "1\n-2", 0, ok, std::nullopt, {},
     plain_wav(4, sample_bytes({1, -2}))},
    // Reading rules.
    {"edited_values_are_taken_as_they_are", in_out, "", edited(6, "1,linear"), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::format, "1", "linear")}, mono3},
    {"sixteen_bit_field_keeps_the_low_bits", in_out, "", edited(7, "40000,x"), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::channels, "-25536", "x")},
     make_wav({.channels = 40000, .bytepersec = 88200, .blockalign = 2}, sample_bytes({0, -1104, 32767}))},
    {"sizes_that_do_not_fit_are_kept", in_out, "", edited(2, "7,wrong"), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::riff_size, "7", "wrong")},
     make_wav({.riff_size = 7}, sample_bytes({0, -1104, 32767}))},
    {"line_without_comma_has_empty_comment", in_out, "", edited(5, "16"), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::format_size, "16", "")}, mono3},
    {"extra_commas_are_dropped", in_out, "", edited(5, "16,a,b,c"), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::format_size, "16", "a")}, mono3},
    {"line_without_number_reads_zero", in_out, "", edited(8, "abc"), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::samplerate, "0", "abc")},
     make_wav({.samplerate = 0, .bytepersec = 88200}, sample_bytes({0, -1104, 32767}))},
    {"sign_without_digits_is_comment_text", in_out, "", edited(5, "-x"), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::format_size, "0", "-x")},
     make_wav({.format_size = 0}, sample_bytes({0, -1104, 32767}))},
    {"empty_lines_are_passed_over", in_out, "",
     "\n\n1179011410,a\n\n42,b\n1163280727,c\n544501094,d\n16,e\n1,f\n1,g\n44100,h\n88200,i\n2,j\n16,k\n"
     "1635017060,l\n6,m\n\n0\n\n  -1104\n\n32767\n",
     0, ok, std::nullopt, {}, mono3},
    {"cr_lf_line_ends", in_out, "", with_cr_lf(mono3_csv), 0, ok, expected::echo("in.csv", "out.wav") + mono3_display,
     {}, mono3},
    // Spreadsheet saves: quoted numbers, and the encodings a byte order mark names.
    {"every_field_quoted", in_out, "", quoted(mono3_csv, false), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::riff, "RIFF", "\"" + ev::csv_comment(FieldIndex::riff, "RIFF") + "\""),
      ed::display_line(FieldIndex::data_size, "6", "\"" + ev::csv_comment(FieldIndex::data_size) + "\"")},
     mono3},
    {"each_header_line_one_quoted_field", in_out, "", quoted(mono3_csv, true), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::riff, "RIFF", ev::csv_comment(FieldIndex::riff, "RIFF") + "\""),
      ed::display_line(FieldIndex::data_size, "6", ev::csv_comment(FieldIndex::data_size) + "\"")},
     mono3},
    {"utf8_file_shows_its_comments_in_shift_jis", in_out, "", mono3_csv, 0, ok,
     expected::echo("in.csv", "out.wav") + mono3_display, {}, mono3, Saved::utf8},
    // LibreOffice saves UTF-8 without a mark: the header lines show that the file is UTF-8.
    {"utf8_file_without_a_mark_shows_its_comments_in_shift_jis", in_out, "", mono3_csv, 0, ok,
     expected::echo("in.csv", "out.wav") + mono3_display, {}, mono3, Saved::utf8_without_mark},
    // U+FEFF is dropped wherever it stands: a mark written twice, or the mark of a second file joined to the first.
    {"utf8_mark_written_twice", in_out, "", "\uFEFF" + mono3_csv, 0, ok,
     expected::echo("in.csv", "out.wav") + mono3_display, {}, mono3, Saved::utf8},
    {"utf8_file_joined_from_two_marked_files", in_out, "", plain_header("8") + "1\n2\n\uFEFF3\n4\n", 0, ok,
     std::nullopt, {}, plain_wav(8, sample_bytes({1, 2, 3, 4})), Saved::utf8},
    // A file of its mark alone reads no field.
    {"only_a_utf8_byte_order_mark", in_out, "", "", 13, ed::early_end, expected::echo("in.csv", "out.wav"), {}, "",
     Saved::utf8},
    {"only_a_utf16_byte_order_mark", in_out, "", "", 13, ed::early_end, expected::echo("in.csv", "out.wav"), {}, "",
     Saved::utf16le},
    {"utf16le_file_with_cr_lf", in_out, "", with_cr_lf(mono3_csv), 0, ok,
     expected::echo("in.csv", "out.wav") + mono3_display, {}, mono3, Saved::utf16le},
    {"utf16be_file", in_out, "", mono3_csv, 0, ok, expected::echo("in.csv", "out.wav") + mono3_display, {}, mono3,
     Saved::utf16be},
    {"utf16_characters_without_shift_jis_form_show_as_question_marks", in_out, "", edited(5, "16,café😀"), 0, ok,
     std::nullopt, {ed::display_line(FieldIndex::format_size, "16", "caf??")}, mono3, Saved::utf16le},
    {"utf8_characters_without_shift_jis_form_show_as_question_marks", in_out, "", edited(5, "16,café😀"), 0, ok,
     std::nullopt, {ed::display_line(FieldIndex::format_size, "16", "caf??")}, mono3, Saved::utf8},
    // U+FEFF, as Gnumeric writes it now and then, inside numbers too.
    {"utf16_zero_width_no_break_spaces_are_dropped", in_out, "", plain_header("4") + "1\uFEFF2\n\uFEFF-3\n", 0, ok,
     std::nullopt, {}, plain_wav(4, sample_bytes({12, -3})), Saved::utf16le},
    // Bytes that a text-mode stream would take as the end of the file (1A in 会) or as a line end (0D 0A across
    // U+0D30 and the line end).
    {"utf16_bytes_are_not_text_mode_bytes", in_out, "", edited(5, "16,会\u0D30"), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::format_size, "16", "会?")}, mono3, Saved::utf16le},
    {"sample_values_wrap_to_16_bits", in_out, "", plain_header("10") + "65535\n-1\n65536\n-32769\n123,456\n", 0, ok,
     std::nullopt, {}, plain_wav(10, sample_bytes({-1, -1, 0, 32767, 123}))},
    {"numbers_past_32_bits_wrap", in_out, "", edited(8, "4294967297,x"), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::samplerate, "1", "x")},
     make_wav({.samplerate = 1, .bytepersec = 88200}, sample_bytes({0, -1104, 32767}))},
    {"twenty_digits", in_out, "", plain_header("2") + "99999999999999999999\n", 0, ok, std::nullopt, {},
     plain_wav(2, sample_bytes({static_cast<int>(1661992959u & 0xFFFF)}))},
    {"sample_line_without_number_is_zero", in_out, "", plain_header("4") + "x1\n2\n", 0, ok, std::nullopt, {},
     plain_wav(4, sample_bytes({0, 2}))},
    {"long_comment_keeps_255_bytes", in_out, "", edited(5, "16," + std::string(300, 'c')), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::format_size, "16", std::string(255, 'c'))}, mono3},
    // Inputs that start as a WAV file does and are none: read as any other exchange file.
    {"riff_as_the_text_of_line_1", in_out, "", edited(1, "RIFF,x"), 0, ok, std::nullopt,
     {ed::display_line(FieldIndex::riff, std::string(4, '\0'), "RIFF")},
     make_wav({.riff = std::string(4, '\0')}, sample_bytes({0, -1104, 32767}))},
    {"riff_alone_in_four_bytes", in_out, "", "RIFF", 13, ed::early_end,
     expected::echo("in.csv", "out.wav") + ed::display_line(FieldIndex::riff, std::string(4, '\0'), "RIFF"), {}, ""},
    // An AVI file: "RIFF", its size (4), "AVI ".
    {"riff_of_an_avi_file", in_out, "", std::string("RIFF\x04\0\0\0AVI ", 12), 13, ed::early_end,
     expected::echo("in.csv", "out.wav") + ed::display_line(FieldIndex::riff, std::string(4, '\0'), "RIFF\x04"), {},
     ""},
};
// clang-format on

// Streams of unknown length: a DataChunk.size of 0x7FFF0000 or more is a placeholder (ffmpeg 0xFFFFFFFF, sox
// 0x7FFFF000, GStreamer 0x7FFF0000, others 0x7FFFFFFF). The sample lines are read to the end of the input, and
// a WAV file then gets the true sizes: RiffHeader.size 36 + the data bytes, DataChunk.size the data bytes.
namespace streams {

// The 13 header lines of a stream, RiffHeader.size and DataChunk.size both `size`.
std::string stream_header(const std::string& size) {
  std::string header = plain_header(size);
  return header.replace(header.find("42,b"), 2, size);
}
const std::string lines3 = "7\n-8\n9\n";
const std::string samples3 = sample_bytes({7, -8, 9});
// The WAV file of the three samples with its true sizes.
const std::string sized3 = make_wav({.riff_size = 42, .data_size = 6}, samples3);

const std::vector<Case> cases = {
    // clang-format off
    {"ffmpeg_placeholder", in_out, "", stream_header("-1") + lines3, 0, ok, std::nullopt, {}, sized3},
    {"sox_placeholder", in_out, "", stream_header("2147479552") + lines3, 0, ok, std::nullopt, {}, sized3},
    {"gstreamer_placeholder", in_out, "", stream_header("2147418112") + lines3, 0, ok, std::nullopt, {}, sized3},
    {"placeholder_of_others", in_out, "", stream_header("2147483647") + lines3, 0, ok, std::nullopt, {}, sized3},
    {"placeholder_as_a_large_number", in_out, "", stream_header("4294967295") + lines3, 0, ok, std::nullopt, {},
     sized3},
    {"no_sample_lines", in_out, "", stream_header("-1"), 0, ok, std::nullopt, {},
     make_wav({.riff_size = 36, .data_size = 0}, "")},
    {"last_line_without_line_end", in_out, "", stream_header("-1") + "7\n-8\n9", 0, ok, std::nullopt, {}, sized3},
    {"utf16_with_cr_lf", in_out, "", with_cr_lf(stream_header("-1") + lines3), 0, ok, std::nullopt, {}, sized3,
     Saved::utf16le},
    {"from_standard_input", {"/dev/stdin", "out.wav"}, sjis(stream_header("-1") + lines3), std::nullopt, 0, ok,
     expected::echo("/dev/stdin", "out.wav") + ed::header_display({{"RIFF", "a"}, {"-1", "b"}, {"WAVE", "c"},
     {"fmt ", "d"}, {"16", "e"}, {"1", "f"}, {"1", "g"}, {"44100", "h"}, {"88200", "i"}, {"2", "j"}, {"16", "k"},
     {"data", "l"}, {"-1", "m"}}), {}, sized3, Saved::shift_jis, true},
    // No stream: the file ends early, and its header stays as it was read.
    {"largest_size_below_streams", in_out, "", stream_header("2147418110") + lines3, 13, ed::early_end, std::nullopt,
     {}, make_wav({.riff_size = 0x7FFEFFFE, .data_size = 0x7FFEFFFE}, samples3)},
    {"ordinary_size", in_out, "", stream_header("8") + lines3, 13, ed::early_end, std::nullopt, {},
     make_wav({.riff_size = 8, .data_size = 8}, samples3)},
    // clang-format on
};

}  // namespace streams

class DremloRun : public ::testing::TestWithParam<Case> {};

TEST_P(DremloRun, BehavesAsAUserSeesIt) {
  const Case& c = GetParam();
  if (c.posix_device && std::getenv("WAVCSV_LAUNCHER") != nullptr) GTEST_SKIP() << "a POSIX device by its name";
  ScratchFolder folder;
  std::string csv_bytes;
  if (c.csv) {
    csv_bytes = saved_as(c.saved, *c.csv);
    write_file(folder / "in.csv", csv_bytes);
  }
  ProgramRun run = run_program(dremlo_path(), c.args, c.input, folder.path());
  EXPECT_EQ(run.code, c.code);
  EXPECT_EQ(run.err, text_form(sjis(c.err)));
  if (c.out) {
    EXPECT_EQ(run.out, text_form(sjis(*c.out)));
  }
  for (const std::string& line : c.out_has) {
    EXPECT_NE(run.out.find(text_form(sjis(line))), std::string::npos) << line;
  }
  if (c.csv) {
    EXPECT_EQ(read_file(folder / "in.csv"), csv_bytes) << "in.csv changed";
  }
  if (c.wav) {
    EXPECT_EQ(read_file(folder / "out.wav"), *c.wav);
  } else {
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
  }
}

// Standard output as the output: `-`, or a name of the file or pipe it is on. It gets the WAV file alone; the
// name echo and the header display go to standard error, before the messages. A stream's true sizes are written
// over its placeholders where standard output is a file that takes writes at any offset, counted from where the
// header went; a pipe, or a file opened for appending, keeps the placeholders.
namespace to_standard_output {

struct Row {
  const char* name;
  std::vector<std::string> args;
  std::string csv;  // UTF-8 text of in.csv, written in Shift_JIS
  Wiring out;
  const char* out_file;    // the folder's file that standard output is on; null: a file or pipe of its own
  std::string out_before;  // what standard output's file holds before the run
  int code;
  std::string err;  // UTF-8: all of standard error
  std::string wav;  // all of standard output after out_before
  // Skipped under a launcher: names /dev/stdout, needs O_APPEND, or needs to know of standard output what
  // Wine does not tell (its file, its absence).
  bool posix_only = false;
  std::string input = "";  // UTF-8 text of standard input, written in Shift_JIS
  Wiring in = Wiring::file;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// The display of plain_header's 13 lines (comments a to m) with RiffHeader.size and DataChunk.size as given.
std::string plain_display(const std::string& riff_size, const std::string& data_size) {
  return ed::header_display({{"RIFF", "a"},
                             {riff_size, "b"},
                             {"WAVE", "c"},
                             {"fmt ", "d"},
                             {"16", "e"},
                             {"1", "f"},
                             {"1", "g"},
                             {"44100", "h"},
                             {"88200", "i"},
                             {"2", "j"},
                             {"16", "k"},
                             {"data", "l"},
                             {data_size, "m"}});
}
const std::string dash_echo = expected::echo("in.csv", "-");
// line 13 a placeholder (GStreamer's), and three sample lines
const std::string stream_csv = streams::stream_header("2147418112") + streams::lines3;
const std::string stream_display = plain_display("2147418112", "2147418112");
const std::string placeholders3 = make_wav({.riff_size = 0x7FFF0000, .data_size = 0x7FFF0000}, streams::samples3);
const std::string plain_display8 = plain_display("42", "8");

// Samples whose bytes a text-mode stream would change: 0D 0A (2573), 0A (10) and 1A (26). The WAV file on
// standard output has them as a WAV file does, on Windows too.
const std::string text_mode_csv = plain_header("6") + "2573\n10\n26\n";
const std::string text_mode_display = plain_display("42", "6");
const std::string text_mode_wav = plain_wav(6, sample_bytes({2573, 10, 26}));

const std::vector<Row> rows = {
    // clang-format off
    {"dash_to_a_pipe", {"in.csv", "-"}, mono3_csv, Wiring::pipe, nullptr, "", 0, dash_echo + mono3_display + ok, mono3},
    {"dash_to_a_file", {"in.csv", "-"}, mono3_csv, Wiring::file, nullptr, "", 0, dash_echo + mono3_display + ok, mono3},
    {"text_mode_bytes_to_a_file", {"in.csv", "-"}, text_mode_csv, Wiring::file, nullptr, "", 0,
     dash_echo + text_mode_display + ok, text_mode_wav},
    {"text_mode_bytes_through_pipes", {"-", "-"}, "", Wiring::pipe, nullptr, "", 0,
     expected::echo("-", "-") + text_mode_display + ok, text_mode_wav, false, text_mode_csv, Wiring::ended_pipe},
    {"dev_stdout_to_a_pipe", {"in.csv", "/dev/stdout"}, mono3_csv, Wiring::pipe, nullptr, "", 0,
     expected::echo("in.csv", "/dev/stdout") + mono3_display + ok, mono3, true},
    {"stream_to_a_pipe_keeps_the_placeholders", {"in.csv", "-"}, stream_csv, Wiring::pipe, nullptr, "", 0,
     dash_echo + stream_display + ok, placeholders3},
    {"stream_to_a_file_gets_its_sizes", {"in.csv", "-"}, stream_csv, Wiring::file, nullptr, "", 0,
     dash_echo + stream_display + ok, streams::sized3},
    // `{ printf abc; dremlo in.csv -; } > out`: the sizes at 3 + 4 and 3 + 40.
    {"stream_after_other_bytes_gets_its_sizes_where_it_stands", {"in.csv", "-"}, stream_csv, Wiring::file, nullptr,
     "abc", 0, dash_echo + stream_display + ok, streams::sized3},
    {"stream_to_a_file_opened_for_appending_keeps_the_placeholders", {"in.csv", "-"}, stream_csv,
     Wiring::appended, nullptr, "abc", 0, dash_echo + stream_display + ok, placeholders3, true},
    {"stream_to_dev_stdout_on_a_file_gets_its_sizes", {"in.csv", "/dev/stdout"}, stream_csv, Wiring::file, nullptr,
     "", 0, expected::echo("in.csv", "/dev/stdout") + stream_display + ok, streams::sized3, true},
    {"early_end", {"in.csv", "-"}, plain_header("8") + "1\n2\n", Wiring::pipe, nullptr, "", 13,
     dash_echo + plain_display8 + ed::early_end, plain_wav(8, sample_bytes({1, 2}))},
    // `dremlo in.csv out.wav > out.wav`
    {"output_file_that_standard_output_is_on", in_out, mono3_csv, Wiring::file, "out.wav", "", 0,
     expected::echo("in.csv", "out.wav") + mono3_display + ok, mono3, true},
    // `dremlo in.csv - >> in.csv`: nothing is written.
    {"dash_on_the_input_file_is_refused", {"in.csv", "-"}, mono3_csv, Wiring::appended, "in.csv", "", 12,
     dash_echo + expected::same_file("-"), "", true},
    {"closed_standard_output_cannot_be_opened", {"in.csv", "-"}, mono3_csv, Wiring::closed, nullptr, "", 12,
     dash_echo + expected::open_failed("-"), "", true},
    // clang-format on
};

class DremloToStandardOutput : public ::testing::TestWithParam<Row> {};

TEST_P(DremloToStandardOutput, GetsTheWavAloneAndTheTextsGoToStandardError) {
  const Row& r = GetParam();
  if (r.posix_only && std::getenv("WAVCSV_LAUNCHER") != nullptr) GTEST_SKIP() << "POSIX only";
  ScratchFolder folder;
  const std::string csv = sjis(r.csv);
  write_file(folder / "in.csv", csv);
  const std::string input = sjis(r.input);
  RunOptions options{.input = input, .folder = folder.path(), .in = r.in, .out = r.out, .out_before = r.out_before};
  if (r.out_file != nullptr) options.out_file = folder / r.out_file;
  ProgramRun run = run_program(dremlo_path(), r.args, options);
  EXPECT_EQ(run.code, r.code);
  EXPECT_EQ(run.err, text_form(sjis(r.err)));
  if (r.out_file == nullptr && r.out != Wiring::closed) {
    EXPECT_TRUE(run.out == r.out_before + r.wav);
  } else if (r.out_file != nullptr && std::string(r.out_file) != "in.csv") {
    EXPECT_TRUE(read_file(folder / r.out_file) == r.wav);
  }
  EXPECT_EQ(read_file(folder / "in.csv"), csv) << "in.csv changed";
  EXPECT_FALSE(std::filesystem::exists(folder / "-"));
}

INSTANTIATE_TEST_SUITE_P(Rows, DremloToStandardOutput, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& param) { return std::string(param.param.name); });

}  // namespace to_standard_output

INSTANTIATE_TEST_SUITE_P(Cases, DremloRun, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });
INSTANTIATE_TEST_SUITE_P(Streams, DremloRun, ::testing::ValuesIn(streams::cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// A WAV file given to dremlo (the programs mixed up): its message, a pause, code 21, and no file created or
// emptied. The check comes before the output is opened and before the same-file check.
struct MixUpCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;                         // standard input, through a pipe whose writer has closed it
  std::map<std::string, std::string> files;  // made in the folder first; the folder holds them alone afterwards
  std::string err;                           // UTF-8
  std::string echo;                          // UTF-8: all of standard output
};

// Bytes a text-mode stream would take as its end (1A) and as one line end (0D 0A) in the RIFF size.
const std::string wav_sized_with_text_mode_bytes = make_wav({.riff_size = 0x000A0D1A}, sample_bytes({1}));

// clang-format off
const std::vector<MixUpCase> mix_up_cases = {
    {"arguments", in_out, "", {{"in.csv", mono3}}, ed::wav_not_csv("in.csv"), expected::echo("in.csv", "out.wav")},
    {"interactive", {}, "in.csv\nout.wav\n", {{"in.csv", mono3}},
     expected::banner + ed::prompt_in + ed::prompt_out + ed::wav_not_csv("in.csv"),
     expected::echo("in.csv", "out.wav")},
    {"existing_output_is_left_as_it_was", in_out, "", {{"in.csv", mono3}, {"out.wav", "earlier bytes"}},
     ed::wav_not_csv("in.csv"), expected::echo("in.csv", "out.wav")},
    {"output_named_as_the_input", {"in.csv", "in.csv"}, "", {{"in.csv", mono3}}, ed::wav_not_csv("in.csv"),
     expected::echo("in.csv", "in.csv")},
    {"through_standard_input", {"-", "out.wav"}, mono3, {}, ed::wav_not_csv("-"), expected::echo("-", "out.wav")},
    {"riff_size_holding_text_mode_bytes", in_out, "", {{"in.csv", wav_sized_with_text_mode_bytes}},
     ed::wav_not_csv("in.csv"), expected::echo("in.csv", "out.wav")},
};
// clang-format on

void PrintTo(const MixUpCase& c, std::ostream* os) { *os << c.name; }

class WavGivenToDremlo : public ::testing::TestWithParam<MixUpCase> {};

TEST_P(WavGivenToDremlo, IsRefusedBeforeAnyFileIsWritten) {
  const MixUpCase& c = GetParam();
  ScratchFolder folder;
  for (const auto& [name, bytes] : c.files) write_file(folder / name, bytes);
  ProgramRun run =
      run_program(dremlo_path(), c.args, {.input = c.input, .folder = folder.path(), .in = Wiring::ended_pipe});
  EXPECT_EQ(run.code, 21);
  EXPECT_EQ(run.err, text_form(sjis(c.err)));
  EXPECT_EQ(run.out, text_form(sjis(c.echo)));
  std::map<std::string, std::string> after;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    after[entry.path().filename().string()] = read_file(entry.path());
  EXPECT_EQ(after, c.files);
}

INSTANTIATE_TEST_SUITE_P(Cases, WavGivenToDremlo, ::testing::ValuesIn(mix_up_cases),
                         [](const ::testing::TestParamInfo<MixUpCase>& param) {
                           return std::string(param.param.name);
                         });

// A file named is read as Windows reads a text file it opens, on Windows in text mode: CR LF as LF, the end at the
// first 0x1A byte (not after a UTF-16 mark, above). POSIX reads its bytes as they stand, and so does either
// platform read standard input.
namespace text_mode {

struct Read {
  int code;
  std::string err;                   // UTF-8
  std::vector<std::string> out_has;  // UTF-8 lines (with their line ends) that standard output must hold
  std::string wav;
};

struct Row {
  const char* name;
  std::vector<std::string> args;
  std::string csv;  // the bytes of in.csv, or of standard input for the input `-`
  Read text_mode;   // a file named, on Windows
  Read bytes;       // on POSIX, or from standard input
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// Four samples: 1, 2, a line of 0x1A and 3 (as bytes, no number: 0), 4.
const std::string ctrl_z_csv = plain_header("8") + "1\n2\n" + '\x1A' + "3\n4\n";
const Read ends_at_ctrl_z = {13, ed::early_end, {}, plain_wav(8, sample_bytes({1, 2}))};
const Read reads_past_ctrl_z = {0, ok, {}, plain_wav(8, sample_bytes({1, 2, 0, 4}))};
// The comment of line 5 ends in CR CR LF: a CR is left in text mode, two as the bytes stand, of which the one
// before the line end goes.
const std::string cr_cr_lf_csv = [] {
  std::string csv = plain_header("6") + "1\n2\n3\n";
  return csv.replace(csv.find("16,e\n"), 5, "16,x\r\r\n");
}();

// clang-format off
const std::vector<Row> rows = {
    {"shift_jis_file_ends_at_ctrl_z", in_out, ctrl_z_csv, ends_at_ctrl_z, reads_past_ctrl_z},
    {"utf8_file_ends_at_ctrl_z", in_out, "\xEF\xBB\xBF" + ctrl_z_csv, ends_at_ctrl_z, reads_past_ctrl_z},
    {"standard_input_reads_past_ctrl_z", {"-", "out.wav"}, ctrl_z_csv, reads_past_ctrl_z, reads_past_ctrl_z},
    {"comment_ending_in_cr_cr_lf", in_out, cr_cr_lf_csv,
     {0, ok, {ed::display_line(FieldIndex::format_size, "16", "x")}, plain_wav(6, sample_bytes({1, 2, 3}))},
     {0, ok, {ed::display_line(FieldIndex::format_size, "16", "x\r")}, plain_wav(6, sample_bytes({1, 2, 3}))}},
};
// clang-format on

class DremloTextMode : public ::testing::TestWithParam<Row> {};

TEST_P(DremloTextMode, ReadsAFileNamedOnWindowsAsTextModeDoes) {
  const Row& r = GetParam();
  const bool standard_input = r.args[0] == "-";
  const Read& expected = std::getenv("WAVCSV_LAUNCHER") != nullptr && !standard_input ? r.text_mode : r.bytes;
  ScratchFolder folder;
  if (!standard_input) write_file(folder / "in.csv", r.csv);
  ProgramRun run = run_program(dremlo_path(), r.args,
                               {.input = standard_input ? std::string_view(r.csv) : std::string_view(),
                                .folder = folder.path(),
                                .in = Wiring::ended_pipe});
  EXPECT_EQ(run.code, expected.code);
  EXPECT_EQ(run.err, text_form(sjis(expected.err)));
  for (const std::string& line : expected.out_has) {
    EXPECT_NE(run.out.find(text_form(sjis(line))), std::string::npos) << line;
  }
  EXPECT_EQ(read_file(folder / "out.wav"), expected.wav);
}

INSTANTIATE_TEST_SUITE_P(Rows, DremloTextMode, ::testing::ValuesIn(rows),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace text_mode

// A file a few 1 MiB blocks long, saved in UTF-16 with a note beside some samples, gives the same WAV as its
// Shift_JIS form: the decoder's pieces decode to uneven lengths, so the reader's blocks end inside them.
TEST(DremloRun, LongUtf16FileGivesTheSameWavAsShiftJis) {
  std::mt19937 random(20261223);
  std::vector<int> samples(999);
  std::string lines;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int>(random() % 65536) - 32768;
    lines += std::to_string(samples[i]) + (i % 7 == 0 ? ",音量を確かめる\n" : "\n");
  }
  const std::size_t repeats = 300;  // about 300,000 sample lines, 2.5 MB in Shift_JIS
  std::string csv = mono_header(static_cast<long>(2 * samples.size() * repeats));
  std::string data;
  for (std::size_t r = 0; r < repeats; ++r) {
    csv += lines;
    data += sample_bytes(samples);
  }
  const std::string wav = make_wav({}, data);
  ScratchFolder folder;
  for (auto [saved, name] :
       {std::pair{Saved::shift_jis, "Shift_JIS"}, {Saved::utf16le, "UTF-16LE"}, {Saved::utf16be, "UTF-16BE"}}) {
    write_file(folder / "in.csv", saved_as(saved, csv));
    ProgramRun run = run_program(dremlo_path(), in_out, "\n", folder.path());
    EXPECT_EQ(run.code, 0) << name;
    EXPECT_TRUE(read_file(folder / "out.wav") == wav) << name;
  }
}

// More sample lines than DataChunk.size announces, in a file longer than one block of output (524,288 samples):
// the samples after the announced ones are not read, also when the last block of them is a short one.
TEST(DremloRun, LinesPastTheAnnouncedCountAreNotReadPastABlock) {
  const std::size_t announced = (std::size_t{1} << 19) + 3;
  std::string lines;
  std::string data;
  for (std::size_t i = 0; i < announced + 5; ++i) {
    int sample = static_cast<int>(i % 65536) - 32768;
    lines += std::to_string(sample) + "\n";
    if (i < announced) data += sample_bytes({sample});
  }
  ScratchFolder folder;
  write_file(folder / "in.csv", sjis(mono_header(static_cast<long>(2 * announced)) + lines));
  ProgramRun run = run_program(dremlo_path(), in_out, "\n", folder.path());
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(read_file(folder / "out.wav") == make_wav({}, data));
}

// Opens the FIFO at `path` once a reader has it open (giving up after 20 seconds) and writes `bytes` into it.
void write_into_fifo(const std::filesystem::path& path, const std::string& bytes) {
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 2000; ++tries) {
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) usleep(10000);
  }
  if (fd < 0) return;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  for (std::size_t at = 0; at < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  close(fd);
}

// A UTF-8 file without a mark that comes through a pipe, which cannot be read twice: the header lines are looked
// at in the first block, and dremlo shows and writes what it does for the Shift_JIS file.
TEST(DremloRun, Utf8FileWithoutAMarkThroughAPipeReadsAsItsShiftJisForm) {
  if (std::getenv("WAVCSV_LAUNCHER") != nullptr) GTEST_SKIP() << "a FIFO by its name is a POSIX pipe";
  std::string lines;
  for (int i = 0; i < 300000; ++i) lines += std::to_string(i % 65536 - 32768) + (i % 7 == 0 ? ",音量\n" : "\n");
  const std::string csv = mono_header(2 * 300000) + lines;
  ScratchFolder folder;
  write_file(folder / "in.csv", sjis(csv));
  ProgramRun shift_jis = run_program(dremlo_path(), in_out, "\n", folder.path());
  ASSERT_EQ(shift_jis.code, 0);
  const std::string wav = read_file(folder / "out.wav");
  std::filesystem::remove(folder / "out.wav");
  ASSERT_EQ(mkfifo((folder / "pipe.csv").c_str(), 0600), 0);
  RunOptions options;
  options.input = "\n";
  options.folder = folder.path();
  options.while_running = [&] { write_into_fifo(folder / "pipe.csv", csv); };
  ProgramRun piped = run_program(dremlo_path(), {"pipe.csv", "out.wav"}, options);
  EXPECT_EQ(piped.code, 0);
  EXPECT_EQ(piped.out.substr(piped.out.find('\n')), shift_jis.out.substr(shift_jis.out.find('\n')));
  EXPECT_TRUE(read_file(folder / "out.wav") == wav);
}

// A WAV stream written to a pipe cannot be positioned: its header keeps the placeholders as read.
TEST(DremloRun, StreamToAPipeKeepsThePlaceholders) {
  ScratchFolder folder;
  write_file(folder / "in.csv", sjis(streams::stream_header("-1") + streams::lines3));
  ASSERT_EQ(mkfifo((folder / "out.wav").c_str(), 0600), 0);
  std::string piped;
  std::atomic<bool> read{false};
  std::thread reader([&] {
    piped = read_file(folder / "out.wav");
    read = true;
  });
  ProgramRun run = run_program(dremlo_path(), in_out, "\n", folder.path());
  // A run that never opened its output leaves the reader waiting for a writer: one comes and goes.
  while (!read) {
    int unblock = open((folder / "out.wav").c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) close(unblock);
    usleep(10000);
  }
  reader.join();
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, text_form(sjis(ok)));
  EXPECT_TRUE(piped == make_wav({.riff_size = 0xFFFFFFFF, .data_size = 0xFFFFFFFF}, streams::samples3));
}

}  // namespace
