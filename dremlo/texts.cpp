// Everything dremlo says, its settings and how each of its runs ends.
// Every byte of these texts is required exactly as it stands, quirks included: the
// leading "1" of the early-end message, the ASCII "|" (and the space after it) in the FormatChunk.format line
// where every other line has a full-width "｜", and the texts that end without a line end. Do not fix them.
#include "texts.h"

#include "console/shift_jis_check.h"
#include "run/front_end_texts.h"

namespace dremlo {
namespace t = wavcsv::texts;
using wavcsv::Ending;
using wavcsv::HeaderField;

namespace {
constexpr std::string_view usage_line = "使用法：dremlo <csvファイル名> <作成するwavファイル名>\n";
}  // namespace

// The settings, and how each run ends: its exit code, its texts (the name they show), its close order and when it
// pauses.
constexpr wavcsv::Program program = {
    .input_mode = "r",
    .output_mode = "wb",
    .input_prompt = "wavに変更するcsvファイル名を入力して下さい\t",
    .output_prompt = "出力するwavのファイル名を入力して下さい\t\t",
    .usage_line = usage_line,
    .version_name = "dremlo",
    .endings =
        {
            .done = {0, {t::press_enter}},
            .answered = {0, {}, Ending::Name::none, Ending::Order::close_then_pause, Ending::Pause::never},
            .answer_not_written = {20,
                                   {t::answer_not_written, t::press_line_end_key},
                                   Ending::Name::none,
                                   Ending::Order::close_then_pause},
            .wrong_arguments = {10,
                                {t::two_arguments, usage_line, t::without_arguments, t::place_arguments,
                                 t::press_enter_line}},
            .input_name_too_long = {14,
                                    {"入力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n",
                                     t::press_enter}},
            .output_name_too_long =
                {15,
                 {"出力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n", t::press_enter}},
            .input_open_failed = {11, {t::open_failed, t::press_line_end_key}, Ending::Name::input},
            .output_open_failed = {12, {t::open_failed, t::press_line_end_key}, Ending::Name::output},
            .same_file = {12, {t::same_as_input, t::press_line_end_key}, Ending::Name::output},
            .write_failed = {20, {t::write_failed, t::press_line_end_key}, Ending::Name::output},
        },
    .check_input = check_input,
    .convert = convert,
};

// The endings of dremlo's own checks (dremlo.cpp), in the same form.
constexpr Endings endings = {
    .early_end = {13, {"1予定外にファイルの終点に達しました。Enterキーを押すと終了します"}},
    .wav_input = {21, {"%sはcsvファイルではなくwavファイルです\n", t::press_line_end_key}, Ending::Name::input},
};

constexpr std::array<HeaderDisplay, wavcsv::field_count> header_displays = {{
    {HeaderField::riff_riff, "RiffHeader.riff=[%c%c%c%c]\t｜%s\n"},
    {HeaderField::riff_size, "RiffHeader.size=%d\t｜%s\n"},
    {HeaderField::riff_type, "RiffHeader.type=[%c%c%c%c]\t｜%s\n"},
    {HeaderField::format_id, "FormatChunk.id=[%c%c%c%c]\t｜%s\n"},
    {HeaderField::format_size, "FormatChunk.size=%d\t｜%s\n"},
    {HeaderField::format_format, "FormatChunk.format=%hd\t| %s\n"},
    {HeaderField::format_channels, "FormatChunk.channels=%hd\t｜%s\n"},
    {HeaderField::format_samplerate, "FormatChunk.samplerate=%d\t｜%s\n"},
    {HeaderField::format_bytepersec, "FormatChunk.bytepersec=%d\t｜%s\n"},
    {HeaderField::format_blockalign, "FormatChunk.blockalign=%hd\t｜%s\n"},
    {HeaderField::format_bitswidth, "FormatChunk.bitswidth=%hd\t｜%s\n"},
    {HeaderField::data_data, "DataChunk.data=[%c%c%c%c]\t｜%s\n"},
    {HeaderField::data_size, "DataChunk.size=%d\t｜%s\n"},
}};
static_assert(wavcsv::one_row_per_field(header_displays));

}  // namespace dremlo
