// The front end: the mode, the names read or checked, their echo, --help and --version, and both opens.
#include "run/front_end.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "run/front_end_texts.h"
#include "run/shift_jis_check.h"

namespace wavcsv {
namespace {

// One line of standard input as it comes, a character (a byte, or a UTF-16 unit typed at a Windows console)
// at a time, its line end left out: the LF, and a CR right before it. The blanks it starts with are kept apart,
// so that a name in quotes still fits when any number of blanks stand around it; of the rest, as much is kept
// as a name of `limit` characters and its quotes can need.
template <typename Char, std::size_t limit>
class NameLine {
 public:
  void add(Char c) {
    bool blank = c == ' ' || c == '\t';
    if (length_ == 0 && blank) {
      if (lead_ < limit) chars_[lead_] = c;
      ++lead_;
      // Once the blanks alone are too long for a name, only a name in quotes can follow; it goes first.
      base_ = lead_ <= limit ? lead_ : 0;
      return;
    }
    if (base_ + length_ < capacity) chars_[base_ + length_] = c;
    ++length_;
    solid_before_last_ = solid_;
    if (!blank) solid_ = length_;
    last_is_cr_ = c == '\r';
  }

  void end_at_line_end() {
    if (!last_is_cr_) return;
    --length_;
    solid_ = solid_before_last_;
  }

  // The name the line gives at `out` (room for limit + 1, a zero after the name): the text inside when the line
  // is one pair of `quote`s around text that holds no `quote`, blanks allowed around them; else the whole line.
  // The name's length, or limit + 1 when it is longer than that.
  std::size_t name(Char quote, Char* out) const {
    const Char* rest = chars_ + base_;
    if (solid_ >= 2 && solid_ - 2 <= limit && rest[0] == quote && rest[solid_ - 1] == quote &&
        std::find(rest + 1, rest + solid_ - 1, quote) == rest + solid_ - 1) {
      std::copy(rest + 1, rest + solid_ - 1, out);
      out[solid_ - 2] = 0;
      return solid_ - 2;
    }
    if (lead_ + length_ > limit) return limit + 1;
    std::copy(chars_, chars_ + lead_ + length_, out);
    out[lead_ + length_] = 0;
    return lead_ + length_;
  }

