// --help, -h (and /? on Windows) and --version as the only argument of either program: the answer on standard
// output, code 0 and no pause; every other single argument is still a usage error.
#include <gtest/gtest.h>

#include "process.h"
#include "support.h"
#include "testing/expected_texts.h"

namespace {

using namespace testing_support;

bool on_windows_launcher() { return std::getenv("WAVCSV_LAUNCHER") != nullptr; }

TEST(Options, HelpAndVersionAnswerOnStandardOutput) {
  enum Answer { help, version, usage_error, help_on_windows };
  struct Case {
    const char* option;
    Answer answer;
  };
  const Case cases[] = {
      {"--help", help},         {"-h", help},           {"--version", version},
      {"/?", help_on_windows},  {"-help", usage_error}, {"--HELP", usage_error},
      {"-H", usage_error},      {"-v", usage_error},    {"--versions", usage_error},
      {"--help ", usage_error}, {"-", usage_error},     {"--", usage_error},
  };
  struct Program {
    std::string path;
    const char* name;
    std::string usage;
  };
  const Program programs[] = {{vastik_path(), "vastik", expected::vastik::usage},
                              {dremlo_path(), "dremlo", expected::dremlo::usage}};
  for (const Program& p : programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.name) + " " + c.option);
      ScratchFolder folder;
      Answer answer = c.answer == help_on_windows ? (on_windows_launcher() ? help : usage_error) : c.answer;
      ProgramRun run = run_program(p.path, {c.option}, "", folder.path());
      if (answer == usage_error) {
        EXPECT_EQ(run.code, 10);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, text_form(sjis(expected::wrong_arguments(p.usage))));
        continue;
      }
      EXPECT_EQ(run.code, 0);
      std::string shown = answer == help ? expected::help(p.usage) : std::string(p.name) + " " WAVCSV_VERSION "\n";
      EXPECT_EQ(run.out, text_form(sjis(shown)));
      EXPECT_EQ(run.err, "");
      // No pause: on a standard input that stays open (a pipe) a pause would wait until the run is killed.
      if (run.code == 0) {
        EXPECT_EQ(run_program(p.path, {c.option}, {.folder = folder.path(), .in = Wiring::pipe}).code, 0);
      }
      EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
  }
}

// An answer that cannot be written is a failure, not an answer: a pipe whose reader has gone, a file that may
// not grow (a full disk). The message goes to standard error, then the pause of every failure.
TEST(Options, AnAnswerThatCannotBeWrittenIsAWriteFailure) {
  struct Case {
    const char* what;
    Wiring out;
    std::optional<std::uint64_t> file_limit;
  };
  const Case cases[] = {
      {"a pipe without its reader", Wiring::no_reader, std::nullopt},
      {"a file that may not grow past 10 bytes", Wiring::file, 10},
  };
  for (const std::string& program : {vastik_path(), dremlo_path()}) {
    for (const char* option : {"--help", "--version"}) {
      for (const Case& c : cases) {
        // Wine does not ignore the file-size limit's signal, which ends it before the program sees the error.
        if (c.file_limit && on_windows_launcher()) continue;
        SCOPED_TRACE(program + " " + option + ", " + c.what);
        ScratchFolder folder;
        ProgramRun run =
            run_program(program, {option},
                        {.folder = folder.path(), .out = c.out, .err = Wiring::pipe, .file_limit = c.file_limit});
        EXPECT_EQ(run.code, 20);
        EXPECT_EQ(run.err, text_form(sjis(expected::answer_not_written)));
      }
    }
  }
}

}  // namespace
