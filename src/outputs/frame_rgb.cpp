// A recording's frame size and the page under the DAC as RGB rows, for the recorder, the screenshots and the page.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/dac.h"
#include "outputs/capture.h"

namespace vexil {

bool parse_capture_size(const char* text, int* width, int* height) {
  if (text == nullptr) return false;
  char* end = nullptr;
  long w = std::strtol(text, &end, 10);
  if (end == text || (*end != 'x' && *end != 'X')) return false;
  const char* second = end + 1;
  long h = std::strtol(second, &end, 10);
  if (end == second || *end != '\0') return false;
  if (w < 1 || h < 1 || w > 7680 || h > 4320) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

void page_to_rgb(const uint8_t* page, const uint8_t* dac, int width, int height, uint8_t* rgb) {
  // Nearest-neighbour maps from output pixels to the 320x200 page, kept for
  // the size last asked for.
  static std::vector<int> col_map, row_map;
  if (col_map.size() != static_cast<size_t>(width) || row_map.size() != static_cast<size_t>(height)) {
    col_map.resize(static_cast<size_t>(width));
    row_map.resize(static_cast<size_t>(height));
    for (int x = 0; x < width; ++x) col_map[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * 320 / width);
    for (int y = 0; y < height; ++y) row_map[static_cast<size_t>(y)] = static_cast<int>(static_cast<int64_t>(y) * 200 / height);
  }
  uint8_t rgb_of[256][3];
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) rgb_of[i][k] = dac_to_8bit(dac[i * 3 + k]);
  }
  size_t stride = static_cast<size_t>(width) * 3;
  int last_row = -1;
  for (int y = 0; y < height; ++y) {
    int sy = row_map[static_cast<size_t>(y)];
    uint8_t* row = rgb + static_cast<size_t>(y) * stride;
    if (sy == last_row) {
      std::memcpy(row, row - stride, stride);
      continue;
    }
    last_row = sy;
    const uint8_t* src = page + sy * 320;
    for (int x = 0; x < width; ++x) {
      const uint8_t* c = rgb_of[src[col_map[static_cast<size_t>(x)]]];
      row[x * 3] = c[0];
      row[x * 3 + 1] = c[1];
      row[x * 3 + 2] = c[2];
    }
  }
}

}  // namespace vexil
