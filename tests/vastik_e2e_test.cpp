// vastik as a user runs it: the built program in a fresh folder, with arguments and standard input; each case
// compares the exit status, both output streams and the CSV file byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "process.h"
#include "run/end_list.h"
#include "support.h"
#include "testing/expected_texts.h"
#include "vastik/endings.h"

namespace {

using namespace testing_support;
namespace ev = expected::vastik;
using expected::FieldIndex;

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
// The head leaves seven blanks before the slash and ends in a carriage return, so on a terminal
// each following number, right-aligned in seven columns, lands in front of "/3". The number after
// the slash is the data size divided by two: 6 bytes give 3.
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

// The two sides of the name limit: 251 + 4 = 255 bytes are accepted as an argument and at the
// prompt, 252 + 4 = 256 bytes end the run with code 18 or 19. The cases build on these lengths, so
// a changed limit needs new strings here.
const std::string name255 = std::string(251, 'a') + ".wav";
const std::string name256 = std::string(252, 'a') + ".wav";

// One run of the program and what must come of it. The tables fill it by position, so the order of
// the fields is part of every row, and a new field belongs at the end or needs all rows changed.
struct Case {
  const char* name;
  // Without arguments the program runs interactively: it shows a banner, takes both names from
  // standard input and pauses at the end. With two arguments it prints no banner and no prompts.
  std::vector<std::string> args;
  std::string input;                         // standard input
  std::map<std::string, std::string> files;  // made in the folder first; all but out.csv must stay unchanged
  // The exit status tells where the run stopped: 0 converted, 10 wrong number of arguments, 11
  // input not opened, 12 output not opened or the same file as the input, 13 input ended early, 14
  // to 16 a wrong RIFF, WAVE or fmt code, 17 not 16 bits, 18 and 19 input or output name too long,
  // 20 a failed write.
  int code;
  std::string err;                 // UTF-8
  // An empty string is a real expectation, that nothing is printed; a case that does not care
  // about standard output must use std::nullopt instead.
  std::optional<std::string> out;  // UTF-8; not compared when absent
  std::optional<std::string> csv;  // UTF-8 bytes of out.csv; absent: no out.csv is made
};

// Standard output of a run that got as far as reading the header: the echo of both names, then the
// display. The defaults are the names that most rows use, so a row passes its own names just when
// they differ.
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
    {"full_disk_is_reported_with_code_20", {"in.wav", "/dev/full"}, "", {{"in.wav", mono3}}, 20,
     counter3 + expected::write_failed("/dev/full"), std::nullopt, std::nullopt},
    // The checks, after the 13 header lines are written.
    // A file that does not start as a RIFF WAVE file is shown and refused, and its output is never opened.
    {"text_file_is_no_wav", {"in.wav", "out.csv"}, "", {{"in.wav", std::string(60, 'x')}}, 14, ev::not_wav,
     std::nullopt, std::nullopt},
    {"empty_input_reads_as_ff", {"in.wav", "out.csv"}, "", {{"in.wav", ""}}, 14, ev::not_wav,
     with_header(empty_display), std::nullopt},
    {"not_wave", {"in.wav", "out.csv"}, "", {{"in.wav", make_wav({.type = "AVI "}, "")}}, 15, ev::not_wav,
     std::nullopt, std::nullopt},
    {"riff_cut_before_its_type", {"in.wav", "out.csv"}, "", {{"in.wav", make_wav({}, "").substr(0, 11)}}, 15,
     ev::not_wav, std::nullopt, std::nullopt},
    {"names_swapped_keep_the_wav", {"song.csv", "song.wav"}, "", {{"song.csv", bytes_of(mono3_csv)}, {"song.wav", mono3}},
     14, ev::not_wav, std::nullopt, std::nullopt},
    {"interactive_names_swapped_keep_the_wav", {}, "song.csv\nsong.wav\n",
     {{"song.csv", bytes_of(mono3_csv)}, {"song.wav", mono3}}, 14,
     expected::banner + ev::prompt_in + ev::prompt_out + ev::not_wav, std::nullopt, std::nullopt},
    {"csv_named_as_its_own_output_is_refused_as_no_wav", {"x.csv", "x.csv"}, "", {{"x.csv", bytes_of(mono3_csv)}},
     14, ev::not_wav, std::nullopt, std::nullopt},
    {"refused_input_leaves_an_output_that_cannot_be_opened_unnoticed", {"in.wav", "no/out.csv"}, "",
     {{"in.wav", "RIFF"}}, 15, ev::not_wav, std::nullopt, std::nullopt},
    {"riff_wave_of_another_kind_still_gets_its_header_lines", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.bitswidth = 24}, "")}}, 17, ev::not_16_bit, std::nullopt, 
     ev::csv_header({"1179011410", "36", "1163280727", "544501094", "16", "1", "1", "44100", "88200", "2", "24",
                     "1635017060", "0"}, {"RIFF", "WAVE", "fmt ", "data"})},
    {"not_fmt", {"in.wav", "out.csv"}, "", {{"in.wav", make_wav({.id = "LIST"}, "")}}, 16, ev::not_wav,
     std::nullopt, std::nullopt},
    {"eight_bit", {"in.wav", "out.csv"}, "", {{"in.wav", make_wav({.bitswidth = 8}, "\x80\x80")}}, 17,
     ev::not_16_bit, std::nullopt, std::nullopt},
    {"interactive_check_fails_and_pauses", {}, "in.wav\nout.csv\n", {{"in.wav", make_wav({.bitswidth = 24}, "")}},
     17, expected::banner + ev::prompt_in + ev::prompt_out + ev::not_16_bit, std::nullopt, std::nullopt},
    {"check_failure_on_a_full_disk_keeps_its_own_code", {"in.wav", "/dev/full"}, "",
     {{"in.wav", make_wav({.bitswidth = 8}, "")}}, 17, ev::not_16_bit, std::nullopt, std::nullopt},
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
       std::string data_line = ev::csv_line(FieldIndex::data, "1635017060", "data");
       h.replace(h.find(data_line), data_line.size(), ev::csv_line(FieldIndex::data, "1414744396", "LIST"));
       return h + "5\n";
     }()},
    {"line_end_and_ctrl_z_bytes_of_a_code_are_blanks_in_the_csv", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.data = "\n\r\x1A" "d"}, sample_bytes({5}))}}, 0, "       /1\r      1\r",
     [] {  // the display keeps the bytes
       std::array<ev::Shown, 13> fields = mono3_fields;
       fields[FieldIndex::riff_size] = {"0026", "38"};
       fields[FieldIndex::data] = {"641A0D0A", "\n\r\x1A" "d"};
       fields[FieldIndex::data_size] = {"0002", "2"};
       return with_header(ev::header_display(fields));
     }(),
     [] {
       std::string h = mono_header(2);
       std::string data_line = ev::csv_line(FieldIndex::data, "1635017060", "data");
       h.replace(h.find(data_line), data_line.size(), ev::csv_line(FieldIndex::data, "1679428874", "   d"));
       return h + "5\n";
     }()},
    {"stereo_is_converted_as_it_lies", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.channels = 2, .samplerate = 8000}, sample_bytes({1, -1, 2, -2}))}}, 0,
     "       /4\r      1\r      2\r      3\r      4\r", std::nullopt,
     csv_header(44, 2, 8000, 32000, 4, 8) + "1\n-1\n2\n-2\n"},
};
// clang-format on

