// The end of every run: its texts, the pause, the closing of both files in the ending's order, and the exit code.
#include "run/ending.h"

namespace wavcsv {
namespace {

void write_texts(const Ending& ending, Console& console, const Session& session) {
  const FileName* name = ending.shown_name == Ending::ShownName::input    ? &session.input_name
                         : ending.shown_name == Ending::ShownName::output ? &session.output_name
                                                                          : nullptr;
  for (std::string_view text : ending.texts) {
    if (name != nullptr && text.find("%s") != std::string_view::npos) {
      console.text_with_name(Console::To::error, text, *name);
      name = nullptr;
    } else {
      console.err(text);
    }
  }
}

// Closes the output; false when its last bytes could not be written. Where the output is the file that standard
// output is open on, opened by a name of it (/dev/stdout), standard output itself is closed with it: it has
// carried no text since the output opened, and its reader (`| sox ...`) sees the end of the data only when no
// descriptor of the program still writes to it.
bool close_output(Session& session) {
  bool written = session.output.close();
  StandardOutput& out = session.standard_output;
  if (session.output_to == OutputTo::file_of_standard_output && out.closes && out.file != nullptr) {
    std::fclose(out.file);  // nothing of the program's is buffered there
    out.file = nullptr;
  }
  return written;
}

// Closes the input, then the output; false when the output's last bytes could not be written.
bool close_streams(Session& session) {
  session.input_file.close();
  return close_output(session);
}

}  // namespace

int end_run(const Ending& ending, const Ending& write_failed, Console& console, Session& session) {
  bool pauses = ending.pause == Ending::Pause::always ||
                (ending.pause == Ending::Pause::interactive_only && session.mode == Mode::interactive);
  bool written = true;
  if (ending.order == Ending::Order::close_then_pause) {
    written = close_streams(session);
  } else if (pauses) {
    // The converted bytes reach the file before the prompt waits, so a run stopped there (Ctrl-C, a closed
    // console) leaves them on disk. Standard output as the output, or its file by a name, is closed there: its
    // reader (`| sox ...`) sees the end of the data while the prompt waits.
    written = session.output_to == OutputTo::named_file ? session.output.flush() : close_output(session);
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
