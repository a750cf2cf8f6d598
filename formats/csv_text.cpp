// The exchange file's text: the byte order mark, the UTF-8 test of the header lines, and the reader for each
// encoding.
#include "formats/csv_text.h"

#include <cstdint>
#include <span>

#include "formats/csv_characters.h"
#include "text/code_points.h"

namespace wavcsv {
namespace {

// How a file's text is encoded, and how many bytes its byte order mark takes at the start.
struct Encoding {
  // `none`: the bytes are Shift_JIS already and read as they stand.
  enum class Form : std::uint8_t { none, utf8, utf16le, utf16be };

  Form form = Form::none;
  std::size_t mark_bytes = 0;
};

// The encoding that a byte order mark at the start of `bytes` shows: FF FE UTF-16 low byte first, FE FF high
// byte first, EF BB BF UTF-8. Without a mark: none, and no mark bytes.
Encoding byte_order_mark(std::span<const std::uint8_t> bytes) {
  std::size_t n = bytes.size();
  if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return {Encoding::Form::utf16le, 2};
  if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return {Encoding::Form::utf16be, 2};
  if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return {Encoding::Form::utf8, 3};
  return {};
}

constexpr std::size_t header_lines = 13;

// Whether the `n` bytes at `p` begin with 13 header lines of well-formed UTF-8 that hold a character beyond
// ASCII. When the header lines go on after the `n` bytes, only `whole_input` (the input ends there) lets the
// bytes decide.
bool header_is_utf8(const std::uint8_t* p, std::size_t n, bool whole_input) {
  bool beyond_ascii = false;
  bool line_holds_text = false;
  std::size_t lines = 0;
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      if (p[i] == '\n') {
        if (line_holds_text && ++lines == header_lines) return beyond_ascii;
        line_holds_text = false;
      } else if (!is_space(p[i])) {
        line_holds_text = true;
      }
      ++i;
      continue;
    }
    std::uint32_t c = 0;
    std::size_t length = utf8_sequence(p + i, n - i, c);
    if (length == 0) return false;
    beyond_ascii = true;
    if (!is_dropped(c)) line_holds_text = true;
    i += length;
  }
  return whole_input && beyond_ascii;
}

// The encoding that the first block of `input` shows, read without handing out a byte of it, so that a pipe is
// read once, from its start. A first block shorter than a block is the whole input.
Encoding chosen_by_first_block(BlockReader& input) {
  const std::size_t available = input.fill(BlockReader::block_size);
  const std::span<const std::uint8_t> first_block(input.pos(), available);
  Encoding marked = byte_order_mark(first_block);
  if (marked.form != Encoding::Form::none) return marked;
  bool whole_input = first_block.size() < BlockReader::block_size;
  if (header_is_utf8(first_block.data(), first_block.size(), whole_input)) return {Encoding::Form::utf8, 0};
  return {};
}

bool is_utf16(Encoding encoding) {
  return encoding.form == Encoding::Form::utf16le || encoding.form == Encoding::Form::utf16be;
}

}  // namespace

BlockReader& CsvText::open(BlockReader& input, FileForm form) {
  Encoding encoding = chosen_by_first_block(input);
  BlockReader* bytes = &input;
  if (form == FileForm::text_mode && !is_utf16(encoding)) {
    if (!text_mode_) text_mode_ = std::make_unique<TextModeBytes>(form_);
    text_mode_->filter.start(input);
    text_mode_->reader.attach(text_mode_->filter);
    bytes = &text_mode_->reader;
    encoding = chosen_by_first_block(*bytes);
  }
  bytes->advance_to(bytes->pos() + encoding.mark_bytes);
  switch (encoding.form) {
    case Encoding::Form::none: return *bytes;
    case Encoding::Form::utf8:
      if (!utf8_) utf8_ = std::make_unique<Utf8Decoder>();
      utf8_->start(*bytes);
      text_.attach(*utf8_);
      return text_;
    case Encoding::Form::utf16le:
    case Encoding::Form::utf16be:
      if (!utf16_) utf16_ = std::make_unique<Utf16Decoder>(form_);
      utf16_->start(*bytes, encoding.form == Encoding::Form::utf16be);
      text_.attach(*utf16_);
      return text_;
  }
  return *bytes;
}

}  // namespace wavcsv
