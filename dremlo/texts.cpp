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

// How each run ends: its texts (the name they show), its close order and when it pauses; its exit code comes
// from the list (endings.h). First the endings of dremlo's own checks (dremlo.cpp).
constexpr wavcsv::EndingRow<End> own_endings[] = {
    {End::early_end, {"1予定外にファイルの終点に達しました。Enterキーを押すと終了します"}},
    {End::wav_input,
     {"%sはcsvファイルではなくwavファイルです\n", wavcsv::texts::press_line_end_key},
     Ending::ShownName::input},
};
static_assert(wavcsv::one_row_per_own_end(own_endings));

// Every ending: those both programs have, with dremlo's own texts where they differ, then dremlo's own.
constexpr std::array<Ending, wavcsv::end_count<End>()> endings = wavcsv::endings_of(
    wavcsv::shared_endings_of<End>(
        front_end_words,
        {
            .input_name_too_long = "入力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n",
            .output_name_too_long = "出力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n",
            .done_order = Ending::Order::pause_then_close,
            .done_pause = Ending::Pause::always,
        }),
    own_endings);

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
