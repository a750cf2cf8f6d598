// The programs on a real terminal (a pseudo-terminal): interactive mode, and what the screen shows. A terminal
// may get other bytes than a pipe, but its screen ends as the piped bytes would leave it.
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "expected_texts.h"
#include "fixtures.h"
#include "process.h"
#include "support.h"

namespace {

using namespace testing_support;

// Variables put into a program's environment: a name and its value; an empty value unsets the variable.
using Environment = std::vector<std::pair<std::string, std::string>>;

// A program started on a pseudo-terminal with LC_ALL set to `locale` (or with the variables of `environment`).
// Without `echo` the terminal does not show what is typed, so everything read from it is the program's own
// output.
class Terminal {
 public:
  Terminal(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& folder,
           const char* locale, bool echo = true)
      : Terminal(program, args, folder, Environment{{"LC_ALL", locale}}, echo) {}
  Terminal(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& folder,
           const Environment& environment, bool echo = true) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      termios modes{};
      if (!echo && tcgetattr(0, &modes) == 0) {
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(0, TCSANOW, &modes);
      }
      for (const auto& [name, value] : environment) {
        if (value.empty())
          unsetenv(name.c_str());
        else
          setenv(name.c_str(), value.c_str(), 1);
      }
      if (chdir(folder.c_str()) != 0) _exit(127);
      alarm(60);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Terminal() {
    if (fd_ >= 0) close(fd_);
  }
  // Reads until the program has printed `text` or 20 seconds have passed.
  bool wait_for(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!read_some()) return seen_.find(text) != std::string::npos;
    }
    return true;
  }
  void type(const std::string& text) {
    ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Reads what is left and waits for the program's end; its exit status.
  int finish() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && read_some()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Every byte the terminal got from the program.
  const std::string& seen() const { return seen_; }

 private:
  // False once the program has closed the terminal.
  bool read_some() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) return true;
    char buffer[65536];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string seen_;
};

bool on_windows_launcher() { return std::getenv("WAVCSV_LAUNCHER") != nullptr; }

TEST(VastikOnATerminal, LineTypedAheadIsDropped) {
  if (on_windows_launcher()) GTEST_SKIP() << "a Windows console is checked by tests/wine";
  ScratchFolder folder;
  write_file(folder / "in.wav", mono3);
  Terminal terminal(vastik_path(), {}, folder.path(), "C");
  ASSERT_TRUE(terminal.wait_for(sjis(expected::vastik::prompt_in)));
  terminal.type("in.wav\ntyped-ahead.csv\n");
  ASSERT_TRUE(terminal.wait_for(sjis(expected::vastik::prompt_out)));
  terminal.type("out.csv\n");
  ASSERT_TRUE(terminal.wait_for(sjis(expected::press_enter)));
  terminal.type("\n");
  EXPECT_EQ(terminal.finish(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "typed-ahead.csv"));
  EXPECT_EQ(read_file(folder / "out.csv"), sjis(mono3_csv));
}

// --- What the screen shows ------------------------------------------------------------------------------------

// UTF-8 from code page 932; a byte that is no character there becomes U+FFFD.
std::string utf8_from_cp932(std::string_view bytes) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  std::string out(bytes.size() * 3 + 8, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* o = out.data();
  std::size_t out_left = out.size();
  while (in_left > 0 && iconv(cd, &in, &in_left, &o, &out_left) == static_cast<std::size_t>(-1)) {
    std::memcpy(o, "\xEF\xBF\xBD", 3);
    o += 3;
    out_left -= 3;
    ++in;
    --in_left;
  }
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// The lines a terminal shows after `utf8`: a CR goes back to the line's first column, an LF to the first column
// of the next line, and every other character covers the one under the cursor. One column a character; the
// characters are kept as their UTF-8 lead byte's offset in `utf8`.
std::string screen_of(std::string_view utf8) {
  std::vector<std::vector<std::size_t>> lines;
  std::vector<std::size_t> line;
  std::size_t column = 0;
  const char* text = utf8.data();
  for (std::size_t i = 0, size = utf8.size(); i < size; ++i) {
    char c = text[i];
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // inside a character
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      column = 0;
    } else {
      if (column == line.size())
        line.push_back(i);
      else
        line[column] = i;
      ++column;
    }
  }
  lines.push_back(std::move(line));
  std::string screen;
  for (const auto& shown : lines) {
    for (std::size_t at : shown) {
      std::size_t end = at + 1;
      while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
      screen.append(utf8.substr(at, end - at));
    }
    screen += '\n';
  }
  return screen;
}

