// The text reader: the byte order mark, and the source the text is read from for each encoding.
#include "text/text_reader.h"

#include "platform/platform.h"

namespace wavcsv {

Encoding byte_order_mark(std::span<const std::uint8_t> bytes) {
  std::size_t n = bytes.size();
  if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return {Encoding::Form::utf16le, 2};
  if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return {Encoding::Form::utf16be, 2};
  if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return {Encoding::Form::utf8, 3};
  return {};
}

// The text comes from `decoder`, which reads `input`; the bytes `input` holds are decoded where they lie.
template <typename Decoder>
void TextReader::read_through(Decoder& decoder, BlockReader& input) {
  text_.attach(decoder);
  text_.take_held(input, [&decoder](std::uint8_t* held, std::size_t n, bool ended) {
    return decoder.decode_read_bytes(held, n, ended);
  });
}

void TextReader::start(BlockReader& input, Encoding encoding) {
  input.advance_to(input.pos() + encoding.mark_bytes);
  switch (encoding.form) {
    case Encoding::Form::none:
      text_.attach(input);
      text_.take_held(input, [](std::uint8_t*, std::size_t n, bool) { return n; });
      break;
    case Encoding::Form::utf8:
      if (!utf8_) utf8_ = std::make_unique<Utf8Decoder>();
      utf8_->start(input);
      read_through(*utf8_, input);
      break;
    case Encoding::Form::utf16le:
    case Encoding::Form::utf16be:
      // UTF-16 is read as its bytes stand: a stream that has read them as text reads them again.
      if (input.file() != nullptr && platform::read_rest_as_bytes(input.file(), static_cast<long>(encoding.mark_bytes)))
        input.drop_held();
      if (!utf16_) utf16_ = std::make_unique<Utf16Decoder>(form_);
      utf16_->start(input, encoding.form == Encoding::Form::utf16be);
      read_through(*utf16_, input);
      break;
  }
}

}  // namespace wavcsv
