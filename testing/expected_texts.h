// What the programs say and write (messages, prompts, the header displays, the comments of the CSV header),
// written out here in UTF-8 by hand; the tests compare their Shift_JIS form.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace expected {

// The 13 fields of the header in the order of the file, as indexes into the tables of fields (field_names, the
// fields of a display), and the names the displays give them.
enum FieldIndex : std::size_t {
  riff,
  riff_size,
  type,
  fmt_id,
  format_size,
  format,
  channels,
  samplerate,
  bytepersec,
  blockalign,
  bitswidth,
  data,
  data_size
};
inline const std::string field_names[13] = {
    "RiffHeader.riff",        "RiffHeader.size",        "RiffHeader.type",       "FormatChunk.id",
    "FormatChunk.size",       "FormatChunk.format",     "FormatChunk.channels",  "FormatChunk.samplerate",
    "FormatChunk.bytepersec", "FormatChunk.blockalign", "FormatChunk.bitswidth", "DataChunk.data",
    "DataChunk.size"};
inline bool is_code(FieldIndex f) {
  return f == FieldIndex::riff || f == FieldIndex::type || f == FieldIndex::fmt_id || f == FieldIndex::data;
}

inline const std::string banner = "対話モードで実行します。処理の最後にEnterキーを押して終了します。\n";
inline const std::string press_enter = "Enterキーを押すと終了します。";
inline const std::string press_line_end_key = "改行キーを押すと終了します\n";
inline std::string wrong_arguments(const std::string& usage) {
  return "このプログラムの引数は入力ファイルと出力ファイルの2つです。\n" + usage +
         "        引数を入れない場合は，対話形式になります。\n引数を正しく置いて実行してください。\n"
         "Enterキーを押すと終了します。\n";
}
// The answer to --help: the usage message's first three lines.
inline std::string help(const std::string& usage) {
  return "このプログラムの引数は入力ファイルと出力ファイルの2つです。\n" + usage +
         "        引数を入れない場合は，対話形式になります。\n";
}
inline std::string open_failed(const std::string& name) {
  return name + "のオープンに失敗しました\n" + press_line_end_key;
}
inline std::string same_file(const std::string& name) {
  return name + "は入力ファイルと同じファイルです\n" + press_line_end_key;
}
inline std::string write_failed(const std::string& name) {
  return name + "への書き込みに失敗しました\n" + press_line_end_key;
}
// The answer to --help or --version could not be written to standard output.
inline const std::string answer_not_written = std::string("標準出力への書き込みに失敗しました\n") + press_line_end_key;
// The name echo, the first text of the displays: on standard output, or on standard error (before the
// displays, the counter and the messages) when standard output carries the data, as the output `-` or a name of
// the file or pipe it is on.
inline std::string echo(const std::string& in, const std::string& out) {
  return "indsn=[" + in + "]\notdsn=[" + out + "]\n";
}

