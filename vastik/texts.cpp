#include "texts.h"

#include "front_end_texts.h"
#include "shift_jis_check.h"

namespace vastik {
namespace t = common::texts;
using common::Ending;
using common::Field;

const common::FrontEndSettings front_end_settings = {
    "rb",
    "w",
    "csvに変更するwavファイル名を入力して下さい\t",
    "出力するcsvのファイル名を入力して下さい\t\t",
};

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

constexpr auto pause_then_close = Ending::Order::pause_then_close;
constexpr auto close_then_pause = Ending::Order::close_then_pause;

// In the order of Outcome.
const std::array<Ending, outcome_count> endings = {{
    {0, {t::press_enter}, Ending::Name::none, close_then_pause, Ending::Pause::interactive_only},
    {10,
     {t::two_arguments, "使用法：vastik <wavファイル名> <作成するcsvファイル名>\n", t::without_arguments,
      t::place_arguments, t::press_enter_line}},
    {11, {t::open_failed, t::press_line_end_key}, Ending::Name::input},
    {12, {t::open_failed, t::press_line_end_key}, Ending::Name::output},
    {12, {t::same_as_input, t::press_line_end_key}, Ending::Name::output},
    {13, {early_end_low_text}, Ending::Name::none, pause_then_close},
    {13, {early_end_high_text}, Ending::Name::none, pause_then_close},
    {13, {early_end_tail_low_text}, Ending::Name::none, pause_then_close},
    {13, {early_end_tail_high_text}, Ending::Name::none, pause_then_close},
    {14, {not_wav_text}, Ending::Name::none, close_then_pause},
    {15, {not_wav_text}, Ending::Name::none, close_then_pause},
    {16, {not_wav_text}, Ending::Name::none, close_then_pause},
    {17, {not_16_bit_text}, Ending::Name::none, close_then_pause},
    {18, {"入力ファイル名の長さはパスを含めて255文字以下でなければなりません。", t::press_enter}},
    {19, {"出力ファイル名の長さはパスを含めて255文字以下でなければなりません。", t::press_enter}},
    {20, {t::write_failed, t::press_line_end_key}, Ending::Name::output, pause_then_close},
}};

}  // namespace

const common::Ending& ending(Outcome outcome) { return endings[static_cast<std::size_t>(outcome)]; }

const char* const header_title = "ヘッダーの内容は以下のとおりです。\n";
const char* const code_display = "\t[%c%c%c%c]\n";
const char* const counter_head = "       /%d\r";

namespace {
constexpr const char* fixed_code_line = "%d,←固定（“%c%c%c%c”のunsigned long int変数代入値）\n";
}  // namespace

const std::array<HeaderRow, 16> header_rows = {{
    {false, Field::riff_riff, "\tRiffHeader.riff=[%04X]", fixed_code_line},
    {false, Field::riff_size, "\tRiffHeader.size=[%04X](%d)\t次から最後までのバイト数=dataサイズ+36\n",
     "%d,←dataサイズ+36[byte]\n"},
    {false, Field::riff_type, "\tRiffHeader.type=[%04X]", fixed_code_line},
    {true, Field::riff_type, "\n", nullptr},
    {false, Field::format_id, "\tFormatChunk.id=[%04X]", fixed_code_line},
    {false, Field::format_size, "\tFormatChunk.size=[%08X](%d)byte\t次からこのチャンクのバイト数\n",
     "%d,←次からこのチャンクのバイト数[byte]\n"},
    {false, Field::format_format, "\tFormatChunk.format=[%02X](%d)\tリニアPCM:1\n",
     "%d,←1はリニアPCMであることを示す\n"},
    {false, Field::format_channels, "\tFormatChunk.channels=[%02X](%d)\tチャンネル数　モノラル:1 ステレオ:2\n",
     "%d,←チャンネル数　モノラル:1 ステレオ:2\n"},
    {false, Field::format_samplerate, "\tFormatChunk.samplerate=[%04X](%d)Hz\n", "%d,←サンプルレート[Hz]\n"},
    {false, Field::format_bytepersec, "\tFormatChunk.bytepersec=[%04X](%d)byte/sec\n",
     "%d,←１秒間当たりのバイト数[byte/sec]\n"},
    {false, Field::format_blockalign, "\tFormatChunk.blockalign=[%02X](%d)\tチャンネル数*bitswidth/8\n",
     "%d,←チャンネル数×１サンプル当たりのバイト数[byte]\n"},
    {false, Field::format_bitswidth, "\tFormatChunk.bitswidth=[%02X](%d)bit\t1サンプル当たりのビット数\n",
     "%d,←1サンプル当たりのビット数[bit]\n"},
    {true, Field::format_bitswidth, "\n", nullptr},
    {false, Field::data_data, "\tDataChunk.data=[%04X]", fixed_code_line},
    {false, Field::data_size, "\tDataChunk.size=[%04X](%d)byte\tdataサイズ\n", "%d,←dataサイズ[byte]\n"},
    {true, Field::data_size, "\n", nullptr},
}};

}  // namespace vastik
