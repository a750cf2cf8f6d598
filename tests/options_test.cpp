// --help, -h (and /? on Windows) and --version as the only argument of either program: the answer on standard
// output, code 0 and no pause; every other single argument is still a usage error.
#include <gtest/gtest.h>

#include "expected_texts.h"
#include "process.h"
#include "support.h"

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

}  // namespace