// Files with more chunks than the canonical three: the data chunk is found behind the others within the first
// MiB, and the header shown and written is that of the canonical file of the same audio, after a line for each
// piece skipped. Then the files read as their first 44 bytes stand, as they always have.
namespace chunks {

// mono3's header display and CSV header with some fields changed.
std::string mono3_display_with(const std::map<FieldIndex, ev::Shown>& changed) {
  // Works on a copy, so mono3_fields stays as it is for the other rows. The keys go unchecked into
  // the array and must be FieldIndex values from 0 to 12; fields that are not named keep the
  // values of mono3.
  std::array<ev::Shown, 13> fields = mono3_fields;
  for (const auto& [field, shown] : changed) fields[field] = shown;
  return ev::header_display(fields);
}
// Numbers and texts of the four codes are separate here, so a row that changes a code must give
// both: for "DATA" the number 1096040772 in the map and the text in the fourth place of codes.
// Changing one alone would describe a header whose number and characters disagree.
std::string mono3_header_with(const std::map<FieldIndex, std::string>& changed,
                              const std::array<std::string, 4>& codes = {"RIFF", "WAVE", "fmt ", "data"}) {
  // In the order of FieldIndex. The RIFF size 42 is the 36 header bytes after it plus 6 data
  // bytes, and the byte rate 88200 is 44100 samples of 2 bytes.
  std::array<std::string, 13> numbers = {"1179011410", "42",    "1163280727", "544501094", "16",         "1", "1",
                                         "44100",      "88200", "2",          "16",        "1635017060", "6"};
  for (const auto& [field, number] : changed) numbers[field] = number;
  return ev::csv_header(numbers, codes);
}
// A 32-bit number as it stands in a RIFF file, lowest byte first: 14 becomes 0E 00 00 00. The
// chunks and streams cases use it to put chunk sizes together by hand.
std::string le32(std::uint32_t v) {
  std::string s;
  put_le(s, v, 4);
  return s;
}

// The samples of mono3 without its header, 6 bytes, so that a file with extra chunks in front can
// be expected to give the same CSV as mono3 itself.
const std::string mono3_data = sample_bytes({0, -1104, 32767});
// What ffmpeg writes by default between the format and the data chunk.
const std::string ffmpeg_list = riff_chunk("LIST", "INFOISFT" + le32(14) + std::string("Lavf59.27.100\0", 14));
// The body is 4 bytes "INFO", 4 "ISFT", 4 of size and 14 of text, together 26. With its 8-byte
// head the piece takes 34 bytes, and the RIFF size shown is lowered by that: 0xFFFFFFFF becomes
// 0xFFFFFFDD, shown as -35, and a size of 4 wraps to 0xFFFFFFE2, shown as -30.
const std::string list26 = ev::skipped_chunk("LIST", 26);
// The extensible format chunk's 24 bytes past 16: cbSize 22, 16 valid bits, the channel mask of four channels
// and the sub-format GUID.
std::string extensible_extra(std::uint8_t first_guid_byte) {
  // The first byte carries the real format: with 1 the program shows format 1, with 3 it leaves
  // 0xFFFE = 65534. Bytes from 0x80 up are written as character literals, because an int such as
  // 0x80 in the braces would be a narrowing conversion, and an error, where char is signed.
  std::string guid = {
      static_cast<char>(first_guid_byte), 0, 0, 0, 0, 0, 0x10, 0, '\x80', 0, 0, '\xAA', 0, 0x38, '\x9B', 'q'};
  // The length 8 must be given: without it the string would end at the first zero byte, after one
  // character. 8 bytes and the 16 of the GUID are the 24 that the display reports as skipped.
  return std::string("\x16\x00\x10\x00\x33\x00\x00\x00", 8) + guid;
}
// Two samples for each of four channels, 8 x 2 = 16 data bytes. The values all differ, so a lost
// or reordered channel shows in the CSV.
const std::string four_channels = sample_bytes({1, 2, 3, 4, -1, -2, -3, -4});
// What the header of the extensible file is reduced to: the format size reads 16 although the file
// has 16 + 24, and the RIFF size is 36 + 16 = 52. The byte rate is 44100 x 4 channels x 2 bytes =
// 352800, hex 56220. The float case copies this array and puts format 0xFFFE back.
const std::array<ev::Shown, 13> four_channel_fields = {{{"46464952", "RIFF"},
                                                        {"0034", "52"},
                                                        {"45564157", "WAVE"},
                                                        {"20746D66", "fmt "},
                                                        {"00000010", "16"},
                                                        {"01", "1"},
                                                        {"04", "4"},
                                                        {"AC44", "44100"},
                                                        {"56220", "352800"},
                                                        {"08", "8"},
                                                        {"10", "16"},
                                                        {"61746164", "data"},
                                                        {"0010", "16"}}};
// The channels are not put side by side: the CSV has one sample a line, in the order of the file.
const std::string four_channel_lines = "1\n2\n3\n4\n-1\n-2\n-3\n-4\n";
// The total counts single samples, not groups of four: 16 bytes / 2 = 8.
const std::string counter8 = "       /8\r" + counters(1, 8);

// The LIST body that puts the data chunk's head at 1,048,568 (its 8 bytes end the first MiB) or 2 bytes later.
constexpr std::uint32_t list_inside = 1048524, list_beyond = 1048526;
// The LIST body starts at 12 + 24 + 8 = 44. With 1,048,524 bytes it ends at 1,048,568, and the
// data head fills the last 8 bytes up to 1,048,576. Two bytes more push the end of that head to
// 1,048,578, past the first MiB. Both lengths are even, so no pad byte shifts the sum.
const std::string zeros_inside(list_inside, '\0'), zeros_beyond(list_beyond, '\0');
// The lines for a zero-filled LIST body that is taken for samples: 1,048,526 bytes make 524,263
// lines. The data chunk behind it is then never reached, as the announced size ends before it.
std::string zero_lines(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "0\n";
  return s;
}

// The 14-byte format chunk (no bitswidth) of a file made by hand, its data chunk at 34.
const std::string format14 = "RIFF" + le32(40) + "WAVEfmt " + le32(14) + std::string("\x01\x00\x01\x00", 4) +
                             le32(44100) + le32(88200) + std::string("\x02\x00", 2) + "data" + le32(6) + mono3_data;

// The rows after "As the first 44 bytes stand" expect no line for a skipped piece. The 14-byte
// format chunk shows how such a file is read: its data chunk starts at 34, where the bitswidth
// belongs, so "da" becomes 0x6164 = 24932 and the run ends with 17. The next four bytes, "ta" 06
// 00, are shown as the data code, 0x00066174 = 418164, and the data size comes from two zero bytes
// and the first sample, which is 0.
const std::vector<Case> cases = {
    // clang-format off
    {"ffmpeg_list_info_chunk", {"in.wav", "out.csv"}, "", {{"in.wav", chunked_wav({}, "", ffmpeg_list, mono3_data)}},
     0, counter3, with_header(list26 + mono3_display), mono3_csv},
    {"pad_chunk_of_4088_bytes", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({}, "", riff_chunk("PAD ", std::string(4088, '\0')), mono3_data)}}, 0, counter3,
     with_header(ev::skipped_chunk("PAD ", 4088) + mono3_display), mono3_csv},
    {"junk_fact_and_list_chunks", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({}, "", riff_chunk("JUNK", std::string(28, '\0')) + riff_chunk("fact", le32(3)) +
                                         ffmpeg_list, mono3_data)}}, 0, counter3,
     with_header(ev::skipped_chunk("JUNK", 28) + ev::skipped_chunk("fact", 4) + list26 + mono3_display), mono3_csv},
    {"odd_sized_chunk_and_its_pad_byte", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({}, "", riff_chunk("ID3 ", "\x01\x02\x03\x04\x05") + ffmpeg_list, mono3_data)}}, 0,
     counter3, with_header(ev::skipped_chunk("ID3 ", 5) + list26 + mono3_display), mono3_csv},
    {"format_chunk_of_18_bytes", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({}, std::string(2, '\0'), "", mono3_data)}}, 0, counter3,
     with_header(ev::skipped_format_bytes(2) + mono3_display), mono3_csv},
    {"format_chunk_of_18_bytes_then_list", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({}, std::string(2, '\0'), ffmpeg_list, mono3_data)}}, 0, counter3,
     with_header(ev::skipped_format_bytes(2) + list26 + mono3_display), mono3_csv},
    {"odd_format_chunk_and_its_pad_byte", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({}, "\x07", ffmpeg_list, mono3_data)}}, 0, counter3,
     with_header(ev::skipped_format_bytes(1) + list26 + mono3_display), mono3_csv},
    {"extensible_pcm_is_format_1", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({.format = 0xFFFE, .channels = 4}, extensible_extra(1), "", four_channels)}}, 0,
     counter8, with_header(ev::skipped_format_bytes(24) + ev::header_display(four_channel_fields)),
     csv_header(52, 4, 44100, 352800, 8, 16) + four_channel_lines},
    {"extensible_float_keeps_its_format", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({.format = 0xFFFE, .channels = 4}, extensible_extra(3), "", four_channels)}}, 0,
     counter8, with_header(ev::skipped_format_bytes(24) + [] {
       std::array<ev::Shown, 13> fields = four_channel_fields;
       fields[FieldIndex::format] = {"FFFE", "65534"};
       return ev::header_display(fields);
     }()),
     ev::csv_header({"1179011410", "52", "1163280727", "544501094", "16", "65534", "4", "44100", "352800", "8", "16",
                     "1635017060", "16"}, {"RIFF", "WAVE", "fmt ", "data"}) + four_channel_lines},
    {"bext_chunk_of_a_24_bit_file", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({.bitswidth = 24}, "", riff_chunk("bext", std::string(602, '\0')), mono3_data)}}, 17,
     ev::not_16_bit, with_header(ev::skipped_chunk("bext", 602) + mono3_display_with({{FieldIndex::bitswidth, {"18", "24"}}})),
     mono3_header_with({{FieldIndex::bitswidth, "24"}})},
    {"odd_data_size_after_list", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({.data_size = 7}, "", ffmpeg_list, sample_bytes({1, 2, 3}) + "\x05\xFF")}}, 0,
     "       /3\r" + counters(1, 3),
     with_header(list26 + mono3_display_with({{FieldIndex::riff_size, {"002C", "44"}}, {FieldIndex::data_size, {"0007", "7"}}})),
     csv_header(44, 1, 44100, 88200, 2, 7) + "1\n2\n3\n-251\n"},
    {"data_chunk_past_the_end_after_list", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({.data_size = 8}, "", ffmpeg_list, sample_bytes({1, 2}) + "\x05")}}, 13,
     "       /4\r" + counters(1, 3) + ev::early_end(2),
     with_header(list26 + mono3_display_with({{FieldIndex::riff_size, {"0029", "41"}}, {FieldIndex::data_size, {"0008", "8"}}})),
     csv_header(41, 1, 44100, 88200, 2, 8) + "1\n2\n"},
    {"streamed_size_after_list", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({.riff_size = 0xFFFFFFFF, .data_size = 0xFFFFFFFF}, "", ffmpeg_list,
                             sample_bytes({7, 8, 9}))}}, 0,
     "       /2147483647\r" + counters(1, 3),
     with_header(list26 + mono3_display_with({{FieldIndex::riff_size, {"FFFFFFDD", "-35"}},
                                              {FieldIndex::data_size, {"FFFFFFFF", "-1"}}})),
     mono3_header_with({{FieldIndex::riff_size, "-35"}, {FieldIndex::data_size, "-1"}}) + "7\n8\n9\n"},
    {"chunk_id_with_line_end_and_zero_bytes", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({}, "", riff_chunk(std::string("a\n\0b", 4), "xy"), mono3_data)}}, 0, counter3,
     with_header(ev::skipped_chunk(std::string("a\n\0b", 4), 2) + mono3_display), mono3_csv},
    {"riff_size_too_small_wraps", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({.riff_size = 4}, "", ffmpeg_list, mono3_data)}}, 0, counter3,
     with_header(list26 + mono3_display_with({{FieldIndex::riff_size, {"FFFFFFE2", "-30"}}})),
     mono3_header_with({{FieldIndex::riff_size, "-30"}}) + "0\n-1104\n32767\n"},
    {"data_head_just_inside_the_first_mib", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({}, "", riff_chunk("LIST", zeros_inside), mono3_data)}}, 0, counter3,
     with_header(ev::skipped_chunk("LIST", list_inside) + mono3_display), mono3_csv},
    // As the first 44 bytes stand.
    {"list_and_no_data_chunk_head", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.data = "LIST", .data_size = 4}, sample_bytes({5, 6}) + "data\x02")}}, 0,
     "       /2\r" + counters(1, 2),
     with_header(mono3_display_with({{FieldIndex::riff_size, {"0028", "40"}}, {FieldIndex::data, {"5453494C", "LIST"}},
                                     {FieldIndex::data_size, {"0004", "4"}}})),
     mono3_header_with({{FieldIndex::riff_size, "40"}, {FieldIndex::data, "1414744396"}, {FieldIndex::data_size, "4"}},
                       {"RIFF", "WAVE", "fmt ", "LIST"}) + "5\n6\n"},
    {"list_running_past_the_end", {"in.wav", "out.csv"}, "",
     {{"in.wav", make_wav({.data = "LIST", .data_size = 1000}, sample_bytes({1, 2, 3}))}}, 13,
     "       /500\r" + counters(1, 4) + ev::early_end(1), std::nullopt,
     mono3_header_with({{FieldIndex::riff_size, "1036"}, {FieldIndex::data, "1414744396"}, {FieldIndex::data_size, "1000"}},
                       {"RIFF", "WAVE", "fmt ", "LIST"}) + "1\n2\n3\n"},
    {"data_head_just_beyond_the_first_mib", {"in.wav", "out.csv"}, "",
     {{"in.wav", chunked_wav({}, "", riff_chunk("LIST", zeros_beyond), mono3_data)}}, 0,
     "       /524263\r" + counters(1, 524263), std::nullopt,
     mono3_header_with({{FieldIndex::riff_size, "1048576"}, {FieldIndex::data, "1414744396"}, {FieldIndex::data_size, "1048526"}},
                       {"RIFF", "WAVE", "fmt ", "LIST"}) + zero_lines(524263)},
    {"format_chunk_of_14_bytes", {"in.wav", "out.csv"}, "", {{"in.wav", format14}}, 17, ev::not_16_bit, std::nullopt,
     mono3_header_with({{FieldIndex::riff_size, "40"}, {FieldIndex::format_size, "14"}, {FieldIndex::bitswidth, "24932"},
                        {FieldIndex::data, "418164"}, {FieldIndex::data_size, "0"}},
                       {"RIFF", "WAVE", "fmt ", std::string("ta\x06\0", 4)})},
    {"data_in_capitals", {"in.wav", "out.csv"}, "", {{"in.wav", make_wav({.data = "DATA"}, mono3_data)}}, 0, counter3,
     with_header(mono3_display_with({{FieldIndex::data, {"41544144", "DATA"}}})),
     mono3_header_with({{FieldIndex::data, "1096040772"}}, {"RIFF", "WAVE", "fmt ", "DATA"}) + "0\n-1104\n32767\n"},
    // clang-format on
};

}  // namespace chunks

