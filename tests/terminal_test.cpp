// Interactive mode on a real terminal: a line typed ahead while the program reads the input name is dropped,
// so the output name is the next line typed after its prompt.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "fixtures.h"
#include "process.h"
#include "support.h"

namespace {

using namespace testing_support;

class Terminal {
 public:
  Terminal(const std::string& program, const std::filesystem::path& folder) {
    pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      alarm(60);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Terminal() {
    if (fd_ >= 0) close(fd_);
  }
  // Reads until the program has printed `text` (in Shift_JIS) or 20 seconds have passed.
  bool wait_for(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return seen_.find(text) != std::string::npos;
      seen_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  void type(const std::string& text) { ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
  int finish() {
    int status = 0;
    waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string seen_;
};

TEST(VastikOnATerminal, LineTypedAheadIsDropped) {
  if (std::getenv("WAVCSV_LAUNCHER") != nullptr) GTEST_SKIP() << "a Windows console is checked by tests/wine";
  ScratchFolder folder;
  write_file(folder / "in.wav", mono3);
  Terminal terminal(vastik_path(), folder.path());
  ASSERT_TRUE(terminal.wait_for(sjis("入力して下さい\t")));
  terminal.type("in.wav\ntyped-ahead.csv\n");
  ASSERT_TRUE(terminal.wait_for(sjis("入力して下さい\t\t")));
  terminal.type("out.csv\n");
  ASSERT_TRUE(terminal.wait_for(sjis("Enterキーを押すと終了します。")));
  terminal.type("\n");
  EXPECT_EQ(terminal.finish(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "typed-ahead.csv"));
  EXPECT_EQ(read_file(folder / "out.csv"), sjis(mono3_csv));
}

}  // namespace
