// The file source's switch to reading bytes as they are.
#include "streams/byte_source.h"

#include "platform/platform.h"

namespace wavcsv {

void FileSource::read_rest_as_bytes(std::size_t consumed) {
  platform::read_rest_as_bytes(file_, static_cast<long>(consumed));
}

}  // namespace wavcsv
