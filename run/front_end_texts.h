// The texts that both programs' front ends share. Included only by the front end and by the endings both
// programs have (run/shared_endings.h, for the programs' text tables), all compiled to Shift_JIS. Every byte is
// required exactly as it stands, quirks included: the echoed names "indsn" and "otdsn", the eight spaces and the
// full-width comma "，", the two forms of the Enter prompt (with and without a line end) and the line-end-key
// text without a "。". Do not fix them.
#pragma once

#include <string_view>

namespace wavcsv::texts {

inline constexpr std::string_view interactive_banner =
    "対話モードで実行します。処理の最後にEnterキーを押して終了します。\n";
inline constexpr std::string_view input_echo = "indsn=[%s]\n";
inline constexpr std::string_view output_echo = "otdsn=[%s]\n";

inline constexpr std::string_view two_arguments = "このプログラムの引数は入力ファイルと出力ファイルの2つです。\n";
inline constexpr std::string_view without_arguments = "        引数を入れない場合は，対話形式になります。\n";
inline constexpr std::string_view place_arguments = "引数を正しく置いて実行してください。\n";
inline constexpr std::string_view press_enter_line = "Enterキーを押すと終了します。\n";
inline constexpr std::string_view press_enter = "Enterキーを押すと終了します。";
inline constexpr std::string_view press_line_end_key = "改行キーを押すと終了します\n";

inline constexpr std::string_view open_failed = "%sのオープンに失敗しました\n";
inline constexpr std::string_view same_as_input = "%sは入力ファイルと同じファイルです\n";
inline constexpr std::string_view write_failed = "%sへの書き込みに失敗しました\n";
// --help or --version whose answer could not be written (a full disk, a pipe that closed).
inline constexpr std::string_view answer_not_written = "標準出力への書き込みに失敗しました\n";

}  // namespace wavcsv::texts
