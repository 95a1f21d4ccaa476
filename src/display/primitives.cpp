// Clipped pixel writes and the keyed sprite copy on 320x200 pages.
#include "display/primitives.h"

#include <algorithm>
#include <cstring>

#include "common/page.h"

namespace vexil {

bool clip_block(int32_t top, int32_t left, int32_t width, int32_t height, int32_t x_min,
                int32_t x_end, int32_t y_min, int32_t y_end, BlockSpan* span) {
  if (width <= 0 || height <= 0) return false;
  ClipBounds c = page_clip(x_min, x_end, y_min, y_end);
  // Whole groups of four: the last group of a row draws up to three extra columns.
  int64_t row_bytes = (static_cast<int64_t>(width) + 3) & ~static_cast<int64_t>(3);
  int64_t col0 = std::max<int64_t>(left, c.x_min);
  int64_t col1 = std::min<int64_t>(static_cast<int64_t>(left) + row_bytes, c.x_end);
  int64_t row0 = std::max<int64_t>(top, c.y_min);
  int64_t row1 = std::min<int64_t>(static_cast<int64_t>(top) + height, c.y_end);
  if (col0 >= col1 || row0 >= row1) return false;
  span->col0 = static_cast<int32_t>(col0);
  span->col1 = static_cast<int32_t>(col1);
  span->row0 = static_cast<int32_t>(row0);
  span->row1 = static_cast<int32_t>(row1);
  span->row_bytes = row_bytes;
  span->source_start = (row0 - top) * row_bytes + (col0 - left);
  return true;
}

void put_pixel_clipped(int32_t x, int32_t y, uint8_t colour, uint8_t* page, int32_t x_min,
                       int32_t x_end, int32_t y_min, int32_t y_end) {
  ClipBounds c = page_clip(x_min, x_end, y_min, y_end);
  if (x >= c.x_min && x < c.x_end && y >= c.y_min && y < c.y_end) page[y * SCREEN_W + x] = colour;
}

namespace {

// One row of blit_keyed: bytes above k replace the page's. The select is done
// on copies of 16 bytes at a time so the compiler makes each block one vector
// operation.
void keyed_row(uint8_t* dst, const uint8_t* src, int32_t count, uint8_t k) {
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    uint8_t s[16], d[16];
    std::memcpy(s, src + i, 16);
    std::memcpy(d, dst + i, 16);
    for (int j = 0; j < 16; ++j) d[j] = s[j] > k ? s[j] : d[j];
    std::memcpy(dst + i, d, 16);
  }
  for (; i < count; ++i)
    if (src[i] > k) dst[i] = src[i];
}

}  // namespace

void blit_keyed(uint8_t* page, int32_t top, int32_t left, const uint8_t* sprite, int32_t width,
                int32_t height, int32_t x_min, int32_t x_end, int32_t y_min, int32_t y_end,
                int32_t key) {
  // The sprite byte is compared as unsigned: with key 0 only 1..255 are drawn,
  // with a key of 255 or more nothing, with a negative key everything.
  if (key >= 255) return;
  BlockSpan s;
  if (!clip_block(top, left, width, height, x_min, x_end, y_min, y_end, &s)) return;
  const int32_t count = s.col1 - s.col0;
  const uint8_t* src_row = sprite + s.source_start;
  // A sprite read from its own page takes the byte-by-byte walk, whose
  // result the block copies would not give.
  const auto src_lo = reinterpret_cast<uintptr_t>(src_row);
  const auto src_hi = src_lo + static_cast<uintptr_t>((s.row1 - s.row0 - 1) * s.row_bytes + count);
  const auto page_lo = reinterpret_cast<uintptr_t>(page);
  const bool overlap = src_lo < page_lo + PAGE_BYTES && page_lo < src_hi;
  for (int32_t y = s.row0; y < s.row1; ++y, src_row += s.row_bytes) {
    uint8_t* dst = page + y * SCREEN_W + s.col0;
    if (overlap) {
      for (int32_t i = 0; i < count; ++i)
        if (src_row[i] > key) dst[i] = src_row[i];
    } else if (key < 0) {
      std::memcpy(dst, src_row, static_cast<size_t>(count));
    } else {
      keyed_row(dst, src_row, count, static_cast<uint8_t>(key));
    }
  }
}

}  // namespace vexil