// Streams of unknown length: a WAV file written to a pipe announces a placeholder size (ffmpeg 0xFFFFFFFF, sox
// 0x7FFFF000, GStreamer 0x7FFF0000, others 0x7FFFFFFF), and its input may end after any whole sample. Chunks
// that end exactly at the end of the input close it and are no samples.
namespace streams {

using chunks::le32;

// A stream's file: RiffHeader.size 0xFFFFFFFF, the data chunk's id and size as given, then `after`.
std::string stream_wav(std::uint32_t data_size, const std::string& after, const std::string& id = "data") {
  // The file is always 44 header bytes and then `after` unchanged. The announced size is
  // independent of the length of `after`, which is the point of these cases: the program has to
  // find the end from the input itself.
  return make_wav({.riff_size = 0xFFFFFFFF, .data = id, .data_size = data_size}, after);
}

// The part of a Case in which the stream rows differ. cases_of_rows derives the display, the
// counter, the messages and the CSV from it, so that a row cannot contradict itself between the
// three outputs.
struct Row {
  const char* name;
  std::string file;
  // Both forms are needed: the display shows hex and decimal, and the decimal one also goes into
  // the CSV header. It is signed, so 0xFFFFFFFF stands as -1.
  ev::Shown size;    // DataChunk.size as the display shows it: hex, decimal
  // The announced size halved as an unsigned number, even where the display shows it as negative:
  // 0xFFFFFFFF gives 2147483647 and 0xFFFF0000 gives 2147450880.
  const char* head;  // the counter's head
  int code;
  std::vector<int> lines;    // the samples written
  // 1 when the input ends where a sample should start, 2 when it ends after the low byte. Anything
  // but 0 also adds one number to the counter, that of the sample that was begun.
  int early_end;             // the number of its message; 0: none
  std::string closing = "";  // after the display on standard output
  // Must be "data" or "DATA": cases_of_rows takes any other text for "DATA" and would expect that
  // code's hex and decimal values.
  std::string id = "data";
};

// Six bytes, none of which looks like a chunk head, with a negative value among them to show that
// the sign survives.
const std::string samples3 = sample_bytes({7, -8, 9});
// GStreamer's wavenc closes a stream written to a pipe with this.
const std::string list_info = "LIST" + le32(4) + "INFO";

// The rows close in on the limit from both sides: 0x7FFF0000 is treated as a stream, so three
// samples and the end of the input give code 0, while 0x7FFEFFFE is an ordinary size and the same
// input ends early with 13. Chunks after the samples count as closing ones just when they fill the
// input exactly to its end; one more sample behind them, or a size of 6 with 4 bytes left, turns
// their bytes into samples.
const Row rows[] = {
    // clang-format off
    {"ffmpeg_placeholder", stream_wav(0xFFFFFFFF, samples3), {"FFFFFFFF", "-1"}, "       /2147483647\r", 0, {7, -8, 9}, 0},
    {"sox_placeholder", stream_wav(0x7FFFF000, samples3), {"7FFFF000", "2147479552"}, "       /1073739776\r", 0,
     {7, -8, 9}, 0},
    {"gstreamer_placeholder", stream_wav(0x7FFF0000, samples3), {"7FFF0000", "2147418112"}, "       /1073709056\r", 0,
     {7, -8, 9}, 0},
    {"placeholder_of_others", stream_wav(0x7FFFFFFF, samples3), {"7FFFFFFF", "2147483647"}, "       /1073741823\r", 0,
     {7, -8, 9}, 0},
    {"ends_inside_a_sample", stream_wav(0xFFFFFFFF, samples3 + "\x05"), {"FFFFFFFF", "-1"}, "       /2147483647\r", 13,
     {7, -8, 9}, 2},
    {"no_samples", stream_wav(0xFFFFFFFF, ""), {"FFFFFFFF", "-1"}, "       /2147483647\r", 0, {}, 0},
    // Bytes 42 and 43 are missing and read as 0xFF: no stream.
    {"file_of_42_bytes", stream_wav(0x7FFF0000, "").substr(0, 42), {"FFFF0000", "-65536"}, "       /2147450880\r", 13,
     {}, 1},
    {"largest_size_below_streams", stream_wav(0x7FFEFFFE, samples3), {"7FFEFFFE", "2147418110"},
     "       /1073709055\r", 13, {7, -8, 9}, 1},
    {"data_in_capitals", stream_wav(0xFFFFFFFF, samples3, "DATA"), {"FFFFFFFF", "-1"}, "       /2147483647\r", 13,
     {7, -8, 9}, 1, "", "DATA"},
    {"closed_by_list_info", stream_wav(0x7FFF0000, samples3 + list_info), {"7FFF0000", "2147418112"},
     "       /1073709056\r", 0, {7, -8, 9}, 0, ev::skipped_chunk("LIST", 4)},
    {"closed_by_two_chunks_the_last_odd", stream_wav(0xFFFFFFFF, samples3 + list_info + riff_chunk("id3 ", "abc")),
     {"FFFFFFFF", "-1"}, "       /2147483647\r", 0, {7, -8, 9}, 0,
     ev::skipped_chunk("LIST", 4) + ev::skipped_chunk("id3 ", 3)},
    // "LIST" 4 "INFO" read as samples: 0x494C 0x5453 4 0 0x4E49 0x4F46.
    {"chunk_in_the_middle_is_samples", stream_wav(0xFFFFFFFF, samples3 + list_info + sample_bytes({1})),
     {"FFFFFFFF", "-1"}, "       /2147483647\r", 0, {7, -8, 9, 18764, 21587, 4, 0, 20041, 20294, 1}, 0},
    {"chunk_past_the_end_is_samples", stream_wav(0xFFFFFFFF, samples3 + "LIST" + le32(6) + "INFO"),
     {"FFFFFFFF", "-1"}, "       /2147483647\r", 0, {7, -8, 9, 18764, 21587, 6, 0, 20041, 20294}, 0},
    // clang-format on
};

// Expands each short row into a full Case with the usual two arguments and no standard input. It
// starts from the header of mono3, whose format fields the stream files share, and replaces the
// two sizes and, if needed, the data code.
std::vector<Case> cases_of_rows() {
  std::vector<Case> cases;
  for (const Row& r : rows) {
    std::array<ev::Shown, 13> fields = mono3_fields;
    fields[FieldIndex::riff_size] = {"FFFFFFFF", "-1"};
    fields[FieldIndex::data_size] = r.size;
    std::string data_number = "1635017060";
    // The code appears as hex and characters in the display and as a number in the CSV, so both
    // are changed together; "DATA" is 0x41544144 = 1096040772.
    if (r.id != "data") {
      fields[FieldIndex::data] = {"41544144", r.id};
      data_number = "1096040772";
    }
    // The number is printed before the sample is read, so an early end leaves one more number than
    // lines: with 3 samples and half of a fourth the counter runs to 4, followed by message 2.
    std::string err = r.head + counters(1, static_cast<int>(r.lines.size()) + (r.early_end != 0 ? 1 : 0));
    if (r.early_end != 0) err += ev::early_end(r.early_end);
    std::string header = chunks::mono3_header_with(
        {{FieldIndex::riff_size, "-1"}, {FieldIndex::data, data_number}, {FieldIndex::data_size, r.size.plain}},
        {"RIFF", "WAVE", "fmt ", r.id});
    // The lines of the closing chunks come after the display, since the program can name them only
    // once the input has ended.
    cases.push_back({r.name,
                     {"in.wav", "out.csv"},
                     "",
                     {{"in.wav", r.file}},
                     r.code,
                     err,
                     with_header(ev::header_display(fields) + r.closing),
                     header + sample_lines(r.lines)});
  }
  return cases;
}

// Must stay below rows: objects of one source file are initialized from top to bottom, and the
// function would otherwise read rows before its strings exist.
const std::vector<Case> cases = cases_of_rows();

}  // namespace streams

