#include "support.h"

#include <iconv.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

std::string recode(std::string_view text, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert to ") + to);
  std::string out(text.size() * 4 + 8, '\0');
  char* in_ptr = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  std::size_t r = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1))
    throw std::runtime_error("text has no " + std::string(to) + " form: " + std::string(text));
  out.resize(out.size() - out_left);
  return out;
}

std::string sjis(std::string_view utf8) { return recode(utf8, "UTF-8", "CP932"); }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wavcsv-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

void put_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put_code(std::string& out, const std::string& code) {
  std::string c = code;
  c.resize(4, ' ');
  out += c;
}

}  // namespace

std::string make_wav(const WavFields& f, std::string_view data) {
  std::uint64_t data_size = f.data_size < 0 ? data.size() : static_cast<std::uint64_t>(f.data_size);
  std::uint64_t blockalign = f.blockalign < 0 ? f.channels * 2u : static_cast<std::uint64_t>(f.blockalign);
  std::string out;
  put_code(out, f.riff);
  put_le(out, f.riff_size < 0 ? 36 + data_size : static_cast<std::uint64_t>(f.riff_size), 4);
  put_code(out, f.type);
  put_code(out, f.id);
  put_le(out, f.format_size, 4);
  put_le(out, f.format, 2);
  put_le(out, f.channels, 2);
  put_le(out, f.samplerate, 4);
  put_le(out, f.bytepersec < 0 ? f.samplerate * blockalign : static_cast<std::uint64_t>(f.bytepersec), 4);
  put_le(out, blockalign, 2);
  put_le(out, f.bitswidth, 2);
  put_code(out, f.data);
  put_le(out, data_size, 4);
  out += data;
  return out;
}

std::string sample_bytes(const std::vector<int>& samples) {
  std::string out;
  for (int s : samples) put_le(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

std::string text_form(std::string_view bytes) {
  const char* crlf = std::getenv("WAVCSV_TEXT_CRLF");
  if (crlf == nullptr || std::string_view(crlf) != "1") return std::string(bytes);
  std::string out;
  for (char c : bytes) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace testing_support
