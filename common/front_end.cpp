#include "front_end.h"

#include <cstring>

#include "front_end_texts.h"
#include "platform.h"
#include "shift_jis_check.h"

namespace wavcsv {
namespace {

// Reads one line of standard input as a name: the whole line is taken, and only its line end (the LF, and a
// CR right before it) is removed. False when the name is longer than the buffer holds.
bool read_name(Console& console, std::string_view prompt, char (&name)[name_capacity + 1]) {
  console.err(prompt);
  console.flush();
  std::FILE* in = console.input();
  std::size_t length = 0;
  int last = -1;
  int c;
  while ((c = std::getc(in)) != EOF && c != '\n') {
    if (length < name_capacity + 1) name[length] = static_cast<char>(c);
    ++length;
    last = c;
  }
  if (c == '\n' && last == '\r') --length;
  platform::discard_typed_ahead(in);
  if (length > name_capacity) {
    name[0] = '\0';
    return false;
  }
  name[length] = '\0';
  return true;
}

bool copy_name(const char* arg, char (&name)[name_capacity + 1]) {
  std::size_t length = std::strlen(arg);
  if (length > name_capacity) return false;
  std::memcpy(name, arg, length + 1);
  return true;
}

Start take_names(std::span<const char* const> args, const FrontEndSettings& settings, Console& console,
                 Session& session) {
  if (args.size() == 1) {
    session.mode = Mode::interactive;
    console.err(texts::interactive_banner);
    if (!read_name(console, settings.input_prompt, session.input_name)) return Start::input_name_too_long;
    if (!read_name(console, settings.output_prompt, session.output_name)) return Start::output_name_too_long;
    return Start::ready;
  }
  if (args.size() == 3) {
    session.mode = Mode::arguments;
    if (!copy_name(args[1], session.input_name)) return Start::input_name_too_long;
    if (!copy_name(args[2], session.output_name)) return Start::output_name_too_long;
    return Start::ready;
  }
  return Start::wrong_arguments;
}

Start open_files(const FrontEndSettings& settings, Session& session) {
  std::FILE* input = std::fopen(session.input_name, settings.input_mode);
  if (input == nullptr) return Start::input_open_failed;
  session.input.attach(input);
  if (platform::is_directory(input)) return Start::input_open_failed;
  // Opening the input itself for writing would empty it before a byte is read.
  if (platform::same_file(input, session.output_name)) return Start::same_file;
  std::FILE* output = std::fopen(session.output_name, settings.output_mode);
  if (output == nullptr) return Start::output_open_failed;
  session.output.attach(output);
  return Start::ready;
}

}  // namespace

Start start(std::span<const char* const> args, const FrontEndSettings& settings, Console& console,
            Session& session) {
  if (Start names = take_names(args, settings, console, session); names != Start::ready) return names;
  console.named(Console::To::output, texts::input_echo, session.input_name);
  console.named(Console::To::output, texts::output_echo, session.output_name);
  console.flush();
  return open_files(settings, session);
}

namespace {

void write_texts(const Ending& ending, Console& console, const Session& session) {
  const char* name = ending.name == Ending::Name::input    ? session.input_name
                     : ending.name == Ending::Name::output ? session.output_name
                                                           : nullptr;
  for (std::string_view text : ending.texts) {
    if (name != nullptr && text.find("%s") != std::string_view::npos) {
      console.named(Console::To::error, text, name);
      name = nullptr;
    } else {
      console.err(text);
    }
  }
}

// Closes the input, then the output; false when the output's last bytes could not be written.
bool close_streams(Session& session) {
  session.input.close();
  return session.output.close();
}

}  // namespace

int end_run(const Ending& ending, const Ending& write_failed, Console& console, Session& session) {
  bool pauses = ending.pause == Ending::Pause::always || session.mode == Mode::interactive;
  bool written = true;
  if (ending.order == Ending::Order::close_then_pause) {
    written = close_streams(session);
  } else if (pauses) {
    // The converted bytes reach the file before the prompt waits, so a run stopped there (Ctrl-C, a closed
    // console) leaves them on disk.
    written = session.output.flush();
  }
  if (ending.code == 0 && !written) return end_run(write_failed, write_failed, console, session);
  if (pauses) {
    write_texts(ending, console, session);
    console.pause();
  }
  if (ending.order == Ending::Order::pause_then_close) written = close_streams(session);
  if (ending.code == 0 && !written) return end_run(write_failed, write_failed, console, session);
  console.flush();
  return ending.code;
}

}  // namespace wavcsv