// GoogleTest finds this overload through the namespace of Case and prints the name of a failed
// case. Without it a failure would show the raw bytes of the object.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Whether vastik's run has ended before its output opens: at the options, the arguments, the names or either
// open, or at an input that does not start as a RIFF WAVE file, so that such a run never creates the output.
// The other endings come after the open.
bool ends_before_output(vastik::End end) {
  using enum vastik::End;
  switch (end) {
    case answered:
    case answer_not_written:
    case wrong_arguments:
    case input_name_too_long:
    case output_name_too_long:
    case input_open_failed:
    case output_open_failed:
    case same_file:
    case not_riff:
    case not_wave: return true;
    case done:
    case write_failed:
    case early_end_low:
    case early_end_high:
    case early_end_tail_low:
    case early_end_tail_high:
    case not_fmt:
    case not_16_bit: return false;
  }
  return false;
}

// Whether a run that ends with `code` may have opened its output: unless every ending of vastik's with that
// code comes before the open.
bool output_is_opened(int code) {
  for (vastik::End end : wavcsv::every_end<vastik::End>()) {
    if (vastik::exit_code(end) == code && !ends_before_output(end)) return true;
  }
  return false;
}

// Shared by the three tables. The instantiated suites carry a prefix, such as Cases/VastikRun, so
// they do not collide with the plain tests below that use the name VastikRun without this fixture.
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
  } else if (!output_is_opened(c.code)) {
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv"));
  }
}