 private:
  static constexpr std::size_t capacity = 2 * limit + 2;
  Char chars_[capacity];
  std::size_t lead_ = 0;    // blanks before the first other character
  std::size_t base_ = 0;    // where the characters after them start in chars_
  std::size_t length_ = 0;  // characters after the blanks, all counted
  std::size_t solid_ = 0;   // of those, up to the last that is no blank
  std::size_t solid_before_last_ = 0;
  bool last_is_cr_ = false;
};

// A line typed at a Windows console: UTF-16, two units at most for each byte of the name.
bool read_typed_name(platform::TypedInput& typed, FileName& name) {
  NameLine<char16_t, 2 * name_capacity> line;
  int c;
  while ((c = typed.get()) != -1 && c != '\n') line.add(static_cast<char16_t>(c));
  if (c == '\n') line.end_at_line_end();
  char16_t units[2 * name_capacity + 1];
  std::size_t length = line.name(static_cast<char16_t>(platform::name_quote()), units);
  return length <= 2 * name_capacity && platform::take_typed_name({units, length}, name);
}

// A line of bytes: the whole line is taken, or the name inside the quotes around it.
bool read_piped_name(std::FILE* in, FileName& name) {
  NameLine<char, name_capacity> line;
  int c;
  while ((c = std::getc(in)) != EOF && c != '\n') line.add(static_cast<char>(c));
  if (c == '\n') line.end_at_line_end();
  char bytes[name_capacity + 1];
  std::size_t length = line.name(platform::name_quote(), bytes);
  return length <= name_capacity && platform::take_line_name({bytes, length}, name);
}

// Reads one line of standard input as a name. False when the name is longer than the limit.
bool read_name(Console& console, std::string_view prompt, FileName& name) {
  console.err(prompt);
  console.flush();
  std::FILE* in = console.input();
  platform::TypedInput typed(in);
  bool fits = typed.is_console() ? read_typed_name(typed, name) : read_piped_name(in, name);
  platform::discard_typed_ahead(in);
  if (!fits) name = FileName{};
  return fits;
}

const Ending* take_names(std::span<const char* const> args, const Program& program, Console& console,
                         Session& session) {
  if (args.size() == 1) {
    session.mode = Mode::interactive;
    console.err(texts::interactive_banner);
    if (!read_name(console, program.words.input_prompt, session.input_name))
      return &program.ending(SharedEnd::input_name_too_long);
    if (!read_name(console, program.words.output_prompt, session.output_name))
      return &program.ending(SharedEnd::output_name_too_long);
    return nullptr;
  }
  if (args.size() == 3) {
    session.mode = Mode::arguments;
    if (!platform::take_argument_name(args[1], session.input_name))
      return &program.ending(SharedEnd::input_name_too_long);
    if (!platform::take_argument_name(args[2], session.output_name))
      return &program.ending(SharedEnd::output_name_too_long);
    return nullptr;
  }
  return &program.ending(SharedEnd::wrong_arguments);
}

// In argument mode the input name `-` stands for standard input, as in pipelines (`ffmpeg ... | vastik - x.csv`);
// `./-` names the file. A typed name and the output name are file names always.
bool names_standard_input(const Session& session) {
  return session.mode == Mode::arguments && std::strcmp(session.input_name.bytes, "-") == 0;
}

// In argument mode the output name `-` stands for standard output (`vastik - - | gzip`); a typed name is a file
// name always. A name of the file that standard output is open on already (/dev/stdout, /dev/fd/1, `x.csv` with
// `> x.csv`) is opened by that name as any other, and the texts make way for the data there too. The null device
// holds no data to keep whole: a name of it leaves the texts where they are.
OutputTo output_to(const Session& session) {
  if (session.mode == Mode::arguments && std::strcmp(session.output_name.bytes, "-") == 0)
    return OutputTo::standard_output;
  std::FILE* out = session.standard_output.file;
  if (!session.standard_output.missing && !platform::is_null_device(out) &&
      platform::same_file(out, session.output_name))
    return OutputTo::file_of_standard_output;
  return OutputTo::named_file;
}

// Standard output as the output: open already, unless it had no descriptor when the process started, and
// written as a file of the program's output mode. The input must not be the file it writes
// (`dremlo x.csv - >> x.csv`).
const Ending* take_standard_output(const Program& program, std::FILE* input, Session& session) {
  const StandardOutput& out = session.standard_output;
  if (out.missing) return &program.ending(SharedEnd::output_open_failed);
  if (platform::same_open_file(input, out.file)) return &program.ending(SharedEnd::same_file);
  platform::set_output_mode(out.file, program.output_mode);
  session.output.attach_open(out.file, out.closes);
  platform::widen_pipe(out.file);
  return nullptr;
}

// Every input is opened as bytes; a file named gives a text as the platform reads its text files (text mode on
// Windows). Standard input gives its bytes as they stand on every platform (Windows starts it in text mode) and
// stays open when the reading is done: the pause reads it after the input's end, and does not wait.
const Ending* open_files(const Program& program, Console& console, Session& session) {
  bool standard_input = names_standard_input(session);
  std::FILE* input = console.input();
  if (standard_input) {
    platform::set_binary_mode(input);
  } else {
    input = platform::open_named(session.input_name, "rb");
    if (input == nullptr) return &program.ending(SharedEnd::input_open_failed);
    if (platform::reads_in_text_mode(input)) session.input_form = FileForm::text_mode;
  }
  session.input_file.take(input, !standard_input);
  session.input_size = platform::regular_file_size(input);
  session.input.attach(session.input_file);
  if (platform::is_directory(input)) return &program.ending(SharedEnd::input_open_failed);
  const InputCheck check = program.check_input(session.input);
  if (check.refused != nullptr) return check.refused;
  // The output stays as it is; what the conversion writes for it goes nowhere.
  if (!check.opens_output) return nullptr;
  if (session.output_to == OutputTo::standard_output) return take_standard_output(program, input, session);
  // Opening the input itself for writing would empty it before a byte is read: standard input too, when it is
  // the output file (`vastik - x.csv < x.csv`).
  if (platform::same_file(input, session.output_name)) return &program.ending(SharedEnd::same_file);
  std::FILE* output = platform::open_named(session.output_name, program.output_mode);
  if (output == nullptr) return &program.ending(SharedEnd::output_open_failed);
  session.output.attach(output);
  platform::widen_pipe(output);
  return nullptr;
}

}  // namespace

const Ending* run_front_end(std::span<const char* const> args, const Program& program, Console& console,
                            Session& session) {
  if (answer_option(args, program, console))
    return console.output_written() ? &program.ending(SharedEnd::answered)
                                    : &program.ending(SharedEnd::answer_not_written);
  if (const Ending* stopped = take_names(args, program, console, session)) return stopped;
  session.output_to = output_to(session);
  if (session.output_to != OutputTo::named_file) console.send_output_to_error();
  console.text_with_name(Console::To::output, texts::input_echo, session.input_name);
  console.text_with_name(Console::To::output, texts::output_echo, session.output_name);
  console.flush();
  return open_files(program, console, session);
}

bool answer_option(std::span<const char* const> args, const Program& program, Console& console) {
  if (args.size() != 2) return false;
  std::string_view option = args[1];
  bool help = option == "--help" || option == "-h";
#if defined(_WIN32)
  help = help || option == "/?";
#endif
  if (help) {
    console.out(texts::two_arguments);
    console.out(program.words.usage_line);
    console.out(texts::without_arguments);
    return true;
  }
  if (option == "--version") {
    console.out_printf("%.*s %s\n", static_cast<int>(program.words.version_name.size()),
                       program.words.version_name.data(), WAVCSV_VERSION);
    return true;
  }
  return false;
}

}  // namespace wavcsv
