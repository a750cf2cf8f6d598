// Runs a built program in a child process, its standard streams wired as a case asks (see process.h).
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "testing/scratch_files.h"

namespace testing_support {
namespace {

std::vector<std::string> launcher_words() {
  std::vector<std::string> words;
  if (const char* launcher = std::getenv("WAVCSV_LAUNCHER")) {
    std::istringstream s(launcher);
    for (std::string w; s >> w;) words.push_back(w);
  }
  return words;
}

std::string from_environment(const char* variable, const char* built) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : built;
}

// One standard stream of the program: what the test holds of it, and what the program gets as its descriptor.
struct Wire {
  Wiring wiring;
  std::string path;           // Wiring::file and appended
  std::string_view before{};  // (an output file) written to it first
  int test_end = -1;          // Wiring::pipe: the end the test reads (or, for standard input, writes)
  int program_end = -1;       // Wiring::pipe and no_reader: the end that becomes the program's descriptor
};

Wire make_wire(Wiring wiring, const ScratchFolder& streams, const char* name, bool input) {
  Wire w{wiring, (streams / name).string()};
  if (wiring == Wiring::pipe || wiring == Wiring::ended_pipe || wiring == Wiring::no_reader) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    w.test_end = input ? ends[1] : ends[0];
    w.program_end = input ? ends[0] : ends[1];
    if (wiring == Wiring::no_reader) {
      close(w.test_end);
      w.test_end = -1;
    }
  }
  return w;
}

// In the child: puts the wire on descriptor `fd`; false when that fails.
bool connect(const Wire& w, int fd) {
  switch (w.wiring) {
    case Wiring::file:
    case Wiring::appended: {
      int how = w.wiring == Wiring::appended ? O_APPEND : O_TRUNC;
      int opened = fd == 0 ? open(w.path.c_str(), O_RDONLY | O_CLOEXEC)
                           : open(w.path.c_str(), O_WRONLY | O_CREAT | how | O_CLOEXEC, 0600);
      if (opened < 0) return false;
      for (std::string_view before = w.before; !before.empty();) {
        ssize_t n = write(opened, before.data(), before.size());
        if (n <= 0) return false;
        before.remove_prefix(static_cast<std::size_t>(n));
      }
      return dup2(opened, fd) == fd;
    }
    case Wiring::pipe:
    case Wiring::ended_pipe:
    case Wiring::no_reader: return dup2(w.program_end, fd) == fd;
    case Wiring::closed: return close(fd) == 0 || errno == EBADF;
    case Wiring::with_output: return dup2(1, fd) == fd;
    case Wiring::null_device: {
      int opened = open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
      return opened >= 0 && dup2(opened, fd) == fd;
    }
  }
  return false;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;  // the program has gone: what it did not take is of no use to it
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string vastik_path() { return from_environment("VASTIK", WAVCSV_VASTIK); }
std::string dremlo_path() { return from_environment("DREMLO", WAVCSV_DREMLO); }

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
  // A write to a program that has ended fails with EPIPE in the test instead of ending it.
  std::signal(SIGPIPE, SIG_IGN);
  ScratchFolder streams;
  if (options.in == Wiring::file) write_file(streams / "in", options.input);
  Wire wires[3] = {make_wire(options.in, streams, "in", true), make_wire(options.out, streams, "out", false),
                   make_wire(options.err, streams, "err", false)};
  if (!options.out_file.empty()) wires[1].path = options.out_file.string();
  wires[1].before = options.out_before;
  std::vector<std::string> words = launcher_words();
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    for (int fd = 0; fd < 3; ++fd) {
      if (!connect(wires[fd], fd)) _exit(127);
    }
    for (int s : {SIGPIPE, SIGXFSZ, SIGHUP, SIGINT, SIGTERM, SIGALRM}) std::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.file_limit) {
      rlimit limit{static_cast<rlim_t>(*options.file_limit), static_cast<rlim_t>(*options.file_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    for (const std::string& entry : options.environment) putenv(const_cast<char*>(entry.c_str()));
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(127);
    alarm(120);  // a program that hangs is killed and fails its case
    execvp(argv[0], argv.data());
    _exit(127);
  }
  for (Wire& w : wires) {
    if (w.program_end >= 0) close(w.program_end);
  }
  int& in_pipe = wires[0].test_end;
  if (in_pipe >= 0) write_all(in_pipe, options.input);
  if (options.in == Wiring::ended_pipe) {
    close(in_pipe);
    in_pipe = -1;
  }
  if (options.while_running) options.while_running();

  ProgramRun run;
  pollfd fds[2] = {{wires[1].test_end, POLLIN, 0}, {wires[2].test_end, POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_pipes = (fds[0].fd >= 0) + (fds[1].fd >= 0);
  bool stopped = options.stop_at.empty();
  std::size_t searched = 0;  // standard error before this offset does not hold the whole stop text
  char block[1 << 16];
  while (open_pipes > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, block, sizeof block);
      if (n > 0) {
        sinks[i]->append(block, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
    if (!stopped) {
      if (run.err.find(options.stop_at, searched) != std::string::npos) {
        if (options.at_stop) options.at_stop(child);
        kill(child, options.stop_signal);
        stopped = true;
      } else if (run.err.size() >= options.stop_at.size()) {
        searched = run.err.size() - options.stop_at.size() + 1;
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (in_pipe >= 0) close(in_pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (options.out == Wiring::file || options.out == Wiring::appended) run.out = read_file(wires[1].path);
  if (options.err == Wiring::file) run.err = read_file(wires[2].path);
  return run;
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                       const std::filesystem::path& folder) {
  RunOptions options;
  options.input = input;
  options.folder = folder;
  return run_program(program, args, options);
}

}  // namespace testing_support
