// giflib's decoder over bytes in memory, as the reference the tests compare with.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vexil::testing {

struct ReferenceImage {
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<uint8_t> pixels;    // width * height, rows in display order
  std::vector<uint8_t> palette6;  // 768 bytes: the global table shifted to 6 bits, the rest 0
};

// giflib's input function over bytes in memory (UserData: a GiflibMemory).
struct GiflibMemory {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

inline int giflib_read_memory(GifFileType* gif, GifByteType* buf, int n) {
  auto* src = static_cast<GiflibMemory*>(gif->UserData);
  size_t k = static_cast<size_t>(n);
  if (k > src->size - src->pos) k = src->size - src->pos;
  std::memcpy(buf, src->data + src->pos, k);
  src->pos += k;
  return static_cast<int>(k);
}

// DGifSlurp of the file's bytes; false when giflib refuses the file.
bool giflib_decode(const std::vector<uint8_t>& file, ReferenceImage* out);

}  // namespace vexil::testing
