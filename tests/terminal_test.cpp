// The programs on a real terminal (a pseudo-terminal): interactive mode, and what the screen shows. A terminal
// may get other bytes than a pipe, but its screen ends as the piped bytes would leave it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "process.h"
#include "support.h"
#include "testing/expected_texts.h"

namespace {

using namespace testing_support;

// Variables put into a program's environment: a name and its value; an empty value unsets the variable.
using Environment = std::vector<std::pair<std::string, std::string>>;

// What stands in place of the terminal for a program on it, and whether it runs as a job of its own.
struct TerminalWiring {
  int input_from = -1;      // a descriptor that takes standard input in place of the terminal
  int error_to = -1;        // one that takes standard error
  int output_to = -1;       // one that takes standard output
  bool background = false;  // a background job: a process group that is not the terminal's foreground group
};

// A program started on a pseudo-terminal with LC_ALL set to `locale` (or with the variables of `environment`).
// Without `echo` the terminal does not show what is typed, so everything read from it is the program's own
// output; `wiring` puts descriptors in place of the terminal. A background job is started by a shell that waits for it
// in the foreground group; a job stopped by its terminal (SIGTTIN) is ended, and the shell's exit status is 128 + the
// signal's number.
class Terminal {
 public:
  Terminal(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& folder,
           const char* locale, bool echo = true)
      : Terminal(program, args, folder, Environment{{"LC_ALL", locale}}, echo) {}
  Terminal(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& folder,
           const Environment& environment, bool echo = true, TerminalWiring wiring = {}) {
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
      if (wiring.input_from >= 0) dup2(wiring.input_from, 0);
      if (wiring.error_to >= 0) dup2(wiring.error_to, 2);
      if (wiring.output_to >= 0) dup2(wiring.output_to, 1);
      if (chdir(folder.c_str()) != 0) _exit(127);
      alarm(60);
      if (wiring.background) run_as_background_job();
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Terminal() {
    if (fd_ >= 0) close(fd_);
  }
  // Reads until the program has ended (it has closed the terminal) or `time` has passed; true when it has.
  bool ends_within(std::chrono::milliseconds time) {
    wait_until([](const std::string&) { return false; }, time);
    return closed_;
  }
  // Reads until the program has printed `text` or 20 seconds have passed.
  bool wait_for(const std::string& text) {
    return wait_until([&text](const std::string& seen) { return seen.find(text) != std::string::npos; },
                      std::chrono::seconds(20));
  }
  // Reads until what the program has printed passes `shown` or `time` has passed.
  template <typename Shown>
  bool wait_until(Shown shown, std::chrono::milliseconds time) {
    auto deadline = std::chrono::steady_clock::now() + time;
    while (!shown(seen_)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!read_some()) return shown(seen_);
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
  // True while the program has not ended.
  bool running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }
  // Every byte the terminal got from the program.
  const std::string& seen() const { return seen_; }

 private:
  // False once the program has closed the terminal.
  bool read_some() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) return true;
    char buffer[65536];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    seen_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  // In the child: the rest of the child runs in a process group of its own, which its parent (in the terminal's
  // foreground group) waits for.
  static void run_as_background_job() {
    pid_t job = fork();
    if (job < 0) _exit(127);
    if (job == 0) {
      setpgid(0, 0);
      return;
    }
    setpgid(job, job);
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
      kill(job, SIGKILL);
      _exit(128 + WSTOPSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  bool closed_ = false;
  std::string seen_;
};

bool on_windows_launcher() { return std::getenv("WAVCSV_LAUNCHER") != nullptr; }

TEST(VastikOnATerminal, LineTypedAheadIsDropped) {
  if (on_windows_launcher()) GTEST_SKIP() << "a Windows console is checked by tests/wine";
  ScratchFolder folder;
  write_file(folder / "in.wav", mono3);
  Terminal terminal(vastik_path(), {}, folder.path(), "C");  // the texts in UTF-8
  ASSERT_TRUE(terminal.wait_for(expected::vastik::prompt_in));
  terminal.type("in.wav\ntyped-ahead.csv\n");
  ASSERT_TRUE(terminal.wait_for(expected::vastik::prompt_out));
  terminal.type("out.csv\n");
  ASSERT_TRUE(terminal.wait_for(expected::press_enter));
  terminal.type("\n");
  EXPECT_EQ(terminal.finish(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "typed-ahead.csv"));
  EXPECT_EQ(read_file(folder / "out.csv"), sjis(mono3_csv));
}

// --- When the pause waits -------------------------------------------------------------------------------------

// A pause reads its terminal only where it can be answered: standard error (where its text stands) is the
// terminal too, and the program is in the terminal's foreground group. Otherwise it goes on at once, and on a
// terminal standard error a line end follows its text when the text has none, so the shell's prompt starts on
// its own line. Standard input from a pipe or a file is read as it always is (the e2e tests). The runs: dremlo
// converts mono3 (its pause text has no line end); vastik with one argument (its text ends in a line end).
TEST(ProgramsOnATerminal, PauseWaitsOnlyWhereItCanBeAnswered) {
  if (on_windows_launcher()) GTEST_SKIP() << "a Windows console is checked by tests/wine";
  namespace e = expected;
  enum class Wired : std::uint8_t { terminal, error_to_file, background, input_from_null };
  struct Case {
    const char* what;
    bool vastik;
    Wired wired;
    bool waits;
    int code;
    std::string screen_end;  // the end of what the terminal got (UTF-8, its CR LF line ends)
    std::string error_file;  // what the file on standard error got (Shift_JIS)
  };
  const std::string wrong = e::wrong_arguments(e::vastik::usage);
  std::string wrong_on_screen;
  for (char c : wrong) wrong_on_screen += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Case cases[] = {
      {"dremlo in the foreground: waits for Enter", false, Wired::terminal, true, 0, e::press_enter, ""},
      {"dremlo, standard error to a file: goes on", false, Wired::error_to_file, false, 0, "", sjis(e::press_enter)},
      {"dremlo as a background job: goes on, a line end after the text", false, Wired::background, false, 0,
       e::press_enter + "\r\n", ""},
      {"vastik as a background job: its text's line end is the only one", true, Wired::background, false, 10,
       wrong_on_screen, ""},
      {"dremlo, input from /dev/null: a line end after the text", false, Wired::input_from_null, false, 0,
       e::press_enter + "\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    write_file(folder / "in.csv", sjis(mono3_csv));
    int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int error_file = open((folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(null_input, 0);
    ASSERT_GE(error_file, 0);
    TerminalWiring wiring{.input_from = c.wired == Wired::input_from_null ? null_input : -1,
                          .error_to = c.wired == Wired::error_to_file ? error_file : -1,
                          .background = c.wired == Wired::background};
    std::vector<std::string> args =
        c.vastik ? std::vector<std::string>{"x"} : std::vector<std::string>{"in.csv", "out.wav"};
    Terminal terminal(c.vastik ? vastik_path() : dremlo_path(), args, folder.path(), Environment{{"LC_ALL", "C.UTF-8"}},
                      false, wiring);
    close(null_input);
    close(error_file);
    if (c.waits) {
      ASSERT_TRUE(terminal.wait_for(c.screen_end));
      EXPECT_FALSE(terminal.ends_within(std::chrono::milliseconds(500))) << "it did not wait for Enter";
      terminal.type("\n");
    } else if (!terminal.ends_within(std::chrono::seconds(20))) {
      ADD_FAILURE() << "it waited for Enter";
      terminal.type("\n");
    }
    EXPECT_EQ(terminal.finish(), c.code);
    EXPECT_TRUE(terminal.seen().ends_with(c.screen_end)) << terminal.seen();
    EXPECT_EQ(read_file(folder / "err.txt"), c.error_file);
    if (!c.vastik) {
      EXPECT_EQ(read_file(folder / "out.wav"), mono3);
    }
  }
}

// `dremlo in.csv - | sox -t wav - out.flac`: standard output, a pipe, is closed before the closing prompt waits
// for Enter at the terminal, so that the pipe's reader gets the whole WAV file and its end while dremlo waits. A
// name of standard output's pipe (/dev/stdout) opens a descriptor of its own: standard output is closed with it.
TEST(DremloOnATerminal, PipeReaderGetsTheEndOfTheWavWhileThePromptWaits) {
  if (on_windows_launcher()) GTEST_SKIP() << "a Windows console is checked by tests/wine";
  for (const char* output : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(output);
    ScratchFolder folder;
    write_file(folder / "in.csv", sjis(mono3_csv));
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    Terminal terminal(dremlo_path(), {"in.csv", output}, folder.path(), {{"LC_ALL", "C.UTF-8"}}, false,
                      TerminalWiring{.output_to = ends[1]});
    close(ends[1]);
    // The end of the pipe, or 20 seconds without it.
    std::string wav;
    bool ended = false;
    for (pollfd p{ends[0], POLLIN, 0}; !ended && poll(&p, 1, 20000) > 0;) {
      char block[4096];
      ssize_t n = read(ends[0], block, sizeof block);
      if (n > 0) wav.append(block, static_cast<std::size_t>(n));
      ended = n <= 0;
    }
    close(ends[0]);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(wav == mono3);
    ASSERT_TRUE(terminal.wait_for(expected::press_enter));
    EXPECT_TRUE(terminal.running()) << "dremlo ended before Enter was typed";
    terminal.type("\n");
    EXPECT_EQ(terminal.finish(), 0);
  }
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

// On a terminal whose locale is UTF-8 the program's texts come in UTF-8, and under Shift_JIS as they are, while
// the file names keep their bytes; the sample counter is drawn only a few times, and the screen still ends as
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
  for (const char* locale : {"C.UTF-8", "xx_YY.SJIS"}) {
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
// text, so that the final count stays when the early-end message (or the shell's prompt) comes after it. A
// stream's placeholder count is not shown there. A pipe gets the bytes as they are: seven columns, the
// placeholder, and no line end.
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
      // A stream's count is a placeholder: a terminal shows the number of samples read and no total.
      {"a stream of three samples", make_wav({.data_size = 0xFFFFFFFF}, "abcdef"), 0, "      3\n\n",
       "       /2147483647\r      1\r      2\r      3\r"},
      {"a stream of no sample", make_wav({.data_size = 0x7FFF0000}, ""), 0, "      0\n\n", "       /1073709056\r"},
      {"a stream that ends inside its third sample", make_wav({.data_size = 0xFFFFFFFF}, "abcde"), 13,
       "      3\n" + e::vastik::early_end(2) + "\n",
       "       /2147483647\r      1\r      2\r      3\r" + e::vastik::early_end(2)},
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

// While the samples come, the counter moves on the screen: it is drawn about ten times a second, not only once
// the run ends. The samples come through a named pipe, a MiB at a time (vastik reads that much before it goes
// on), each after the screen was given half a second to show a count; once it has, the file ends early.
TEST(VastikOnATerminal, CounterMovesWhileTheSamplesCome) {
  if (on_windows_launcher()) GTEST_SKIP() << "a Windows console is checked by tests/wine";
  std::signal(SIGPIPE, SIG_IGN);  // a program that is gone fails the test, not the test driver
  ScratchFolder folder;
  std::filesystem::path fifo = folder / "in.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  constexpr std::size_t piece = std::size_t{1} << 20;
  constexpr std::size_t pieces = 15;  // of the 16 the header announces: 8,388,608 samples
  Terminal terminal(vastik_path(), {"in.wav", "out.csv"}, folder.path(), "C.UTF-8", false);
  int wav = -1;
  for (int tries = 0; wav < 0 && tries < 2000; ++tries) {
    wav = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO until vastik has opened it
    if (wav < 0) usleep(10000);
  }
  ASSERT_GE(wav, 0) << "vastik did not open the named pipe";
  fcntl(wav, F_SETFL, 0);
  auto send = [wav](const std::string& bytes) {
    return write(wav, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  };
  ASSERT_TRUE(send(make_wav({.data_size = 16 * piece}, "")));
  const std::string data = many_samples(piece / 2);
  // A count after the counter's head: the screen has been drawn while the input still comes.
  auto count_shown = [](const std::string& seen) {
    std::size_t head = seen.find("/8388608\r");
    return head != std::string::npos && seen.find_first_of("123456789", head + 9) != std::string::npos;
  };
  bool moved = false;
  for (std::size_t sent = 0; sent < pieces && !moved; ++sent) {
    ASSERT_TRUE(send(data));
    moved = terminal.wait_until(count_shown, std::chrono::milliseconds(500));
  }
  close(wav);
  EXPECT_TRUE(moved) << "no count before the end of the input: " << terminal.seen();
  ASSERT_TRUE(terminal.wait_for(expected::vastik::early_end(1)));
  terminal.type("\n");
  EXPECT_EQ(terminal.finish(), 13);
}

// `utf8` in `encoding`, which holds each of its characters.
std::string utf8_as(const std::string& utf8, const char* encoding) {
  iconv_t cd = iconv_open(encoding, "UTF-8");
  std::string out(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* o = out.data();
  std::size_t out_left = out.size();
  bool whole = cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &in, &in_left, &o, &out_left) == 0;
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  out.resize(whole ? out.size() - out_left : 0);
  return out;
}

// A locale that is not installed (common in containers and over SSH) cannot be loaded; the codeset in its name
// then says what the terminal is, and LC_ALL comes before LC_CTYPE, LC_CTYPE before LANG. A name without a codeset
// is one the C library takes as its C locale, so UTF-8; a codeset that iconv writes is the terminal's (EUC-JP,
// ISO-8859-1), one that keeps no ASCII (UTF-16) or that iconv does not know is taken as the C locale too, and
// Shift_JIS leaves the bytes as they are. The names with xx_YY are installed nowhere; en_US.UTF-8 and en_US are
// missing on a bare system, and say UTF-8 where they are there.
TEST(ProgramsOnATerminal, LocaleThatIsNotInstalledGoesByItsName) {
  if (on_windows_launcher()) GTEST_SKIP() << "a Windows console is checked by tests/wine";
  const std::string message = expected::wrong_arguments(expected::vastik::usage);
  // ISO-8859-1 has none of the message's Japanese characters: each shows as a `?`, and ： as its near form.
  const std::string latin1_usage = "\?\?\?:vastik <wav\?\?\?\?\?> <\?\?\?\?csv\?\?\?\?\?>\n";
  struct Case {
    const char* lc_all;  // "": not set
    const char* lc_ctype;
    const char* lang;
    std::string shown;  // a text of the message as the terminal gets it
  };
  const Case cases[] = {
      {"", "", "en_US.UTF-8", message},
      {"", "", "xx_YY.utf8", message},
      {"", "", "xx_YY.uTf-8@euro", message},
      {"", "", "xx_YY.ISO-8859-1", latin1_usage},
      {"", "", "xx_YY", message},
      {"", "", "en_US", message},
      {"", "", "xx_YY.eucJP", utf8_as(message, "EUC-JP")},
      {"", "", "xx_YY.UTF-16", message},
      {"", "", "xx_YY.NO-SUCH-CODESET", message},
      {"", "xx_YY.UTF8", "C", message},                             // LC_CTYPE before LANG
      {"", "xx_YY.EUC-JP", "C.UTF-8", utf8_as(message, "EUC-JP")},  // the same for another codeset
      {"xx_YY.utf-8", "C", "C", message},                           // LC_ALL before both
      {"xx_YY.SJIS", "C.UTF-8", "C.UTF-8", sjis(message)},
      {"C", "", "xx_YY.SJIS", message},  // a locale that loads says what it is: C, taken as UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("LC_ALL=") + c.lc_all + " LC_CTYPE=" + c.lc_ctype + " LANG=" + c.lang);
    ASSERT_FALSE(c.shown.empty());
    ScratchFolder folder;
    Terminal terminal(vastik_path(), {"x"}, folder.path(),
                      Environment{{"LC_ALL", c.lc_all}, {"LC_CTYPE", c.lc_ctype}, {"LANG", c.lang}}, false);
    terminal.type("\n");
    EXPECT_EQ(terminal.finish(), 10);
    std::string shown = terminal.seen();  // the terminal's CR LF for each line end back to LF
    for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.erase(at, 1);
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
  }
}

// The terminal's encoding by the character set of the locale: ASCII (the C and POSIX locales, no locale variable
// at all), which no terminal of today is limited to, is taken as UTF-8; another one that iconv writes gets the
// program's texts in it (EUC-JP); Shift_JIS gets them as they are. The comments of dremlo's display come from the
// CSV file and show as its texts do: the one here is 波～① and the byte 0x80, which is no character of code page
// 932 (U+FFFD on a UTF-8 terminal, `?` on another). EUC-JP has no ①: the C library's near form (1) stands for
// it. Code page 932 reads the 0x81 0x60 of ～ as U+FF5E, which Shift_JIS proper lacks, so a Shift_JIS terminal
// shows whether the bytes were left as they are. In the same run
// standard error is a pipe and keeps Shift_JIS.
struct LocaleCase {
  const char* name;
  Environment environment;  // the others of LC_ALL, LC_CTYPE, LANG and LOCPATH unset
  const char* locale;       // the locale the case needs, none when empty
  const char* charmap;      // when not empty, the test makes `locale` of ja_JP with it (LOCPATH)
  std::string bar;          // the display's ｜ as the terminal gets it
  std::string comment;      // 波～① and the byte 0x80
};

// clang-format off
const LocaleCase locale_cases[] = {
    {"lang_c", {{"LANG", "C"}}, "", "", "｜", "波～①\xEF\xBF\xBD"},
    {"no_locale_variable", {}, "", "", "｜", "波～①\xEF\xBF\xBD"},
    {"lc_all_posix", {{"LC_ALL", "POSIX"}}, "", "", "｜", "波～①\xEF\xBF\xBD"},
    {"euc_jp", {{"LANG", "ja_JP.eucJP"}}, "ja_JP.eucJP", "", "\xA1\xC3", "\xC7\xC8\x8F\xA2\xB7(1)?"},
    // No system installs one (Shift_JIS gives 0x5C and 0x7E other characters than ASCII): made here.
    {"shift_jis", {{"LANG", "ja_JP.SJIS"}}, "ja_JP.SJIS", "SHIFT_JIS", "\x81\x62", "\x94\x67\x81\x60\x87\x40\x80"},
};
// clang-format on

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class TerminalEncodings : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(TerminalEncodings, ScreenInTheLocalesCharacterSetPipeInShiftJis) {
  if (on_windows_launcher()) GTEST_SKIP() << "a Windows console is checked by tests/wine";
  const LocaleCase& c = GetParam();
  ScratchFolder folder;
  Environment environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", ""}, {"LOCPATH", ""}};
  environment.insert(environment.end(), c.environment.begin(), c.environment.end());
  if (c.charmap[0] != '\0') {
    std::filesystem::path made = folder / "locales";
    std::filesystem::create_directory(made);
    std::string command = std::string("localedef -i ja_JP -f ") + c.charmap + " --no-warnings=ascii '" +
                          (made / c.locale).string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef could not make " << c.locale;
    environment.emplace_back("LOCPATH", made.string());
    // The C library's newlocale keeps the list it makes of LOCPATH's folders; the leak check of a sanitizer
    // build is told so.
    write_file(folder / "leaks.supp", "leak:__argz_add_sep\n");
    environment.emplace_back("LSAN_OPTIONS", "print_suppressions=0:suppressions=" + (folder / "leaks.supp").string());
  } else if (c.locale[0] != '\0') {
    locale_t loaded = newlocale(LC_CTYPE_MASK, c.locale, static_cast<locale_t>(nullptr));
    if (loaded == static_cast<locale_t>(nullptr))
      GTEST_SKIP() << "the locale " << c.locale << " is not installed (localedef -i ja_JP -f EUC-JP ja_JP.eucJP)";
    freelocale(loaded);
  }
  std::string table = sjis(plain_header("6") + sample_lines({0, -1104, 32767}));
  table.replace(table.rfind('m'), 1, sjis("波～①") + "\x80");
  write_file(folder / "in.csv", table);
  namespace e = expected;
  // The display of the values of plain_header, its comments a to m; the last one is the comment of the case.
  const char* values[] = {"RIFF", "42", "WAVE", "fmt ", "16", "1", "1", "44100", "88200", "2", "16", "data", "6"};
  std::vector<e::dremlo::Shown> fields;
  for (char comment = 'a'; const char* value : values) fields.push_back({value, std::string(1, comment++)});
  fields.back().comment = "{comment}";
  std::string screen = e::echo("in.csv", "out.wav") + e::dremlo::header_display(fields);
  for (auto [from, to] : {std::pair<std::string, std::string>{"｜", c.bar}, {"{comment}", c.comment}, {"\n", "\r\n"}}) {
    for (std::size_t at = 0; (at = screen.find(from, at)) != std::string::npos; at += to.size())
      screen.replace(at, from.size(), to);
  }

  int error[2];
  ASSERT_EQ(pipe(error), 0);
  Terminal terminal(dremlo_path(), {"in.csv", "out.wav"}, folder.path(), environment, false, {.error_to = error[1]});
  close(error[1]);
  ASSERT_TRUE(terminal.wait_for("otdsn=[out.wav]\r\n"));
  terminal.type("\n");
  EXPECT_EQ(terminal.finish(), 0);
  EXPECT_EQ(terminal.seen(), screen);
  std::string piped;
  char buffer[4096];
  for (ssize_t n; (n = read(error[0], buffer, sizeof buffer)) > 0;) piped.append(buffer, static_cast<std::size_t>(n));
  close(error[0]);
  EXPECT_EQ(piped, sjis(e::press_enter));
  EXPECT_EQ(read_file(folder / "out.wav"), mono3);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalEncodings, ::testing::ValuesIn(locale_cases),
                         [](const ::testing::TestParamInfo<LocaleCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
