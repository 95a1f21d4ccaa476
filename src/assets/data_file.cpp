// Reading a whole data file into memory, for the readers that parse from bytes.
#include "assets/data_file.h"

#include <cstdio>

#include "common/files.h"

namespace vexil {

bool read_data_file(const char* dos_name, long offset, std::vector<uint8_t>* out) {
  FILE* f = open_data_file(dos_name, "rb");
  if (f == nullptr) return false;
  out->clear();
  if (offset >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
    long end = std::ftell(f);
    if (end > offset && std::fseek(f, offset, SEEK_SET) == 0) {
      out->resize(static_cast<size_t>(end - offset));
      out->resize(std::fread(out->data(), 1, out->size(), f));
    }
  }
  std::fclose(f);
  return true;
}

}  // namespace vexil
