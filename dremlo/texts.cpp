#include "texts.h"

#include "front_end_texts.h"
#include "shift_jis_check.h"

namespace dremlo {
namespace t = common::texts;
using common::Ending;

const common::FrontEndSettings front_end_settings = {
    "r",
    "wb",
    "wavに変更するcsvファイル名を入力して下さい\t",
    "出力するwavのファイル名を入力して下さい\t\t",
};

namespace {

// In the order of Outcome.
const std::array<Ending, outcome_count> endings = {{
    {0, {t::press_enter}},
    {10,
     {t::two_arguments, "使用法：dremlo <csvファイル名> <作成するwavファイル名>\n", t::without_arguments,
      t::place_arguments, t::press_enter_line}},
    {11, {t::open_failed, t::press_line_end_key}, Ending::Name::input},
    {12, {t::open_failed, t::press_line_end_key}, Ending::Name::output},
    {12, {t::same_as_input, t::press_line_end_key}, Ending::Name::output},
    {13, {"1予定外にファイルの終点に達しました。Enterキーを押すと終了します"}},
    {14, {"入力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n", t::press_enter}},
    {15, {"出力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n", t::press_enter}},
    {20, {t::write_failed, t::press_line_end_key}, Ending::Name::output},
}};

}  // namespace

const common::Ending& ending(Outcome outcome) { return endings[static_cast<std::size_t>(outcome)]; }

const std::array<const char*, common::field_count> header_displays = {
    "RiffHeader.riff=[%c%c%c%c]\t｜%s\n",
    "RiffHeader.size=%d\t｜%s\n",
    "RiffHeader.type=[%c%c%c%c]\t｜%s\n",
    "FormatChunk.id=[%c%c%c%c]\t｜%s\n",
    "FormatChunk.size=%d\t｜%s\n",
    "FormatChunk.format=%hd\t| %s\n",
    "FormatChunk.channels=%hd\t｜%s\n",
    "FormatChunk.samplerate=%d\t｜%s\n",
    "FormatChunk.bytepersec=%d\t｜%s\n",
    "FormatChunk.blockalign=%hd\t｜%s\n",
    "FormatChunk.bitswidth=%hd\t｜%s\n",
    "DataChunk.data=[%c%c%c%c]\t｜%s\n",
    "DataChunk.size=%d\t｜%s\n",
};

}  // namespace dremlo
