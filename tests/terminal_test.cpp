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

// A program started on a pseudo-terminal with LC_ALL set to `locale`. Without `echo` the terminal does not show
// what is typed, so everything read from it is the program's own output.
class Terminal {
 public:
  Terminal(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& folder,
           const char* locale, bool echo = true) {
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
      setenv("LC_ALL", locale, 1);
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

// On a terminal whose locale is UTF-8 the program's texts come in UTF-8, and under C in Shift_JIS, while the
// file names keep their bytes; the sample counter is drawn only a few times, and the screen still ends as
// the piped run's bytes leave it: the final count stands before the text that follows it.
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
                screen_of(utf8_from_cp932(names_marked(piped.out, names))));
      EXPECT_LT(terminal.seen().size(), 64u * 1024);
      EXPECT_TRUE(read_file(folder / c.output) == read_file(piped_folder / c.output));
    }
  }
}

}  // namespace
