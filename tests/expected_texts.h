// What the programs say, written out here in UTF-8 by hand; the tests compare their Shift_JIS form.
#pragma once

#include <string>

namespace expected {

// In an interactive run this comes first on standard error, directly followed by the program's two
// prompts.
inline const std::string banner = "対話モードで実行します。処理の最後にEnterキーを押して終了します。\n";
// Has no line end: when the close fails after the pause, the write failure's text follows on the
// same line.
inline const std::string press_enter = "Enterキーを押すと終了します。";
inline const std::string press_line_end_key = "改行キーを押すと終了します\n";
// `usage` must end its own line, since the text after it starts with an indent.
inline std::string wrong_arguments(const std::string& usage) {
  return "このプログラムの引数は入力ファイルと出力ファイルの2つです。\n" + usage +
         "        引数を入れない場合は，対話形式になります。\n引数を正しく置いて実行してください。\n"
         "Enterキーを押すと終了します。\n";
}
// `name` is the path exactly as the program was given it.
inline std::string open_failed(const std::string& name) {
  return name + "のオープンに失敗しました\n" + press_line_end_key;
}
inline std::string same_file(const std::string& name) {
  return name + "は入力ファイルと同じファイルです\n" + press_line_end_key;
}
inline std::string write_failed(const std::string& name) {
  return name + "への書き込みに失敗しました\n" + press_line_end_key;
}
inline std::string echo(const std::string& in, const std::string& out) {
  return "indsn=[" + in + "]\notdsn=[" + out + "]\n";
}

namespace vastik {
// Ends in a tab, not a line end, so the second prompt follows directly in captured output.
inline const std::string prompt_in = "csvに変更するwavファイル名を入力して下さい\t";
inline const std::string prompt_out = "出力するcsvのファイル名を入力して下さい\t\t";
inline const std::string usage = "使用法：vastik <wavファイル名> <作成するcsvファイル名>\n";
inline const std::string in_too_long = "入力ファイル名の長さはパスを含めて255文字以下でなければなりません。";
inline const std::string out_too_long = "出力ファイル名の長さはパスを含めて255文字以下でなければなりません。";
inline const std::string not_wav = "wavファイルではありません。エンターキーを押すと終了します。";
inline const std::string not_16_bit =
    "このソフトでは1サンプルを2バイトで表現したファイルのみを処理します。エンターキーを押すと終了します。";
// `where` is 1 when the data stops after a whole sample and 2 when one byte of the next is
// present: three samples plus a byte give "(2)".
inline std::string early_end(int where) {
  return "予定外にファイルの終点に達しました(" + std::to_string(where) + ")。Enterキーを押すと終了します";
}
}  // namespace vastik

namespace dremlo {
inline const std::string prompt_in = "wavに変更するcsvファイル名を入力して下さい\t";
inline const std::string prompt_out = "出力するwavのファイル名を入力して下さい\t\t";
inline const std::string usage = "使用法：dremlo <csvファイル名> <作成するwavファイル名>\n";
// Unlike vastik's, these two length messages end with a newline.
inline const std::string in_too_long =
    "入力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n";
inline const std::string out_too_long =
    "出力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n";
// The leading 1 is fixed text, not a position filled in as in vastik's message.
inline const std::string early_end = "1予定外にファイルの終点に達しました。Enterキーを押すと終了します";
}  // namespace dremlo

}  // namespace expected
