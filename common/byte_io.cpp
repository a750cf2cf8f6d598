/*
 * Moves file bytes through one block per direction. For reading, fill keeps the unread bytes at
 * the front and tops them up through read_more, which takes them from the plain stream or from the
 * decoder that take_byte_order_mark or decode_utf8 has set up. For writing, a failure sticks in
 * failed_ and is reported by flush and close.
 */
#include "byte_io.h"

#include <cstring>

#include "encoding_platform.h"
#include "text_decoding.h"
#include "utf8_decoder.h"

namespace wavcsv {

BlockReader::BlockReader() : buffer_(block_size), pos_(buffer_.get()), end_(buffer_.get()) {}

BlockReader::~BlockReader() { close(); }

void BlockReader::close() {
  // Setting exhausted_ as well keeps a later fill from reaching a decoder that was given the
  // closed stream.
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  exhausted_ = true;
}

ByteOrderMark BlockReader::take_byte_order_mark() {
  std::uint8_t* base = buffer_.get();
  if (file_ == nullptr || pos_ != base || end_ != base) return ByteOrderMark::none;
  // Two bytes, and a third only after EF BB: a mark is never read past, and a UTF-16 mark holds no byte that a
  // text-mode stream changes.
  std::size_t got = std::fread(base, 1, 2, file_);
  ByteOrderMark mark = ByteOrderMark::none;
  if (got == 2 && base[0] == 0xFF && base[1] == 0xFE) mark = ByteOrderMark::utf16le;
  if (got == 2 && base[0] == 0xFE && base[1] == 0xFF) mark = ByteOrderMark::utf16be;
  if (got == 2 && base[0] == 0xEF && base[1] == 0xBB) {
    got += std::fread(base + 2, 1, 1, file_);
    if (got == 3 && base[2] == 0xBF) mark = ByteOrderMark::utf8;
  }
  if (mark == ByteOrderMark::utf16le || mark == ByteOrderMark::utf16be) {
    platform::read_rest_as_bytes(file_, 2);
    decoder_ = std::make_unique<Utf16Decoder>(file_, mark == ByteOrderMark::utf16be);
  }
  if (mark == ByteOrderMark::utf8) utf8_decoder_ = std::make_unique<Utf8Decoder>(file_);
  // Without a mark the bytes are data and stay buffered: after EF BB 41 all three remain. With a
  // mark the buffer counts as empty, which drops it.
  end_ = base + (mark == ByteOrderMark::none ? got : 0);
  return mark;
}

std::size_t BlockReader::read_more(std::uint8_t* out, std::size_t n) {
  if (utf8_decoder_) return utf8_decoder_->read(out, n);
  return decoder_ ? decoder_->read(out, n) : std::fread(out, 1, n, file_);
}

std::size_t BlockReader::fill(std::size_t wanted) {
  std::size_t have = available();
  if (wanted > block_size) wanted = block_size;
  if (have >= wanted || exhausted_ || file_ == nullptr) return have;
  std::uint8_t* base = buffer_.get();
  // Unread bytes move to the front, so a pointer taken from pos_ before the call may be stale
  // afterwards.
  if (pos_ != base) {
    std::memmove(base, pos_, have);
    pos_ = base;
    end_ = base + have;
  }
  while (have < wanted && !exhausted_) {
    std::size_t got = read_more(base + have, block_size - have);
    have += got;
    if (got == 0) exhausted_ = true;
  }
  end_ = base + have;
  return have;
}

void BlockReader::decode_utf8() {
  if (file_ == nullptr || decoder_ || utf8_decoder_) return;
  utf8_decoder_ = std::make_unique<Utf8Decoder>(file_);
  std::uint8_t* text = buffer_.get() + (pos_ - buffer_.get());
  // Bytes buffered before the decoder existed are converted in place, and end_ follows their new
  // length.
  end_ = pos_ + utf8_decoder_->decode_read_bytes(text, available(), exhausted_);
}

BlockWriter::BlockWriter()
    : buffer_(block_size),
      next_(reinterpret_cast<char*>(buffer_.get())),
      limit_(reinterpret_cast<char*>(buffer_.get()) + block_size) {}

void BlockWriter::flush_buffer() {
  char* start = reinterpret_cast<char*>(buffer_.get());
  std::size_t n = static_cast<std::size_t>(next_ - start);
  if (n > 0 && file_ != nullptr && !failed_ && std::fwrite(start, 1, n, file_) != n) failed_ = true;
  // The buffer is emptied even after a failure, so callers still find room.
  next_ = start;
}

bool BlockWriter::flush() {
  flush_buffer();
  if (file_ != nullptr && !failed_ && std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

bool BlockWriter::close() {
  if (file_ == nullptr) return !failed_;
  flush();
  // The stream is closed even when an earlier write failed, and a repeated call returns the same
  // result.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace wavcsv
