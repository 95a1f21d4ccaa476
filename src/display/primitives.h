// Clipped pixel writes and the keyed sprite copy on 320-wide pages.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/page.h"

namespace vexil {

// Clip bounds: x_min <= x < x_end, y_min <= y < y_end.
void put_pixel_clipped(int32_t x, int32_t y, uint8_t colour, uint8_t* page, int32_t x_min,
                       int32_t x_end, int32_t y_min, int32_t y_end);

// Copies sprite bytes above key, in groups of four (rows of the rounded-up width).
void blit_keyed(uint8_t* page, int32_t top, int32_t left, const uint8_t* sprite, int32_t width,
                int32_t height, int32_t x_min, int32_t x_end, int32_t y_min, int32_t y_end,
                int32_t key);

// Clip bounds held inside the 320x200 page.
struct ClipBounds {
  int32_t x_min, x_end, y_min, y_end;
};
// In line: every line and blit takes it.
inline ClipBounds page_clip(int32_t x_min, int32_t x_end, int32_t y_min, int32_t y_end) {
  // The primitives take the caller's bounds, but a bound outside the page
  // would let them write past it; they are held to the screen first.
  ClipBounds c;
  c.x_min = std::clamp(x_min, 0, SCREEN_W);
  c.x_end = std::clamp(x_end, 0, SCREEN_W);
  c.y_min = std::clamp(y_min, 0, SCREEN_H);
  c.y_end = std::clamp(y_end, 0, SCREEN_H);
  return c;
}

// The visible part of a block walked in groups of four, as blit_keyed and
// blit_mask_darken walk it: columns col0..col1-1 and rows row0..row1-1 of the
// page, the source rows row_bytes long (the width rounded up to a multiple of
// 4) and source_start the offset of the source byte under (col0, row0).
// False when nothing of the block is inside the bounds held to the page.
struct BlockSpan {
  int32_t col0, col1, row0, row1;
  int64_t row_bytes, source_start;
};
bool clip_block(int32_t top, int32_t left, int32_t width, int32_t height, int32_t x_min,
                int32_t x_end, int32_t y_min, int32_t y_end, BlockSpan* span);

}  // namespace vexil
