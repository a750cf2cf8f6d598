// Everything dremlo says, and how each of its runs ends.
// Every byte of these texts is required exactly as it stands, quirks included: the
// leading "1" of the early-end message, the ASCII "|" (and the space after it) in the FormatChunk.format line
// where every other line has a full-width "｜", and the texts that end without a line end. Do not fix them.
#include "dremlo/texts.h"

#include "run/shared_endings.h"
#include "run/shift_jis_check.h"

namespace dremlo {
using wavcsv::Ending;
using wavcsv::HeaderField;

constexpr wavcsv::FrontEndWords front_end_words = {
    .input_prompt = "wavに変更するcsvファイル名を入力して下さい\t",
    .output_prompt = "出力するwavのファイル名を入力して下さい\t\t",
    .usage_line = "使用法：dremlo <csvファイル名> <作成するwavファイル名>\n",
    .version_name = "dremlo",
};

// How each run ends: its exit code, its texts (the name they show), its close order and when it pauses. First
// the endings both programs have, with dremlo's own codes and texts where they differ.
constexpr wavcsv::SharedEndings shared_endings = wavcsv::shared_endings_of(
    front_end_words,
    {
        .input_name_too_long = {14, "入力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n"},
        .output_name_too_long = {15,
                                 "出力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n"},
        .done_order = Ending::Order::pause_then_close,
        .done_pause = Ending::Pause::always,
    });

// Then the endings of dremlo's own checks (dremlo.cpp).
constexpr Endings endings = {
    .early_end = {13, {"1予定外にファイルの終点に達しました。Enterキーを押すと終了します"}},
    .wav_input = {21,
                  {"%sはcsvファイルではなくwavファイルです\n", wavcsv::texts::press_line_end_key},
                  Ending::ShownName::input},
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
