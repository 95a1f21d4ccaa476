// giflib's decoder over bytes in memory, as the reference the tests compare with.
#pragma once

#include <cstdint>
#include <vector>

namespace vexil::testing {

struct ReferenceImage {
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<uint8_t> pixels;    // width * height, rows in display order
  std::vector<uint8_t> palette6;  // 768 bytes: the global table shifted to 6 bits, the rest 0
};

// DGifSlurp of the file's bytes; false when giflib refuses the file.
bool giflib_decode(const std::vector<uint8_t>& file, ReferenceImage* out);

}  // namespace vexil::testing
