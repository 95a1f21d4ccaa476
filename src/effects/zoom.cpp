// Nearest-neighbour picture zoom about the centre, copying only non-zero pixels.
#include "effects/zoom.h"

#include <algorithm>

#include "common/page.h"
#include "effects/tables.h"

namespace vexil {

void zoom_picture(const uint8_t* source, uint8_t* dest, int32_t zoom_index, int32_t centre_x,
                  int32_t centre_y, int32_t half_height, int32_t half_width) {
  // The index is held to the table and the rectangle to the page, whatever
  // the caller passes; the show's callers are inside both.
  const int64_t z = zoom_table[std::clamp(zoom_index, 0, 359)];
  const int64_t j0 = std::max<int64_t>(-static_cast<int64_t>(half_height), -static_cast<int64_t>(centre_y));
  const int64_t j1 = std::min<int64_t>(half_height, SCREEN_H - static_cast<int64_t>(centre_y));
  int64_t i0 = std::max<int64_t>(-static_cast<int64_t>(half_width), -static_cast<int64_t>(centre_x));
  int64_t i1 = std::min<int64_t>(half_width, SCREEN_W - static_cast<int64_t>(centre_x));

  // sx = (z * i) >> 10, the shift rounding toward minus infinity. Only
  // -160 < sx < 160 is read; sx grows with i, so the columns that read the
  // picture are one run, found once for all rows.
  while (i0 < i1 && (z * i0) >> 10 <= -160) ++i0;
  while (i0 < i1 && (z * (i1 - 1)) >> 10 >= 160) --i1;
  if (i0 >= i1) return;

  for (int64_t j = j0; j < j1; ++j) {
    const int64_t sy = (z * j) >> 10;
    if (sy <= -100 || sy >= 100) continue;
    const uint8_t* src_row = source + (sy + 100) * SCREEN_W + 160;
    uint8_t* dst_row = dest + (centre_y + j) * SCREEN_W + centre_x;
    int64_t acc = z * i0;
    for (int64_t i = i0; i < i1; ++i, acc += z) {
      uint8_t p = src_row[acc >> 10];
      if (p != 0) dst_row[i] = p;
    }
  }
}

}  // namespace vexil
