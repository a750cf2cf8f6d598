#include "process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support.h"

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

}  // namespace

std::string vastik_path() { return from_environment("VASTIK", WAVCSV_VASTIK); }
std::string dremlo_path() { return from_environment("DREMLO", WAVCSV_DREMLO); }

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                       const std::filesystem::path& folder, Streams wiring) {
  ScratchFolder streams;
  write_file(streams / "in", input);
  std::vector<std::string> words = launcher_words();
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::string in_path = (streams / "in").string();
  std::string out_path = (streams / "out").string();
  std::string err_path = (streams / "err").string();

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = wiring == Streams::together ? dup(out) : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(folder.c_str()) != 0)
      _exit(127);
    alarm(120);  // a program that hangs is killed and fails its case
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  ProgramRun run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

}  // namespace testing_support