namespace vastik {
inline const std::string prompt_in = "csvに変更するwavファイル名を入力して下さい\t";
inline const std::string prompt_out = "出力するcsvのファイル名を入力して下さい\t\t";
inline const std::string usage = "使用法：vastik <wavファイル名> <作成するcsvファイル名>\n";
inline const std::string in_too_long = "入力ファイル名の長さはパスを含めて255文字以下でなければなりません。";
inline const std::string out_too_long = "出力ファイル名の長さはパスを含めて255文字以下でなければなりません。";
inline const std::string not_wav = "wavファイルではありません。エンターキーを押すと終了します。";
inline const std::string not_16_bit =
    "このソフトでは1サンプルを2バイトで表現したファイルのみを処理します。エンターキーを押すと終了します。";
inline std::string early_end(int where) {
  return "予定外にファイルの終点に達しました(" + std::to_string(where) + ")。Enterキーを押すと終了します";
}

// Before the header display of a file whose data chunk lies behind other pieces, one line for each piece:
// the format chunk's bytes past 16, and a chunk by its id and its size field.
inline std::string skipped_format_bytes(unsigned bytes) {
  return "[fmt ]チャンクの後ろの" + std::to_string(bytes) + "バイトを読み飛ばしました\n";
}
inline std::string skipped_chunk(const std::string& id, unsigned size) {
  return "[" + id + "]チャンク(" + std::to_string(size) + "バイト)を読み飛ばしました\n";
}

// A field of the header display: its value in hex, then a code's four characters or the value in decimal.
struct Shown {
  std::string hex;
  std::string plain;
};
// The header display, the fields in the order of the file.
inline std::string header_display(const std::array<Shown, 13>& fields) {
  auto code = [&](FieldIndex f) {
    const Shown& s = fields[f];
    return "\t" + field_names[f] + "=[" + s.hex + "]\t[" + s.plain + "]\n";
  };
  auto number = [&](FieldIndex f, const std::string& after) {
    const Shown& s = fields[f];
    return "\t" + field_names[f] + "=[" + s.hex + "](" + s.plain + ")" + after + "\n";
  };
  return "ヘッダーの内容は以下のとおりです。\n" + code(riff) +
         number(riff_size, "\t次から最後までのバイト数=dataサイズ+36") + code(type) + "\n" + code(fmt_id) +
         number(format_size, "byte\t次からこのチャンクのバイト数") + number(format, "\tリニアPCM:1") +
         number(channels, "\tチャンネル数　モノラル:1 ステレオ:2") + number(samplerate, "Hz") +
         number(bytepersec, "byte/sec") + number(blockalign, "\tチャンネル数*bitswidth/8") +
         number(bitswidth, "bit\t1サンプル当たりのビット数") + "\n" + code(data) +
         number(data_size, "byte\tdataサイズ") + "\n";
}

// The comment of a CSV header line; a code's comment shows the four characters `code` (the other fields'
// comments do not take it).
inline std::string csv_comment(FieldIndex f, const std::string& code = "") {
  if (is_code(f)) return "←固定（“" + code + "”のunsigned long int変数代入値）";
  switch (f) {
    case riff_size: return "←dataサイズ+36[byte]";
    case format_size: return "←次からこのチャンクのバイト数[byte]";
    case format: return "←1はリニアPCMであることを示す";
    case channels: return "←チャンネル数　モノラル:1 ステレオ:2";
    case samplerate: return "←サンプルレート[Hz]";
    case bytepersec: return "←１秒間当たりのバイト数[byte/sec]";
    case blockalign: return "←チャンネル数×１サンプル当たりのバイト数[byte]";
    case bitswidth: return "←1サンプル当たりのビット数[bit]";
    default: return "←dataサイズ[byte]";
  }
}
// A CSV header line: the number as written, a comma, the field's comment, the line end.
inline std::string csv_line(FieldIndex f, const std::string& number, const std::string& code = "") {
  return number + "," + csv_comment(f, code) + "\n";
}
// The 13 header lines of the CSV: the fields' numbers in the order of the file, and the characters the
// comments of the four codes show (in a canonical file RIFF, WAVE, "fmt " and data).
inline std::string csv_header(const std::array<std::string, 13>& numbers, const std::array<std::string, 4>& codes) {
  std::string lines;
  std::size_t next_code = 0;
  for (std::size_t i = 0; i < 13; ++i) {
    auto f = static_cast<FieldIndex>(i);
    lines += csv_line(f, numbers[i], is_code(f) ? codes[next_code++] : "");
  }
  return lines;
}
}  // namespace vastik

namespace dremlo {
inline const std::string prompt_in = "wavに変更するcsvファイル名を入力して下さい\t";
inline const std::string prompt_out = "出力するwavのファイル名を入力して下さい\t\t";
inline const std::string usage = "使用法：dremlo <csvファイル名> <作成するwavファイル名>\n";
inline const std::string in_too_long =
    "入力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n";
inline const std::string out_too_long =
    "出力ファイル名の長さが255文字を超えています。255文字以下でなければなりません。\n";
inline const std::string early_end = "1予定外にファイルの終点に達しました。Enterキーを押すと終了します";
// The input is a WAV file: the programs mixed up.
inline std::string wav_not_csv(const std::string& name) {
  return name + "はcsvファイルではなくwavファイルです\n" + press_line_end_key;
}

// A line of the header display: the field's name, its value (a code's characters in brackets), a tab, a bar
// and the comment read with the field. FormatChunk.format's bar is an ASCII one, followed by a blank.
inline std::string display_line(FieldIndex f, const std::string& value, const std::string& comment) {
  std::string shown = is_code(f) ? "[" + value + "]" : value;
  return field_names[f] + "=" + shown + (f == FieldIndex::format ? "\t| " : "\t｜") + comment + "\n";
}
// A field as the display shows it: its value and its comment.
struct Shown {
  std::string value;
  std::string comment;
};
// The header display of the fields read, from the first one on.
inline std::string header_display(const std::vector<Shown>& fields) {
  std::string lines;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    lines += display_line(static_cast<FieldIndex>(i), fields[i].value, fields[i].comment);
  }
  return lines;
}
}  // namespace dremlo

}  // namespace expected
