// Everything dremlo says. Every byte of these texts is required exactly as it stands, quirks included: the
// leading "1" of the early-end message, the ASCII "|" (and the space after it) in the FormatChunk.format line
// where every other line has a full-width "｜", and the texts that end without a line end. Do not fix them.
#include "texts.h"

#include "front_end_texts.h"
#include "shift_jis_check.h"

namespace dremlo {
namespace t = wavcsv::texts;
using wavcsv::Ending;
using wavcsv::Field;

constexpr std::string_view usage_line = "使用法：dremlo <csvファイル名> <作成するwavファイル名>\n";

const wavcsv::FrontEndSettings front_end_settings = {
    .input_mode = "r",
    .output_mode = "wb",
    .input_prompt = "wavに変更するcsvファイル名を入力して下さい\t",
    .output_prompt = "出力するwavのファイル名を入力して下さい\t\t",
    .program_name = "dremlo",
    .usage_line = usage_line,
};

wavcsv::Ending ending(Outcome outcome) {
  switch (outcome) {
    case Outcome::done: return {0, {t::press_enter}};
    case Outcome::answered: return {0, {}, Ending::Name::none, Ending::Order::close_then_pause, Ending::Pause::never};
    case Outcome::wrong_arguments:
      return {10, {t::two_arguments, usage_line, t::without_arguments, t::place_arguments, t::press_enter_line}};
    case Outcome::input_open_failed: return {11, {t::open_failed, t::press_line_end_key}, Ending::Name::input};
    case Outcome::output_open_failed: return {12, {t::open_failed, t::press_line_end_key}, Ending::Name::output};
    case Outcome::same_file: return {12, {t::same_as_input, t::press_line_end_key}, Ending::Name::output};
    case Outcome::early_end: return {13, {"1予定外にファイルの終点に達しました。Enterキーを押すと終了します"}};
    case Outcome::input_name_too_long:
      return {14, {"入力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n", t::press_enter}};
    case Outcome::output_name_too_long:
      return {15, {"出力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n", t::press_enter}};
    case Outcome::write_failed: return {20, {t::write_failed, t::press_line_end_key}, Ending::Name::output};
  }
  return ending(Outcome::write_failed);  // not reached: every outcome has its case
}

constexpr std::array<HeaderDisplay, wavcsv::field_count> header_displays = {{
    {Field::riff_riff, "RiffHeader.riff=[%c%c%c%c]\t｜%s\n"},
    {Field::riff_size, "RiffHeader.size=%d\t｜%s\n"},
    {Field::riff_type, "RiffHeader.type=[%c%c%c%c]\t｜%s\n"},
    {Field::format_id, "FormatChunk.id=[%c%c%c%c]\t｜%s\n"},
    {Field::format_size, "FormatChunk.size=%d\t｜%s\n"},
    {Field::format_format, "FormatChunk.format=%hd\t| %s\n"},
    {Field::format_channels, "FormatChunk.channels=%hd\t｜%s\n"},
    {Field::format_samplerate, "FormatChunk.samplerate=%d\t｜%s\n"},
    {Field::format_bytepersec, "FormatChunk.bytepersec=%d\t｜%s\n"},
    {Field::format_blockalign, "FormatChunk.blockalign=%hd\t｜%s\n"},
    {Field::format_bitswidth, "FormatChunk.bitswidth=%hd\t｜%s\n"},
    {Field::data_data, "DataChunk.data=[%c%c%c%c]\t｜%s\n"},
    {Field::data_size, "DataChunk.size=%d\t｜%s\n"},
}};
static_assert(wavcsv::one_row_per_field(header_displays));

}  // namespace dremlo
