// Everything vastik says, its settings and how each of its runs ends.
// Every byte of these texts is required exactly as it stands, quirks included: the
// numbered early-end messages "(1)" "(2)" "(5)" "(6)" (there is no 3 or 4), the texts that end without a line
// end, the tabs, the mix of "Enterキー" and "エンターキー" and of full-width and half-width characters, and the
// widths of the hexadecimal displays ("%04X" for most 32-bit values). Do not fix them.
#include "texts.h"

#include "console/shift_jis_check.h"
#include "run/front_end_texts.h"

namespace vastik {
namespace t = wavcsv::texts;
using wavcsv::Ending;
using wavcsv::HeaderField;

namespace {

constexpr std::string_view usage_line = "使用法：vastik <wavファイル名> <作成するcsvファイル名>\n";
constexpr std::string_view early_end_low_text = "予定外にファイルの終点に達しました(1)。Enterキーを押すと終了します";
constexpr std::string_view early_end_high_text = "予定外にファイルの終点に達しました(2)。Enterキーを押すと終了します";
constexpr std::string_view early_end_tail_low_text =
    "予定外にファイルの終点に達しました(5)。Enterキーを押すと終了します";
constexpr std::string_view early_end_tail_high_text =
    "予定外にファイルの終点に達しました(6)。Enterキーを押すと終了します";
constexpr std::string_view not_wav_text = "wavファイルではありません。エンターキーを押すと終了します。";
constexpr std::string_view not_16_bit_text =
    "このソフトでは1サンプルを2バイトで表現したファイルのみを処理します。エンターキーを押すと終了します。";

constexpr auto no_name = Ending::Name::none;
constexpr auto pause_then_close = Ending::Order::pause_then_close;
constexpr auto close_then_pause = Ending::Order::close_then_pause;

}  // namespace

// The settings, and how each run ends: its exit code, its texts (the name they show), its close order and when it
// pauses.
constexpr wavcsv::Program program = {
    .input_mode = "rb",
    .output_mode = "w",
    .input_prompt = "csvに変更するwavファイル名を入力して下さい\t",
    .output_prompt = "出力するcsvのファイル名を入力して下さい\t\t",
    .usage_line = usage_line,
    .version_name = "vastik",
    .endings =
        {
            .done = {0, {t::press_enter}, no_name, close_then_pause, Ending::Pause::interactive_only},
            .answered = {0, {}, no_name, close_then_pause, Ending::Pause::never},
            .answer_not_written = {20, {t::answer_not_written, t::press_line_end_key}, no_name, close_then_pause},
            .wrong_arguments = {10,
                                {t::two_arguments, usage_line, t::without_arguments, t::place_arguments,
                                 t::press_enter_line}},
            .input_name_too_long = {18,
                                    {"入力ファイル名の長さはパスを含めて255文字以下でなければなりません。",
                                     t::press_enter}},
            .output_name_too_long = {19,
                                     {"出力ファイル名の長さはパスを含めて255文字以下でなければなりません。",
                                      t::press_enter}},
            .input_open_failed = {11, {t::open_failed, t::press_line_end_key}, Ending::Name::input},
            .output_open_failed = {12, {t::open_failed, t::press_line_end_key}, Ending::Name::output},
            .same_file = {12, {t::same_as_input, t::press_line_end_key}, Ending::Name::output},
            .write_failed = {20, {t::write_failed, t::press_line_end_key}, Ending::Name::output, pause_then_close},
        },
    .check_input = nullptr,  // vastik checks the header as its conversion reads it
    .convert = convert,
};

// The endings of vastik's own checks (vastik.cpp), in the same form.
constexpr Endings endings = {
    .early_end_low = {13, {early_end_low_text}, no_name, pause_then_close},
    .early_end_high = {13, {early_end_high_text}, no_name, pause_then_close},
    .early_end_tail_low = {13, {early_end_tail_low_text}, no_name, pause_then_close},
    .early_end_tail_high = {13, {early_end_tail_high_text}, no_name, pause_then_close},
    .not_riff = {14, {not_wav_text}, no_name, close_then_pause},
    .not_wave = {15, {not_wav_text}, no_name, close_then_pause},
    .not_fmt = {16, {not_wav_text}, no_name, close_then_pause},
    .not_16_bit = {17, {not_16_bit_text}, no_name, close_then_pause},
};

namespace {
constexpr const char* skipped_format_bytes_text = "[fmt ]チャンクの後ろの%uバイトを読み飛ばしました\n";
constexpr const char* skipped_chunk_text = "[%c%c%c%c]チャンク(%uバイト)を読み飛ばしました\n";
static_assert(wavcsv::takes_conversions(skipped_format_bytes_text, "u"));
static_assert(wavcsv::takes_conversions(skipped_chunk_text, "ccccu"));
constexpr const char* counter_head_text = "       /%d\r";
static_assert(wavcsv::takes_conversions(counter_head_text, "d"));
}  // namespace

const char* const skipped_format_bytes = skipped_format_bytes_text;
const char* const skipped_chunk = skipped_chunk_text;
const char* const header_title = "ヘッダーの内容は以下のとおりです。\n";
const char* const counter_head = counter_head_text;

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