// Each name's bytes in `bytes` as "<name>": names pass to the terminal as they are, in no encoding of the
// program's, so the screens are compared around them.
std::string names_marked(std::string bytes, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    for (std::size_t at; (at = bytes.find(name)) != std::string::npos;) bytes.replace(at, name.size(), "<name>");
  }
  return bytes;
}

// Data bytes of `samples` samples that run through the whole 16-bit range.
std::string many_samples(std::size_t samples) {
  std::string data(2 * samples, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 37 % 251);
  return data;
}

struct ScreenCase {
  const char* what;
  bool vastik;
  std::vector<std::string> args;
  // Each text the program shows (UTF-8) before the line that is typed after it.
  std::vector<std::pair<std::string, std::string>> dialogue;
  std::string output;  // the file the run makes
};

// The piped bytes with a line end after the last counter text (the last CR), as a terminal gets them.
std::string line_end_after_counter(std::string bytes) {
  std::size_t at = bytes.rfind('\r');
  if (at != std::string::npos) bytes.insert(at + 1, "\n");
  return bytes;
}

// On a terminal whose locale is UTF-8 the program's texts come in UTF-8, and under C in Shift_JIS, while the
// file names keep their bytes; the sample counter is drawn only a few times, and the screen still ends as
// the piped run's bytes leave it, but for the line end that follows the final count on a terminal: the count
// stays on its line, and the text after it starts on the next.
TEST(ProgramsOnATerminal, ScreenEndsAsThePipedBytesLeaveIt) {
  if (on_windows_launcher()) GTEST_SKIP() << "a Windows console is checked by tests/wine";
  const std::string sound = "音.wav";  // UTF-8 names, as a Linux user types them
  const std::string cut = "途中.wav";
  const std::string table = "表.csv";
  const std::vector<std::string> names = {sound, cut, table, "音.csv", "表.wav"};
  namespace e = expected;
  const ScreenCase cases[] = {
      {"vastik, 2,000,000 samples", true, {sound, "音.csv"}, {}, "音.csv"},
      {"vastik, a file that ends inside sample 1,500,001",
       true,
       {cut, "音.csv"},
       {{e::vastik::early_end(2), "\n"}},
       "音.csv"},
      {"dremlo, interactive",
       false,
       {},
       {{e::dremlo::prompt_in, table + "\n"}, {e::dremlo::prompt_out, "表.wav\n"}, {e::press_enter, "\n"}},
       "表.wav"},
  };
  const std::string long_wav = make_wav({}, many_samples(2000000));
  const std::string cut_wav = make_wav({.data_size = 4000000}, many_samples(1500000) + "x");
  auto setup = [&](const ScratchFolder& folder) {
    write_file(folder / sound, long_wav);
    write_file(folder / cut, cut_wav);
    write_file(folder / table, sjis(mono3_csv));
  };
  for (const char* locale : {"C.UTF-8", "C"}) {
    bool utf8 = std::string_view(locale) == "C.UTF-8";
    for (const ScreenCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", LC_ALL=" + locale);
      const std::string program = c.vastik ? vastik_path() : dremlo_path();
      ScratchFolder piped_folder;
      setup(piped_folder);
      std::string typed;
      for (const auto& step : c.dialogue) typed += step.second;
      ProgramRun piped =
          run_program(program, c.args, {.input = typed, .folder = piped_folder.path(), .err = Wiring::with_output});

      ScratchFolder folder;
      setup(folder);
      Terminal terminal(program, c.args, folder.path(), locale, false);
      for (const auto& [shown, line] : c.dialogue) {
        ASSERT_TRUE(terminal.wait_for(utf8 ? shown : sjis(shown))) << shown;
        terminal.type(line);
      }
      EXPECT_EQ(terminal.finish(), piped.code);

      std::string bytes = names_marked(terminal.seen(), names);
      EXPECT_EQ(screen_of(utf8 ? bytes : utf8_from_cp932(bytes)),
                screen_of(utf8_from_cp932(line_end_after_counter(names_marked(piped.out, names)))));
      EXPECT_LT(terminal.seen().size(), 64u * 1024);
      EXPECT_TRUE(read_file(folder / c.output) == read_file(piped_folder / c.output));
    }
  }
}

