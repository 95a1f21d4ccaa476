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
  if (w < 1 || h < 1 || w > CAPTURE_MAX_WIDTH || h > CAPTURE_MAX_HEIGHT) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

namespace {

// One output column (or row) of a sharp scaling: the two page pixels it
// lies between and the second one's weight out of 256.
struct Tap {
  int first, second, weight;
};

// Output pixel i of `size` samples the page enlarged `factor` times (the
// least whole factor that reaches the size) at its centre, linearly
// between the two enlarged pixels around it; those are one page pixel
// except at the one output pixel where two meet. The weight is rounded to
// the nearest 1/256.
void sharp_taps(int page_size, int size, std::vector<Tap>* taps) {
  int factor = (size + page_size - 1) / page_size;
  int64_t big = static_cast<int64_t>(page_size) * factor;
  taps->resize(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) {
    // The centre in enlarged pixels, times 2 * size * 256, kept in integers.
    int64_t scaled = (2 * static_cast<int64_t>(i) + 1) * big * 256 - static_cast<int64_t>(size) * 256;
    int64_t denom = 2 * static_cast<int64_t>(size);
    int64_t pos256 = scaled / denom;  // centre - 0.5, in 1/256 of an enlarged pixel
    if (pos256 < 0) pos256 = 0;
    int64_t left = pos256 >> 8;
    int weight = static_cast<int>(pos256 & 255);
    int64_t right = left + 1 < big ? left + 1 : big - 1;
    Tap& t = (*taps)[static_cast<size_t>(i)];
    t.first = static_cast<int>(left / factor);
    t.second = static_cast<int>(right / factor);
    t.weight = t.first == t.second ? 0 : weight;
  }
}

void dac_colours(const uint8_t* dac, uint8_t rgb_of[256][3]) {
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) rgb_of[i][k] = dac_to_8bit(dac[i * 3 + k]);
  }
}

void page_to_rgb_sharp(const uint8_t* page, const uint8_t* dac, int width, int height, uint8_t* rgb) {
  static std::vector<Tap> cols, rows;
  static int cols_for = 0, rows_for = 0;
  if (cols_for != width) sharp_taps(320, width, &cols);
  if (rows_for != height) sharp_taps(200, height, &rows);
  cols_for = width;
  rows_for = height;
  uint8_t rgb_of[256][3];
  dac_colours(dac, rgb_of);
  // Each output row from the two page rows it lies between, blended by
  // column first, then by row; each blend rounds to nearest.
  std::vector<uint8_t> upper(static_cast<size_t>(width) * 3), lower(static_cast<size_t>(width) * 3);
  auto blend_row = [&](int sy, uint8_t* out) {
    const uint8_t* src = page + sy * 320;
    for (int x = 0; x < width; ++x) {
      const Tap& t = cols[static_cast<size_t>(x)];
      const uint8_t* a = rgb_of[src[t.first]];
      const uint8_t* b = rgb_of[src[t.second]];
      for (int k = 0; k < 3; ++k) out[x * 3 + k] = static_cast<uint8_t>((a[k] * (256 - t.weight) + b[k] * t.weight + 128) >> 8);
    }
  };
  size_t stride = static_cast<size_t>(width) * 3;
  int upper_row = -1, lower_row = -1;
  for (int y = 0; y < height; ++y) {
    const Tap& t = rows[static_cast<size_t>(y)];
    if (t.first != upper_row) {
      if (t.first == lower_row) {
        upper.swap(lower);
        lower_row = -1;
      } else {
        blend_row(t.first, upper.data());
      }
      upper_row = t.first;
    }
    uint8_t* row = rgb + static_cast<size_t>(y) * stride;
    if (t.weight == 0) {
      std::memcpy(row, upper.data(), stride);
      continue;
    }
    if (t.second != lower_row) {
      blend_row(t.second, lower.data());
      lower_row = t.second;
    }
    for (size_t i = 0; i < stride; ++i)
      row[i] = static_cast<uint8_t>((upper[i] * (256 - t.weight) + lower[i] * t.weight + 128) >> 8);
  }
}

}  // namespace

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
  dac_colours(dac, rgb_of);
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

void page_to_rgb_scaled(const uint8_t* page, const uint8_t* dac, int width, int height, int scale, uint8_t* rgb) {
  if (scale == SCALE_SHARP)
    page_to_rgb_sharp(page, dac, width, height, rgb);
  else
    page_to_rgb(page, dac, width, height, rgb);
}

}  // namespace vexil