// The names of the cases become test names, so they may hold just letters, digits and underscores
// and must be unique within their table; GoogleTest refuses a suite with a repeated name.
INSTANTIATE_TEST_SUITE_P(Cases, VastikRun, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });
INSTANTIATE_TEST_SUITE_P(Chunks, VastikRun, ::testing::ValuesIn(chunks::cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });
// The prefix keeps the tables apart: "no_samples" is also a row of the first table and
// "data_in_capitals" one of the chunks table.
INSTANTIATE_TEST_SUITE_P(Streams, VastikRun, ::testing::ValuesIn(streams::cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// A FIFO hands the file over in pieces; the reader's first block still holds the whole first MiB, so the data
// chunk whose head ends it is found without a seek.
TEST(VastikRun, FindsTheDataChunkInAFifo) {
  ScratchFolder folder;
  // ASSERT, because without the FIFO the writer below would create an ordinary file of that name
  // and the test would prove nothing about pipes.
  ASSERT_EQ(mkfifo((folder / "in.wav").c_str(), 0600), 0);
  const std::string wav = chunked_wav({}, "", riff_chunk("LIST", chunks::zeros_inside), chunks::mono3_data);
  // The FIFO has to be written while the program runs: opening it for writing waits for a reader,
  // so doing this before run_program would block forever. The stream closes at the end of the
  // lambda, which gives the program its end of input. The lambda holds wav and folder by
  // reference; both outlive the run.
  RunOptions options{.folder = folder.path(), .while_running = [&] {
                       std::ofstream fifo(folder / "in.wav", std::ios::binary);
                       fifo.write(wav.data(), static_cast<std::streamsize>(wav.size()));
                     }};
  ProgramRun run = run_program(vastik_path(), {"in.wav", "out.csv"}, options);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, text_form(sjis(with_header(ev::skipped_chunk("LIST", chunks::list_inside) + mono3_display))));
  EXPECT_EQ(read_file(folder / "out.csv"), text_form(sjis(mono3_csv)));
}

// A long stream through a FIFO: vastik holds the last MiB of its input back until the input ends, over several
// refills of its reader. A chunk that starts exactly a MiB before the end closes the stream; one that starts two
// bytes earlier is samples, and so are the bytes of the first of 131,073 empty chunks.
struct LongStream {
  // Used as the test's name, so the rule for names of cases holds here too.
  const char* name;
  std::string tail;         // after the samples
  // Empty when the whole tail closes the stream. Otherwise the test appends these to its own
  // samples, and both the counter and the CSV must include them.
  std::vector<int> more;    // the samples that the tail's bytes make before its closing chunks
  // Counted rather than listed, because one row expects 131,072 equal lines on standard output.
  std::size_t closing;      // the closing chunks: how many
  std::string closing_one;  // the line of each (UTF-8)
};

void PrintTo(const LongStream& c, std::ostream* os) { *os << c.name; }

class VastikLongStream : public ::testing::TestWithParam<LongStream> {};

TEST_P(VastikLongStream, EndsAtItsInputAndNamesItsClosingChunks) {
  const LongStream& c = GetParam();
  std::vector<int> samples(1100000);  // 2.2 MB, more than the reader's two blocks
  // 7919 is odd, so 65,536 steps in a row hit every 16-bit value once, starting at -32768, -24849,
  // -16930. Neighbours differ widely, and a sample lost, repeated or moved where the reader
  // refills its blocks changes the CSV.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int>(i * 7919 % 65536) - 32768;
  // The file is built before the samples of the tail are added to the vector. In the opposite
  // order their bytes would stand in the file twice, once as samples and once in the tail.
  const std::string wav = streams::stream_wav(0xFFFFFFFF, sample_bytes(samples) + c.tail);
  samples.insert(samples.end(), c.more.begin(), c.more.end());
  ScratchFolder folder;
  ASSERT_EQ(mkfifo((folder / "in.wav").c_str(), 0600), 0);
  RunOptions options{.folder = folder.path(), .while_running = [&] {
                       std::ofstream fifo(folder / "in.wav", std::ios::binary);
                       fifo.write(wav.data(), static_cast<std::streamsize>(wav.size()));
                     }};
  ProgramRun run = run_program(vastik_path(), {"in.wav", "out.csv"}, options);
  EXPECT_EQ(run.code, 0);
  // EXPECT_TRUE with == instead of EXPECT_EQ: the texts are megabytes long, and a mismatch would
  // otherwise print both of them.
  EXPECT_TRUE(run.err == "       /2147483647\r" + counters(1, static_cast<int>(samples.size())));
  std::string closing;
  for (std::size_t i = 0; i < c.closing; ++i) closing += c.closing_one;
  std::array<ev::Shown, 13> fields = mono3_fields;
  fields[FieldIndex::riff_size] = {"FFFFFFFF", "-1"};
  fields[FieldIndex::data_size] = {"FFFFFFFF", "-1"};
  EXPECT_TRUE(run.out == text_form(sjis(with_header(ev::header_display(fields)) + closing)));
  std::string header = chunks::mono3_header_with({{FieldIndex::riff_size, "-1"}, {FieldIndex::data_size, "-1"}});
  EXPECT_TRUE(read_file(folder / "out.csv") == text_form(sjis(header) + sample_lines(samples)));
}

// An empty chunk is just its 8-byte head, so 131,072 of them are exactly 1,048,576 bytes, one MiB,
// and one more puts the first of them outside it.
std::string empty_chunks(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += riff_chunk("JUNK", "");
  return s;
}

// The rows sit on both sides of the MiB. A JUNK body of 1,048,568 bytes and its head fill it
// exactly and close the stream. With 1,048,570 the head is out of reach and is read as samples:
// "JU" 21834, "NK" 19278, then the size 0x000FFFFA as -6 and 15, and 524,285 zeros. Of 131,073
// empty chunks the first gives four samples, 21834, 19278, 0, 0, and the others still close the
// stream.
const LongStream long_streams[] = {
    // clang-format off
    {"closed_by_list_info", streams::list_info, {}, 1, ev::skipped_chunk("LIST", 4)},
    {"closing_chunk_of_a_whole_mib", riff_chunk("JUNK", std::string(1048568, '\0')), {}, 1,
     ev::skipped_chunk("JUNK", 1048568)},
    // "JU" "NK", the size 0x000FFFFA, then zeros.
    {"chunk_two_bytes_longer_is_samples", riff_chunk("JUNK", std::string(1048570, '\0')),
     [] { std::vector<int> s = {21834, 19278, -6, 15}; s.resize(4 + 1048570 / 2); return s; }(), 0, ""},
    {"a_mib_of_empty_chunks", empty_chunks(131072), {}, 131072, ev::skipped_chunk("JUNK", 0)},
    {"empty_chunks_past_a_mib", empty_chunks(131073), {21834, 19278, 0, 0}, 131072, ev::skipped_chunk("JUNK", 0)},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Tails, VastikLongStream, ::testing::ValuesIn(long_streams),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(VastikRun, OutputThroughALinkToTheInputIsRefused) {
  ScratchFolder folder;
  write_file(folder / "in.wav", mono3);
  // A relative link target is resolved from the folder of the link, so "in.wav" is right wherever
  // the test itself runs.
  std::filesystem::create_symlink("in.wav", folder / "soft.csv");
  // A hard link has a path of its own that leads nowhere else, so comparing resolved paths would
  // not reveal it; the two names have just the file itself in common.
  std::filesystem::create_hard_link(folder / "in.wav", folder / "hard.csv");
  for (std::string link : {"soft.csv", "hard.csv"}) {
    ProgramRun run = run_program(vastik_path(), {"in.wav", link}, "", folder.path());
    EXPECT_EQ(run.code, 12) << link;
    EXPECT_EQ(run.err, text_form(sjis(expected::same_file(link))));
    // Read after each link, since opening the output for writing would already have emptied the
    // input, whatever message followed. The second link also needs the file whole.
    EXPECT_EQ(read_file(folder / "in.wav"), mono3);
  }
}

// Standard output as the output: `-`, or a name of the file or pipe it is on. It gets the CSV alone; the name
// echo, the lines of skipped chunks and the header display go to standard error, in their order and before the
// counter and the messages.
namespace to_standard_output {

struct Row {
  const char* name;
  std::vector<std::string> args;
  std::string input;  // standard input
  std::string wav;    // in.wav
  Wiring out;
  const char* out_file;    // the folder's file that standard output is on; null: a file or pipe of its own
  std::string out_before;  // what standard output's file holds before the run
  int code;
  std::string err;  // UTF-8: all of standard error
  std::string csv;  // UTF-8: all of standard output after out_before
  // Skipped under a launcher: names /dev/stdout, needs O_APPEND, or needs to know of standard output what
  // Wine does not tell (its file, its absence).
  bool posix_only = false;
  Wiring in = Wiring::file;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

const std::string dash_echo = expected::echo("in.wav", "-");
// Samples whose bytes a text-mode stream would change: 0D 0A (2573), 0A (10) and 1A (26). The CSV on standard
// output is written as a CSV file is: on Windows with CR LF line ends.
const std::string text_mode_wav = make_wav({}, sample_bytes({2573, 10, 26}));
const std::string text_mode_csv = mono_header(6) + "2573\n10\n26\n";
const std::string stream_file = streams::stream_wav(0x7FFF0000, streams::samples3);
const std::string stream_display = chunks::mono3_display_with(
    {{FieldIndex::riff_size, {"FFFFFFFF", "-1"}}, {FieldIndex::data_size, {"7FFF0000", "2147418112"}}});
const std::string stream_csv =
    chunks::mono3_header_with({{FieldIndex::riff_size, "-1"}, {FieldIndex::data_size, "2147418112"}}) + "7\n-8\n9\n";
const std::string stream_counters = "       /1073709056\r" + counters(1, 3);
// Two samples (1, 2) and one byte of the four announced: the third sample's high byte is missing.
const std::string cut_file = make_wav({.data_size = 8}, sample_bytes({1, 2}) + "\x05");
const std::string cut_display =
    chunks::mono3_display_with({{FieldIndex::riff_size, {"002C", "44"}}, {FieldIndex::data_size, {"0008", "8"}}});
const std::string eight_bit_display = chunks::mono3_display_with({{FieldIndex::riff_size, {"0024", "36"}},
                                                                  {FieldIndex::bitswidth, {"08", "8"}},
                                                                  {FieldIndex::data_size, {"0000", "0"}}});
const std::string eight_bit_csv = chunks::mono3_header_with(
    {{FieldIndex::riff_size, "36"}, {FieldIndex::bitswidth, "8"}, {FieldIndex::data_size, "0"}});
const std::string typed = expected::banner + ev::prompt_in + ev::prompt_out;

const Row rows[] = {
    // clang-format off
    {"dash_to_a_pipe", {"in.wav", "-"}, "", mono3, Wiring::pipe, nullptr, "", 0,
     dash_echo + mono3_display + counter3, mono3_csv},
    {"dash_to_a_file", {"in.wav", "-"}, "", mono3, Wiring::file, nullptr, "", 0,
     dash_echo + mono3_display + counter3, mono3_csv},
    {"dash_to_a_file_opened_for_appending", {"in.wav", "-"}, "", mono3, Wiring::appended, nullptr, "before\n", 0,
     dash_echo + mono3_display + counter3, mono3_csv},
    {"dash_from_standard_input", {"-", "-"}, mono3, "", Wiring::pipe, nullptr, "", 0,
     expected::echo("-", "-") + mono3_display + counter3, mono3_csv},
    {"text_mode_bytes_to_a_file", {"in.wav", "-"}, "", text_mode_wav, Wiring::file, nullptr, "", 0,
     dash_echo + mono3_display + counter3, text_mode_csv},
    {"text_mode_bytes_through_pipes", {"-", "-"}, text_mode_wav, "", Wiring::pipe, nullptr, "", 0,
     expected::echo("-", "-") + mono3_display + counter3, text_mode_csv, false, Wiring::ended_pipe},
    {"skipped_chunk_lines_stand_before_the_display", {"in.wav", "-"}, "",
     chunked_wav({}, "", chunks::ffmpeg_list, chunks::mono3_data), Wiring::pipe, nullptr, "", 0,
     dash_echo + chunks::list26 + mono3_display + counter3, mono3_csv},
    {"stream_to_a_pipe", {"in.wav", "-"}, "", stream_file, Wiring::pipe, nullptr, "", 0,
     dash_echo + stream_display + stream_counters, stream_csv},
    {"stream_closed_by_a_chunk_names_it_after_the_counter", {"in.wav", "-"}, "", stream_file + streams::list_info,
     Wiring::file, nullptr, "", 0, dash_echo + stream_display + stream_counters + ev::skipped_chunk("LIST", 4),
     stream_csv},
    {"early_end", {"in.wav", "-"}, "", cut_file, Wiring::pipe, nullptr, "", 13,
     dash_echo + cut_display + "       /4\r" + counters(1, 3) + ev::early_end(2), mono_header(8) + "1\n2\n"},
    {"refused_file_after_its_header_lines", {"in.wav", "-"}, "", make_wav({.bitswidth = 8}, ""), Wiring::pipe,
     nullptr, "", 17, dash_echo + eight_bit_display + ev::not_16_bit, eight_bit_csv},
    {"interactive_dev_stdout", {}, "in.wav\n/dev/stdout\n", mono3, Wiring::pipe, nullptr, "", 0,
     typed + expected::echo("in.wav", "/dev/stdout") + mono3_display + counter3 + expected::press_enter, mono3_csv,
     true},
    {"dev_stdout_to_a_file", {"in.wav", "/dev/stdout"}, "", mono3, Wiring::file, nullptr, "", 0,
     expected::echo("in.wav", "/dev/stdout") + mono3_display + counter3, mono3_csv, true},
    {"dev_fd_1_to_a_pipe", {"in.wav", "/dev/fd/1"}, "", mono3, Wiring::pipe, nullptr, "", 0,
     expected::echo("in.wav", "/dev/fd/1") + mono3_display + counter3, mono3_csv, true},
    // `vastik in.wav out.csv > out.csv`
    {"output_file_that_standard_output_is_on", {"in.wav", "out.csv"}, "", mono3, Wiring::file, "out.csv", "", 0,
     expected::echo("in.wav", "out.csv") + mono3_display + counter3, mono3_csv, true},
    // `vastik in.wav - >> in.wav`: the input is not read into itself.
    {"dash_on_the_input_file_is_refused", {"in.wav", "-"}, "", mono3, Wiring::appended, "in.wav", "", 12,
     dash_echo + expected::same_file("-"), "", true},
    // `vastik in.wav - >&-`
    {"closed_standard_output_cannot_be_opened", {"in.wav", "-"}, "", mono3, Wiring::closed, nullptr, "", 12,
     dash_echo + expected::open_failed("-"), "", true},
    // clang-format on
};

class VastikToStandardOutput : public ::testing::TestWithParam<Row> {};

TEST_P(VastikToStandardOutput, GetsTheCsvAloneAndTheTextsGoToStandardError) {
  const Row& r = GetParam();
  if (r.posix_only && std::getenv("WAVCSV_LAUNCHER") != nullptr) GTEST_SKIP() << "POSIX only";
  ScratchFolder folder;
  write_file(folder / "in.wav", r.wav);
  RunOptions options{.input = r.input, .folder = folder.path(), .in = r.in, .out = r.out, .out_before = r.out_before};
  if (r.out_file != nullptr) options.out_file = folder / r.out_file;
  ProgramRun run = run_program(vastik_path(), r.args, options);
  EXPECT_EQ(run.code, r.code);
  EXPECT_EQ(run.err, text_form(bytes_of(r.err)));
  if (r.out_file == nullptr && r.out != Wiring::closed) {
    EXPECT_EQ(run.out, r.out_before + text_form(bytes_of(r.csv)));
  } else if (r.out_file != nullptr && std::string(r.out_file) != "in.wav") {
    EXPECT_EQ(read_file(folder / r.out_file), text_form(bytes_of(r.csv)));
  }
  EXPECT_EQ(read_file(folder / "in.wav"), r.wav) << "in.wav changed";
  EXPECT_FALSE(std::filesystem::exists(folder / "-"));
}

INSTANTIATE_TEST_SUITE_P(Rows, VastikToStandardOutput, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& param) { return std::string(param.param.name); });

}  // namespace to_standard_output

}  // namespace

namespace {

// With standard error on the null device, where nobody reads the counter, every other output stays as it is:
// the exit status, standard output and the CSV file, for a whole file, one that ends early, a full disk and an
// interactive run.
TEST(VastikRun, StandardErrorOnTheNullDeviceChangesNothingElse) {
  ScratchFolder folder;
  std::vector<int> samples(10000);
  // The same spread as in the long stream, so that blocks of the output cannot be swapped without
  // changing the CSV.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int>(i * 7919 % 65536) - 32768;
  write_file(folder / "whole.wav", make_wav({}, sample_bytes(samples)));
  // Announces 30,000 bytes but holds 20,000 and a single "x": the input ends inside sample 10,001,
  // so 10,000 lines are written before code 13.
  write_file(folder / "cut.wav", make_wav({.data_size = 30000}, sample_bytes(samples) + "x"));
  struct Row {
    std::vector<std::string> args;
    // The interactive row gives the two names and one more line end for the pause after the
    // conversion.
    std::string input;
    int code;
  };
  const Row rows[] = {
      {{"whole.wav", "out.csv"}, "", 0},
      {{"cut.wav", "out.csv"}, "\n", 13},
      {{"whole.wav", "/dev/full"}, "\n", 20},
      {{}, "whole.wav\nout.csv\n\n", 0},
  };
  // Each row runs twice, and the first run is the measure for the second, so the texts need not be
  // repeated here; just the exit status is also checked against the table.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.empty() ? "interactive" : row.args[0] + " " + row.args[1]);
    ProgramRun to_file = run_program(vastik_path(), row.args, row.input, folder.path());
    std::string csv = read_file(folder / "out.csv");
    // Removed so that the second run cannot pass on a file left by the first. For the row that
    // writes to /dev/full there is nothing to remove, and remove then just returns false.
    std::filesystem::remove(folder / "out.csv");
    ProgramRun to_null =
        run_program(vastik_path(), row.args, {.input = row.input, .folder = folder.path(), .err = Wiring::null_device});
    EXPECT_EQ(to_file.code, row.code);
    EXPECT_EQ(to_null.code, row.code);
    EXPECT_EQ(to_null.out, to_file.out);
    EXPECT_TRUE(read_file(folder / "out.csv") == csv);
    std::filesystem::remove(folder / "out.csv");
  }
}

TEST(VastikRun, CounterShowsEverySampleNumber) {
  ScratchFolder folder;
  std::vector<int> samples(1234);
  // With 1,234 samples the product stays at or below 1233 x 37 = 45621, so the remainder changes
  // nothing here and the values rise from -32768 to 12853.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int>(i * 37 % 65536) - 32768;
  write_file(folder / "in.wav", make_wav({}, sample_bytes(samples)));
  ProgramRun run = run_program(vastik_path(), {"in.wav", "out.csv"}, "", folder.path());
  EXPECT_EQ(run.code, 0);
  // The counter must not skip numbers to save output: 1234 entries of 8 bytes are expected after
  // the head, one for each sample.
  EXPECT_EQ(run.err, "       /1234\r" + counters(1, 1234));
  EXPECT_EQ(read_file(folder / "out.csv"), text_form(bytes_of(mono_header(2468) + sample_lines(samples))));
}

}  // namespace

