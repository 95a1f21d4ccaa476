// Reading a whole data file into memory, for the readers that parse from bytes.
#include "assets/data_file.h"

#include <cstdio>

#include "common/files.h"

namespace vexil {

namespace {
// The show's largest file is well under a megabyte. A larger one is read only
// this far, so a huge (or sparse) file cannot exhaust memory; the readers see
// its end there.
constexpr long MAX_DATA_FILE_BYTES = 64L << 20;
}  // namespace

bool read_data_file(const char* dos_name, long offset, std::vector<uint8_t>* out) {
  FILE* f = open_data_file(dos_name, "rb");
  if (f == nullptr) return false;
  out->clear();
  if (offset >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
    long end = std::ftell(f);
    if (end > offset && std::fseek(f, offset, SEEK_SET) == 0) {
      long bytes = end - offset < MAX_DATA_FILE_BYTES ? end - offset : MAX_DATA_FILE_BYTES;
      out->resize(static_cast<size_t>(bytes));
      out->resize(std::fread(out->data(), 1, out->size(), f));
    }
  }
  std::fclose(f);
  return true;
}

}  // namespace vexil
