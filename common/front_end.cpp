/*
 * Takes a run from its arguments to two open files. An option is answered first; otherwise the
 * names come from the prompts or the arguments, are echoed, and are opened, input before output.
 * Each step returns a Start value, and the first one other than ready ends the sequence, with
 * whatever was gathered so far left in the session.
 */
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
    // Counting goes on past the buffer, so the whole line is consumed and an overlong name is
    // noticed. The last slot may briefly hold a CR: a name of exactly name_capacity bytes before
    // CR LF still fits once the CR is taken off.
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
  // An empty line or an immediate end of input gives an empty name and still counts as success.
  name[length] = '\0';
  return true;
}

bool copy_name(const char* arg, char (&name)[name_capacity + 1]) {
  std::size_t length = std::strlen(arg);
  if (length > name_capacity) return false;
  // The extra byte is the terminator, for which the array has one slot beyond name_capacity.
  std::memcpy(name, arg, length + 1);
  return true;
}

Start take_names(std::span<const char* const> args, const FrontEndSettings& settings, Console& console,
                 Session& session) {
  // The first element is the program's own name, so a size of 1 means no arguments and 3 means two
  // names. The mode is set before any name is taken, so it is known even when a name is refused.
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
  // The session takes the stream before the checks, so the reader's destructor closes it on every
  // early return below.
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

Start start(std::span<const char* const> args, const FrontEndSettings& settings, Console& console, Session& session) {
  if (answer_option(args, settings, console)) return Start::answered;
  if (Start names = take_names(args, settings, console, session); names != Start::ready) return names;
  // The echo is flushed before the opens, so both names are shown even when an open fails.
  console.named(Console::To::output, texts::input_echo, session.input_name);
  console.named(Console::To::output, texts::output_echo, session.output_name);
  console.flush();
  return open_files(settings, session);
}

bool answer_option(std::span<const char* const> args, const FrontEndSettings& settings, Console& console) {
  // Options count only as the sole argument; with two arguments, --help is taken as a file name.
  if (args.size() != 2) return false;
  std::string_view option = args[1];
  bool help = option == "--help" || option == "-h";
#if defined(_WIN32)
  help = help || option == "/?";
#endif
  if (help) {
    console.out(texts::two_arguments);
    console.out(settings.usage_line);
    console.out(texts::without_arguments);
    return true;
  }
  if (option == "--version") {
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    console.outf("%.*s %s\n", static_cast<int>(settings.program_name.size()), settings.program_name.data(),
                 WAVCSV_VERSION);
    return true;
  }
  return false;
}

}  // namespace wavcsv