namespace {

// With both streams on one pipe the texts come in the order the program wrote them, even when a stream's
// buffer fills up between two texts on the other (200,000 counters are more than a buffer holds).
TEST(VastikRun, BothStreamsOnOnePipeKeepTheProgramsOrder) {
  ScratchFolder folder;
  // 400,000 bytes 0x01 are 200,000 samples of 0x0101 = 257. Each number takes 8 bytes on standard
  // error, together 1.6 MB.
  write_file(folder / "in.wav", make_wav({}, std::string(400000, '\x01')));
  struct Row {
    std::vector<std::string> args;
    std::string input;
    // Must match the start of standard error exactly, as it is cut off there and put in front of
    // standard output in the expected order.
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
    // The program runs once with separate streams to learn the text of each, then again with both
    // on one pipe. The first run supplies the words, and the second is checked for their order.
    ProgramRun apart = run_program(vastik_path(), row.args, row.input, folder.path());
    ProgramRun together =
        run_program(vastik_path(), row.args, {.input = row.input, .folder = folder.path(), .err = Wiring::with_output});
    std::string first = text_form(sjis(row.err_first));
    // ASSERT, because substr below throws when standard error is shorter than the expected start;
    // stopping here gives a readable failure instead.
    ASSERT_EQ(apart.err.substr(0, first.size()), first);
    EXPECT_EQ(together.code, 0);
    // The order expected: the prompts, then everything on standard output, then the counter and
    // what follows it. A program that left standard output in its buffer while it counted would
    // put the display after or between the numbers.
    EXPECT_TRUE(together.out == first + apart.out + apart.err.substr(first.size()))
        << "interactive: " << row.args.empty();
  }
}

// A pipe of 64 KiB holds the writer up for every 64 KiB it writes: where standard error or the output is a pipe,
// vastik asks for a pipe of a MiB. Here each pipe is read only once vastik has ended, and its room is looked at
// from the reading end; the bytes that come through it stay those of a file.
TEST(VastikRun, StandardErrorAndOutputPipesGetRoomForAMiB) {
  if (std::getenv("WAVCSV_LAUNCHER") != nullptr) GTEST_SKIP() << "Windows has no such setting";
  ScratchFolder folder;
  write_file(folder / "in.wav", mono3);
  struct Row {
    const char* what;
    std::string output;  // the output name
    int piped;           // the descriptor on the pipe: 1 or 2
  };
  const Row rows[] = {{"standard error", "out.csv", 2}, {"the output -", "-", 1}};
  for (const Row& row : rows) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    int before = fcntl(ends[0], F_GETPIPE_SZ);
    ASSERT_LT(before, 1 << 20) << "the system's pipes hold a MiB already";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 3 - row.piped, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], row.piped);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    std::string program = vastik_path();
    std::string in = (folder / "in.wav").string();
    std::string out = row.output == "-" ? row.output : (folder / row.output).string();
    std::vector<char*> argv = {program.data(), in.data(), out.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << row.what;
    EXPECT_EQ(fcntl(ends[0], F_GETPIPE_SZ), 1 << 20) << row.what;
    std::string got;
    char block[4096];
    for (ssize_t n; (n = read(ends[0], block, sizeof block)) > 0;) got.append(block, static_cast<std::size_t>(n));
    close(ends[0]);
    EXPECT_TRUE(got == (row.piped == 1 ? bytes_of(mono3_csv) : counter3)) << row.what;
  }
}

