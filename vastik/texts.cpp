// Everything vastik says, and how each of its runs ends.
// Every byte of these texts is required exactly as it stands, quirks included: the
// numbered early-end messages "(1)" "(2)" "(5)" "(6)" (there is no 3 or 4), the texts that end without a line
// end, the tabs, the mix of "Enterキー" and "エンターキー" and of full-width and half-width characters, and the
// widths of the hexadecimal displays ("%04X" for most 32-bit values). Do not fix them.
#include "vastik/texts.h"

#include "run/shared_endings.h"
#include "run/shift_jis_check.h"

namespace vastik {
using wavcsv::Ending;
using wavcsv::HeaderField;

namespace {

constexpr std::string_view early_end_low_text = "予定外にファイルの終点に達しました(1)。Enterキーを押すと終了します";
constexpr std::string_view early_end_high_text = "予定外にファイルの終点に達しました(2)。Enterキーを押すと終了します";
constexpr std::string_view early_end_tail_low_text =
    "予定外にファイルの終点に達しました(5)。Enterキーを押すと終了します";
constexpr std::string_view early_end_tail_high_text =
    "予定外にファイルの終点に達しました(6)。Enterキーを押すと終了します";
constexpr std::string_view not_wav_text = "wavファイルではありません。エンターキーを押すと終了します。";
constexpr std::string_view not_16_bit_text =
    "このソフトでは1サンプルを2バイトで表現したファイルのみを処理します。エンターキーを押すと終了します。";

constexpr auto no_name = Ending::ShownName::none;
constexpr auto pause_then_close = Ending::Order::pause_then_close;
constexpr auto close_then_pause = Ending::Order::close_then_pause;

}  // namespace

constexpr wavcsv::FrontEndWords front_end_words = {
    .input_prompt = "csvに変更するwavファイル名を入力して下さい\t",
    .output_prompt = "出力するcsvのファイル名を入力して下さい\t\t",
    .usage_line = "使用法：vastik <wavファイル名> <作成するcsvファイル名>\n",
    .version_name = "vastik",
};

// How each run ends: its texts (the name they show), its close order and when it pauses; its exit code comes
// from the list (endings.h). First the endings of vastik's own checks (vastik.cpp).
constexpr wavcsv::EndingRow<End> own_endings[] = {
    {End::early_end_low, {early_end_low_text}, no_name, pause_then_close},
    {End::early_end_high, {early_end_high_text}, no_name, pause_then_close},
    {End::early_end_tail_low, {early_end_tail_low_text}, no_name, pause_then_close},
    {End::early_end_tail_high, {early_end_tail_high_text}, no_name, pause_then_close},
    {End::not_riff, {not_wav_text}, no_name, close_then_pause},
    {End::not_wave, {not_wav_text}, no_name, close_then_pause},
    {End::not_fmt, {not_wav_text}, no_name, close_then_pause},
    {End::not_16_bit, {not_16_bit_text}, no_name, close_then_pause},
};
static_assert(wavcsv::one_row_per_own_end(own_endings));

// Every ending: those both programs have, with vastik's own texts where they differ, then vastik's own.
constexpr std::array<Ending, wavcsv::end_count<End>()> endings = wavcsv::endings_of(
    wavcsv::shared_endings_of<End>(
        front_end_words,
        {
            .input_name_too_long = "入力ファイル名の長さはパスを含めて255文字以下でなければなりません。",
            .output_name_too_long = "出力ファイル名の長さはパスを含めて255文字以下でなければなりません。",
            .done_order = close_then_pause,
            .done_pause = Ending::Pause::interactive_only,
        }),
    own_endings);

constexpr wavcsv::Pattern<unsigned> skipped_format_bytes = "[fmt ]チャンクの後ろの%uバイトを読み飛ばしました\n";
constexpr wavcsv::Pattern<char, char, char, char, unsigned> skipped_chunk =
    "[%c%c%c%c]チャンク(%uバイト)を読み飛ばしました\n";
const char* const header_title = "ヘッダーの内容は以下のとおりです。\n";
constexpr wavcsv::Pattern<int> counter_head = "       /%d\r";

namespace {
constexpr const char* fixed_code_line = "%d,←固定（“%c%c%c%c”のunsigned long int変数代入値）\n";
}  // namespace

// The display of each record ends in a blank line.
constexpr std::array<HeaderRow, wavcsv::field_count> header_rows = {{
    {HeaderField::riff_riff, "\tRiffHeader.riff=[%04X]\t[%c%c%c%c]\n", fixed_code_line},
    {HeaderField::riff_size, "\tRiffHeader.size=[%04X](%d)\t次から最後までのバイト数=dataサイズ+36\n",
     "%d,←dataサイズ+36[byte]\n"},
    {HeaderField::riff_type, "\tRiffHeader.type=[%04X]\t[%c%c%c%c]\n\n", fixed_code_line},
    {HeaderField::format_id, "\tFormatChunk.id=[%04X]\t[%c%c%c%c]\n", fixed_code_line},
    {HeaderField::format_size, "\tFormatChunk.size=[%08X](%d)byte\t次からこのチャンクのバイト数\n",
     "%d,←次からこのチャンクのバイト数[byte]\n"},
    {HeaderField::format_format, "\tFormatChunk.format=[%02X](%d)\tリニアPCM:1\n",
     "%d,←1はリニアPCMであることを示す\n"},
    {HeaderField::format_channels, "\tFormatChunk.channels=[%02X](%d)\tチャンネル数　モノラル:1 ステレオ:2\n",
     "%d,←チャンネル数　モノラル:1 ステレオ:2\n"},
    {HeaderField::format_samplerate, "\tFormatChunk.samplerate=[%04X](%d)Hz\n", "%d,←サンプルレート[Hz]\n"},
    {HeaderField::format_bytepersec, "\tFormatChunk.bytepersec=[%04X](%d)byte/sec\n",
     "%d,←１秒間当たりのバイト数[byte/sec]\n"},
    {HeaderField::format_blockalign, "\tFormatChunk.blockalign=[%02X](%d)\tチャンネル数*bitswidth/8\n",
     "%d,←チャンネル数×１サンプル当たりのバイト数[byte]\n"},
    {HeaderField::format_bitswidth, "\tFormatChunk.bitswidth=[%02X](%d)bit\t1サンプル当たりのビット数\n\n",
     "%d,←1サンプル当たりのビット数[bit]\n"},
    {HeaderField::data_data, "\tDataChunk.data=[%04X]\t[%c%c%c%c]\n", fixed_code_line},
    {HeaderField::data_size, "\tDataChunk.size=[%04X](%d)byte\tdataサイズ\n\n", "%d,←dataサイズ[byte]\n"},
}};
static_assert(wavcsv::one_row_per_field(header_rows));

}  // namespace vastik