// On a terminal a count of more than seven digits widens the counter to its own width, so that the numbers
// cover the head's blanks (10000000/10000000, not 1000000010000000), and a line end follows the last counter
// text, so that the final count stays when the early-end message (or the shell's prompt) comes after it. A pipe
// gets the bytes as they are: seven columns, and no line end.
TEST(VastikOnATerminal, CounterStaysOnItsLine) {
  if (on_windows_launcher()) GTEST_SKIP() << "a Windows console is checked by tests/wine";
  namespace e = expected;
  struct Case {
    const char* what;
    std::string wav;
    int code;
    std::string screen_end;  // the last lines of the screen (UTF-8); the last is where the cursor stands
    std::string piped_end;   // the end of the piped standard error (UTF-8)
  };
  const Case cases[] = {
      {"10,000,000 samples", make_wav({}, many_samples(10000000)), 0, "10000000/10000000\n\n",
       "9999998\r9999999\r10000000\r"},
      {"a count of 10,000,001 whose fourth sample is cut", make_wav({.data_size = 20000002}, "abcdefg"), 13,
       "       4/10000001\n" + e::vastik::early_end(2) + "\n",
       "       /10000001\r      1\r      2\r      3\r      4\r" + e::vastik::early_end(2)},
      {"a count of 10,000,005 whose last sample is cut",
       make_wav({.data_size = 20000010}, many_samples(10000004) + "x"), 13,
       "10000005/10000005\n" + e::vastik::early_end(2) + "\n", "10000004\r10000005\r" + e::vastik::early_end(2)},
      {"no sample", make_wav({}, ""), 0, "       /0\n\n", "       /0\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    write_file(folder / "in.wav", c.wav);
    ProgramRun piped = run_program(vastik_path(), {"in.wav", "piped.csv"}, "", folder.path());
    EXPECT_EQ(piped.code, c.code);
    std::string piped_end = sjis(c.piped_end);
    EXPECT_TRUE(piped.err.size() >= piped_end.size() &&
                piped.err.compare(piped.err.size() - piped_end.size(), piped_end.size(), piped_end) == 0)
        << piped.err.substr(piped.err.size() - std::min<std::size_t>(piped.err.size(), 80));

    Terminal terminal(vastik_path(), {"in.wav", "out.csv"}, folder.path(), "C.UTF-8", false);
    if (c.code != 0) {
      ASSERT_TRUE(terminal.wait_for(e::vastik::early_end(2)));
      terminal.type("\n");
    }
    EXPECT_EQ(terminal.finish(), c.code);
    std::string screen = screen_of(terminal.seen());
    EXPECT_TRUE(screen.ends_with(c.screen_end))
        << screen.substr(screen.size() - std::min<std::size_t>(screen.size(), 80));
    EXPECT_TRUE(read_file(folder / "out.csv") == read_file(folder / "piped.csv"));
  }
}

// A locale that is not installed (common in containers and over SSH) cannot be loaded; the codeset in its name
// then says whether the terminal is UTF-8, and LC_ALL comes before LC_CTYPE, LC_CTYPE before LANG. The names
// with xx_YY are installed nowhere; en_US.UTF-8 is missing on a bare system, and says UTF-8 where it is there.
TEST(ProgramsOnATerminal, LocaleThatIsNotInstalledGoesByItsName) {
  if (on_windows_launcher()) GTEST_SKIP() << "a Windows console is checked by tests/wine";
  struct Case {
    const char* lc_all;  // "": not set
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {"", "", "en_US.UTF-8", true},
      {"", "", "xx_YY.utf8", true},
      {"", "", "xx_YY.uTf-8@euro", true},
      {"", "", "xx_YY.ISO-8859-1", false},
      {"", "", "xx_YY", false},
      {"", "", "xx_YY.UTF-16", false},
      {"", "xx_YY.UTF8", "C", true},           // LC_CTYPE before LANG
      {"", "xx_YY.EUC-JP", "C.UTF-8", false},  // the same when it says no
      {"xx_YY.utf-8", "C", "C", true},         // LC_ALL before both
      {"xx_YY.SJIS", "C.UTF-8", "C.UTF-8", false},
      {"C", "", "xx_YY.UTF-8", false},  // a locale that loads says what it is
  };
  const std::string message = expected::wrong_arguments(expected::vastik::usage);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("LC_ALL=") + c.lc_all + " LC_CTYPE=" + c.lc_ctype + " LANG=" + c.lang);
    ScratchFolder folder;
    Terminal terminal(vastik_path(), {"x"}, folder.path(),
                      Environment{{"LC_ALL", c.lc_all}, {"LC_CTYPE", c.lc_ctype}, {"LANG", c.lang}}, false);
    terminal.type("\n");
    EXPECT_EQ(terminal.finish(), 10);
    std::string shown = terminal.seen();  // the terminal's CR LF for each line end back to LF
    for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.erase(at, 1);
    EXPECT_NE(shown.find(c.utf8 ? message : sjis(message)), std::string::npos) << shown;
  }
}

}  // namespace