// Room is reserved ahead of the output file's bytes (its size stays that of the bytes written) and what was not
// used is given back at the end: the file takes no more of the disk than its bytes. 2,500,000 samples of 0 make
// 2 bytes a line, far less than the 7 a line that vastik reserves (room is reserved for 16 MiB and more).
TEST(VastikRun, OutputFilesKeepNoReservedRoomPastTheirEnd) {
  ScratchFolder folder;
  const std::string zeros = make_wav({}, std::string(5000000, '\0'));
  write_file(folder / "in.wav", zeros);
  const struct {
    bool vastik;
    std::vector<std::string> args;
    std::string out;
  } rows[] = {{true, {"in.wav", "out.csv"}, "out.csv"}, {false, {"out.csv", "back.wav"}, "back.wav"}};
  for (const auto& row : rows) {
    ProgramRun run = run_program(row.vastik ? vastik_path() : dremlo_path(), row.args, "", folder.path());
    ASSERT_EQ(run.code, 0) << row.out;
    struct stat st {};
    ASSERT_EQ(stat((folder / row.out).c_str(), &st), 0);
    EXPECT_LE(static_cast<std::uint64_t>(st.st_blocks) * 512, static_cast<std::uint64_t>(st.st_size) + 65536)
        << row.out << ": " << st.st_blocks * 512 << " bytes on the disk for " << st.st_size;
  }
  EXPECT_EQ(read_file(folder / "back.wav"), zeros);
}

// A header that announces more samples than the file holds reserves no room for them: while vastik waits at the
// pause of its early end, its CSV file takes about what its few lines take, not the 7 bytes a line that 1.6
// billion lines would ask for.
TEST(VastikRun, AHeaderThatAnnouncesMoreThanTheFileReservesNoRoomForIt) {
  ScratchFolder folder;
  write_file(folder / "in.wav", make_wav({.data_size = 0x7FFE0000}, sample_bytes({1, 2, 3})));
  RunOptions options;
  options.folder = folder.path();
  options.in = Wiring::pipe;  // stays open: the pause waits
  options.err = Wiring::pipe;
  options.stop_at = sjis(expected::vastik::early_end(1));
  std::optional<std::uint64_t> on_disk;
  options.at_stop = [&](int) {
    struct stat st {};
    if (stat((folder / "out.csv").c_str(), &st) == 0) on_disk = static_cast<std::uint64_t>(st.st_blocks) * 512;
  };
  ProgramRun run = run_program(vastik_path(), {"in.wav", "out.csv"}, options);
  ASSERT_TRUE(on_disk.has_value()) << "the run did not reach its pause";
  EXPECT_LE(*on_disk, 65536u);
}

}  // namespace
