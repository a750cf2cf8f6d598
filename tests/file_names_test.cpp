// File names beyond the code page on Windows, and names in quotes in interactive mode: the built
// programs as a user runs them. The Windows cases run under Wine (WAVCSV_LAUNCHER), which hands a program the
// arguments it gets from Linux converted from the locale's encoding (UTF-8) to UTF-16, and makes the program's
// code page that of the locale: 932 under ja_JP.UTF-8, 1252 under en_US.UTF-8.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "fixtures.h"
#include "process.h"
#include "support.h"
#include "testing/expected_texts.h"

namespace {

using namespace testing_support;

bool on_windows() { return std::getenv("WAVCSV_LAUNCHER") != nullptr; }

std::string repeat(const std::string& text, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text;
  return s;
}

struct Locale {
  const char* lang;
  const char* code_page;  // as iconv names it
};
const Locale japanese{"LANG=ja_JP.UTF-8", "CP932"};
const Locale english{"LANG=en_US.UTF-8", "CP1252"};

// The names below, in UTF-8 as the test gives them to Linux and to Wine.
const std::string kanji127 = repeat("音", 63) + "\\" + repeat("音", 64);  // 255 bytes in code page 932
const std::string kanji128 = repeat("音", 128);                           // 256 bytes
const std::string emoji63 = repeat("😀", 63);
const std::string emoji255 = emoji63 + "\\" + emoji63 + "\\" + emoji63 + "\\" + emoji63;  // 255 `?` in 1252
const std::string emoji256 = emoji255 + "😀";

struct NameCase {
  const char* name;
  Locale locale;
  bool dremlo;
  std::vector<std::string> args;
  int code;
  std::string echo;  // UTF-8 of what standard output starts with, a `?` for each character the code page lacks
  std::string err;   // UTF-8 of standard error; not compared when empty
};

// clang-format off
const std::vector<NameCase> name_cases = {
    // Characters of no code page 932: é, Korean, a kanji beyond it (U+20BB7) and an emoji, in both names.
    {"accent_and_korean_cp932", japanese, false, {"Café.wav", "음악.csv"}, 0, expected::echo("Caf?.wav", "??.csv"), ""},
    {"kanji_beyond_and_emoji_cp932", japanese, false, {"𠮷野家.wav", "😀.csv"}, 0, expected::echo("?野家.wav", "?.csv"), ""},
    {"dremlo_korean_and_emoji_cp932", japanese, true, {"음악.csv", "😀𠮷.wav"}, 0, expected::echo("??.csv", "??.wav"), ""},
    // Code page 1252 has é, but no Korean, no kanji and no emoji.
    {"accent_and_kanji_cp1252", english, false, {"Café.wav", "日本.csv"}, 0, expected::echo("Café.wav", "??.csv"), ""},
    {"korean_and_emoji_cp1252", english, false, {"음악.wav", "𠮷😀.csv"}, 0, expected::echo("??.wav", "??.csv"), ""},
    // The same-file check on a name beyond the code page.
    {"same_file_korean", japanese, false, {"음악.wav", ".\\음악.wav"}, 12, expected::echo("??.wav", ".\\??.wav"),
     expected::same_file(".\\??.wav")},
    // The 255-byte limit counts the bytes in the code page: a kanji is two, a character it lacks one (`?`).
    {"kanji_127_is_255_bytes_cp932", japanese, false, {kanji127, "음악.csv"}, 0, expected::echo(kanji127, "??.csv"), ""},
    {"kanji_128_is_256_bytes_cp932", japanese, false, {kanji128, "out.csv"}, 18, "",
     expected::vastik::in_too_long + expected::press_enter},
    {"emoji_255_are_255_bytes_cp1252", english, false, {"in.wav", emoji255}, 0,
     expected::echo("in.wav", repeat("?", 63) + "\\" + repeat("?", 63) + "\\" + repeat("?", 63) + "\\" + repeat("?", 63)),
     ""},
    {"emoji_256_are_256_bytes_cp1252", english, false, {"in.wav", emoji256}, 19, "",
     expected::vastik::out_too_long + expected::press_enter},
};
// clang-format on

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class WindowsNames : public ::testing::TestWithParam<NameCase> {};

// Each case makes its input under the name given and checks the file the program makes under the other.
TEST_P(WindowsNames, OpenAndShowEveryName) {
  if (!on_windows()) GTEST_SKIP() << "names beyond the code page are a Windows matter";
  const NameCase& c = GetParam();
  ScratchFolder folder;
  auto path_of = [&folder](std::string name) {
    for (char& ch : name) {
      if (ch == '\\') ch = '/';
    }
    return folder / name;
  };
  std::filesystem::path input = path_of(c.args[0]);
  std::filesystem::path output = path_of(c.args[1]);
  std::filesystem::create_directories(input.parent_path());
  std::filesystem::create_directories(output.parent_path());
  const std::string& input_bytes = c.dremlo ? text_form(bytes_of(mono3_csv)) : mono3;
  const std::string& output_bytes = c.dremlo ? mono3 : text_form(bytes_of(mono3_csv));
  if (c.code != 18) write_file(input, input_bytes);
  ProgramRun run = run_program(c.dremlo ? dremlo_path() : vastik_path(), c.args,
                               {.folder = folder.path(), .environment = {c.locale.lang}});
  EXPECT_EQ(run.code, c.code);
  std::string echo = text_form(recode(c.echo, "UTF-8", c.locale.code_page));
  EXPECT_EQ(run.out.substr(0, echo.size()), echo);
  if (!c.err.empty()) {
    EXPECT_EQ(run.err, text_form(sjis(c.err)));
  }
  if (c.code == 0) {
    EXPECT_EQ(read_file(output), output_bytes);
  } else if (c.code == 12) {
    EXPECT_EQ(read_file(input), input_bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsNames, ::testing::ValuesIn(name_cases),
                         [](const ::testing::TestParamInfo<NameCase>& param) { return std::string(param.param.name); });

// Names piped into interactive mode, as Explorer's "Copy as path" or a file dropped on the console gives them,
// and as a Linux desktop terminal types a dropped file: '/home/me/my song.wav' and a blank. One pair of quotes
// and the blanks around them are no part of the name: double quotes on Windows (no Windows name holds one),
// single quotes on POSIX, each around a text that holds no such quote. Any other line is the name.
struct QuotedCase {
  const char* name;
  std::string input;  // UTF-8, piped as Shift_JIS; {folder} stands for the folder's full path (Windows form there)
  int code;           // on Windows
  std::string echo;   // on Windows
  int posix_code;
  std::string posix_echo;
  std::string made;        // the output file made on Windows, none when empty
  std::string posix_made;  // on POSIX
};

const std::string name255 = std::string(251, 'a') + ".wav";

// clang-format off
const std::vector<QuotedCase> quoted_cases = {
    {"input_in_quotes", "\"in.wav\"\nout.csv\n", 0, expected::echo("in.wav", "out.csv"),
     11, expected::echo("\"in.wav\"", "out.csv"), "out.csv", ""},
    {"blanks_around_the_quotes", "  \"in.wav\"  \nout.csv\n", 0, expected::echo("in.wav", "out.csv"),
     11, expected::echo("  \"in.wav\"  ", "out.csv"), "out.csv", ""},
    {"full_path_with_a_blank", "\"{folder}\\日本語 名前.wav\"\r\nout.csv\r\n", 0,
     expected::echo("{folder}\\日本語 名前.wav", "out.csv"),
     11, expected::echo("\"{folder}\\日本語 名前.wav\"", "out.csv"), "out.csv", ""},
    {"output_in_quotes", "in.wav\n\t\"日本語 名前.csv\"\n", 0, expected::echo("in.wav", "日本語 名前.csv"),
     0, expected::echo("in.wav", "\t\"日本語 名前.csv\""), "日本語 名前.csv", "\t\"日本語 名前.csv\""},
    {"one_quote_is_kept", "\"in.wav\nout.csv\n", 11, expected::echo("\"in.wav", "out.csv"),
     11, expected::echo("\"in.wav", "out.csv"), "", ""},
    {"limit_counts_the_name_inside", "\"" + name255 + "\"\nout.csv\n", 0, expected::echo(name255, "out.csv"),
     18, "", "out.csv", ""},
    {"input_in_single_quotes", "'in.wav'\nout.csv\n", 11, expected::echo("'in.wav'", "out.csv"),
     0, expected::echo("in.wav", "out.csv"), "", "out.csv"},
    {"blanks_around_the_single_quotes", " \t'in.wav'  \nout.csv\n", 11, expected::echo(" \t'in.wav'  ", "out.csv"),
     0, expected::echo("in.wav", "out.csv"), "", "out.csv"},
    {"dropped_into_a_desktop_terminal", "'{folder}/my song.wav' \nout.csv\n", 11,
     expected::echo("'{folder}/my song.wav' ", "out.csv"),
     0, expected::echo("{folder}/my song.wav", "out.csv"), "", "out.csv"},
    {"output_in_single_quotes_with_a_blank", "in.wav\n'日本語 名前.csv'\n", 0, expected::echo("in.wav", "'日本語 名前.csv'"),
     0, expected::echo("in.wav", "日本語 名前.csv"), "'日本語 名前.csv'", "日本語 名前.csv"},
    {"one_single_quote_is_kept", "'in.wav\nout.csv\n", 11, expected::echo("'in.wav", "out.csv"),
     11, expected::echo("'in.wav", "out.csv"), "", ""},
    {"single_quote_inside_is_kept", "'it's.wav'\nout.csv\n", 0, expected::echo("'it's.wav'", "out.csv"),
     0, expected::echo("'it's.wav'", "out.csv"), "out.csv", "out.csv"},
    {"limit_counts_the_name_inside_single_quotes", "'" + name255 + "'\nout.csv\n", 18, "",
     0, expected::echo(name255, "out.csv"), "", "out.csv"},
    {"limit_counts_the_name_inside_single_quotes_256", "'" + name255 + "a'\nout.csv\n", 18, "",
     18, "", "", ""},
    {"nothing_inside_the_single_quotes", "''\nout.csv\n", 11, expected::echo("''", "out.csv"),
     11, expected::echo("", "out.csv"), "", ""},
    {"quote_right_after_the_first_is_kept", "''in.wav'\nout.csv\n", 11, expected::echo("''in.wav'", "out.csv"),
     11, expected::echo("''in.wav'", "out.csv"), "", ""},
    {"blanks_then_the_longest_name_in_single_quotes", "   '" + name255 + "'\nout.csv\n", 18, "",
     0, expected::echo(name255, "out.csv"), "", "out.csv"},
};
// clang-format on

void PrintTo(const QuotedCase& c, std::ostream* os) { *os << c.name; }

// The names of the files in `folder`.
std::set<std::filesystem::path> files_in(const std::filesystem::path& folder) {
  std::set<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class QuotedNames : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedNames, TakeOnePairOfThePlatformsQuotesOff) {
  const QuotedCase& c = GetParam();
  bool windows = on_windows();
  ScratchFolder folder;
  write_file(folder / "in.wav", mono3);
  write_file(folder / name255, mono3);
  write_file(folder / "日本語 名前.wav", mono3);
  write_file(folder / "my song.wav", mono3);
  write_file(folder / "'it's.wav'", mono3);
  std::set<std::filesystem::path> inputs = files_in(folder.path());
  // Wine shows the Linux root as drive Z:.
  std::string shown_folder = windows ? "Z:" + folder.path().string() : folder.path().string();
  for (char& ch : shown_folder) {
    if (windows && ch == '/') ch = '\\';
  }
  auto placed = [&shown_folder](std::string text) {
    for (std::size_t at; (at = text.find("{folder}")) != std::string::npos;) text.replace(at, 8, shown_folder);
    return text;
  };
  ProgramRun run = run_program(vastik_path(), {}, sjis(placed(c.input)), folder.path());
  EXPECT_EQ(run.code, windows ? c.code : c.posix_code);
  std::string echo = text_form(sjis(placed(windows ? c.echo : c.posix_echo)));
  EXPECT_EQ(run.out.substr(0, echo.size()), echo);
  // A POSIX name is the bytes typed (Shift_JIS here); Wine keeps a Windows name in UTF-8.
  const std::string& made = windows ? c.made : c.posix_made;
  std::filesystem::path made_name = windows ? made : sjis(made);
  std::set<std::filesystem::path> files = inputs;
  if (!made.empty()) {
    files.insert(made_name);
    EXPECT_EQ(read_file(folder.path() / made_name), text_form(bytes_of(mono3_csv)));
  }
  EXPECT_EQ(files_in(folder.path()), files);
  EXPECT_EQ(read_file(folder / "in.wav"), mono3);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuotedNames, ::testing::ValuesIn(quoted_cases),
                         [](const ::testing::TestParamInfo<QuotedCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace

namespace {

// The input name `-` in argument mode: standard input, as pipelines give it (`ffmpeg ... -f wav - | vastik - x.csv`).
// Standard input comes through a pipe that its writer has closed, or from a file. `./-` is the file named `-`,
// and so is a `-` typed in interactive mode.
struct DashCase {
  const char* name;
  bool dremlo;
  std::vector<std::string> args;
  std::string input;                         // the bytes of standard input
  Wiring in;                                 // ended_pipe or file
  std::map<std::string, std::string> files;  // made in the folder first; each must stay as it is
  int code;
  std::string echo;        // UTF-8: all of standard output up to the header display
  std::string err;         // UTF-8: all of standard error
  std::string made;        // the file the run makes; "": not compared
  std::string made_bytes;  // what it holds: vastik's CSV as UTF-8 text, dremlo's WAV
};

const std::string counter3 = "       /3\r      1\r      2\r      3\r";
// Samples whose bytes a text-mode stream would change: 0D 0A (2573) taken as one line end, 1A (26) as the end.
const std::string text_mode_wav = make_wav({}, sample_bytes({2573, 26, -1}));
const std::string text_mode_csv = mono_header(6) + "2573\n26\n-1\n";
const std::string typed = expected::banner + expected::vastik::prompt_in + expected::vastik::prompt_out;
// Bytes that a text-mode stream would take as the end of the input (1A in 会) or as a line end (0D 0A across
// U+0D30 and a CR LF line end), in the comment of line 5.
const std::string utf16_csv = [] {
  std::string csv = mono3_csv;
  std::size_t line5 = line_start(csv, 5);
  csv.replace(line5, csv.find('\n', line5) - line5, "16,会\u0D30");
  std::string cr_lf;
  for (char c : csv) cr_lf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return "\xFF\xFE" + recode(cr_lf, "UTF-8", "UTF-16LE");
}();

// clang-format off
const std::vector<DashCase> dash_cases = {
    {"vastik_reads_a_piped_wav", false, {"-", "out.csv"}, text_mode_wav, Wiring::ended_pipe, {}, 0,
     expected::echo("-", "out.csv"), counter3, "out.csv", text_mode_csv},
    {"vastik_reads_a_wav_file_as_standard_input", false, {"-", "out.csv"}, text_mode_wav, Wiring::file, {}, 0,
     expected::echo("-", "out.csv"), counter3, "out.csv", text_mode_csv},
    // vastik closes its files and pauses: standard input is still there to read, and has ended.
    {"vastik_refusal_pauses_on_the_ended_input", false, {"-", "out.csv"}, "", Wiring::ended_pipe, {}, 14,
     expected::echo("-", "out.csv"), expected::vastik::not_wav, "", ""},
    // dremlo's pause reads the ended input and does not wait.
    {"dremlo_reads_a_piped_shift_jis_csv", true, {"-", "out.wav"}, sjis(text_mode_csv), Wiring::ended_pipe, {}, 0,
     expected::echo("-", "out.wav"), expected::press_enter, "out.wav", text_mode_wav},
    {"dremlo_reads_a_piped_utf16_csv_by_its_mark", true, {"-", "out.wav"}, utf16_csv, Wiring::ended_pipe, {}, 0,
     expected::echo("-", "out.wav"), expected::press_enter, "out.wav", mono3},
    {"dremlo_reads_a_utf16_csv_file_as_standard_input", true, {"-", "out.wav"}, utf16_csv, Wiring::file, {}, 0,
     expected::echo("-", "out.wav"), expected::press_enter, "out.wav", mono3},
    {"dremlo_reads_a_piped_utf8_csv_by_its_mark", true, {"-", "out.wav"}, "\xEF\xBB\xBF" + mono3_csv,
     Wiring::ended_pipe, {}, 0, expected::echo("-", "out.wav"), expected::press_enter, "out.wav", mono3},
    // The output `-` is standard output (see the e2e cases); `./-` is the file.
    {"output_dot_slash_dash_is_a_file", false, {"-", "./-"}, mono3, Wiring::ended_pipe, {}, 0,
     expected::echo("-", "./-"), counter3, "-", mono3_csv},
    {"dot_slash_dash_is_the_file", false, {"./-", "out.csv"}, text_mode_wav, Wiring::ended_pipe, {{"-", mono3}}, 0,
     expected::echo("./-", "out.csv"), counter3, "out.csv", mono3_csv},
    {"typed_dash_is_a_file_name", false, {}, "-\nout.csv\n", Wiring::ended_pipe, {{"-", mono3}}, 0,
     expected::echo("-", "out.csv"), typed + counter3 + expected::press_enter, "out.csv", mono3_csv},
};
// clang-format on

void PrintTo(const DashCase& c, std::ostream* os) { *os << c.name; }

class DashName : public ::testing::TestWithParam<DashCase> {};

TEST_P(DashName, StandsForStandardInputAsTheInputArgumentOnly) {
  const DashCase& c = GetParam();
  ScratchFolder folder;
  for (const auto& [name, bytes] : c.files) write_file(folder / name, bytes);
  ProgramRun run = run_program(c.dremlo ? dremlo_path() : vastik_path(), c.args,
                               {.input = c.input, .folder = folder.path(), .in = c.in});
  EXPECT_EQ(run.code, c.code);
  std::string echo = text_form(sjis(c.echo));
  EXPECT_EQ(run.out.substr(0, echo.size()), echo);
  EXPECT_EQ(run.err, text_form(sjis(c.err)));
  for (const auto& [name, bytes] : c.files) EXPECT_EQ(read_file(folder / name), bytes) << name << " changed";
  if (!c.made.empty()) {
    EXPECT_EQ(read_file(folder / c.made), c.dremlo ? c.made_bytes : text_form(bytes_of(c.made_bytes)));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DashName, ::testing::ValuesIn(dash_cases),
                         [](const ::testing::TestParamInfo<DashCase>& param) { return std::string(param.param.name); });

// Standard input that is a file is compared with the output as a named input is: opening it for writing would
// empty it before a byte is read.
TEST(DashName, StandardInputThatIsTheOutputFileIsRefused) {
  if (on_windows()) GTEST_SKIP() << "/dev/stdin is a POSIX name";
  ScratchFolder folder;
  ProgramRun run = run_program(vastik_path(), {"-", "/dev/stdin"}, mono3, folder.path());
  EXPECT_EQ(run.code, 12);
  EXPECT_EQ(run.err, sjis(expected::same_file("/dev/stdin")));
}

}  // namespace
