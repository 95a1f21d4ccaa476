// Brightening lines and the darkening mask blit, on pixels already in a page.
#include "display/shade.h"

#include <algorithm>
#include <cstring>

#include "common/buffers.h"
#include "common/page.h"
#include "display/primitives.h"

namespace vexil {

namespace {

// The Bresenham walk of both line drawers, in terms of the major axis u (the
// one that moves every step) and the minor axis v. An exact diagonal walks
// with y as its major axis. The end point is never visited.
//
// Only the steps whose major coordinate lies inside the bounds can touch the
// page, so the walk starts at the first of them: the minor coordinate and the
// error term there follow in closed form from the step count. With f(m) =
// e0 + m * 2|dv|, the minor axis has moved floor(f(k - 1) / 2|du|) + 1 times
// before step k when f(k - 1) >= 0, and not at all otherwise. The minor
// coordinate only ever moves toward its end, so once it has left the bounds
// on that side no later step can come back in.
template <bool X_MAJOR, int STEP>
void brighten_walk(int64_t u0, int64_t du, int64_t v0, int64_t dv, int64_t u_min, int64_t u_end,
                   int64_t v_min, int64_t v_end, uint8_t* dest) {
  const int64_t su = du < 0 ? -1 : 1;
  const int64_t sv = dv < 0 ? -1 : 1;
  const int64_t n = du < 0 ? -du : du;  // steps taken; the end point is not drawn
  const int64_t major2 = 2 * n;
  const int64_t minor2 = 2 * (dv < 0 ? -dv : dv);
  const int64_t e0 = minor2 - n;

  int64_t k_lo, k_hi;
  if (su > 0) {
    k_lo = std::max<int64_t>(0, u_min - u0);
    k_hi = std::min<int64_t>(n, u_end - u0);
  } else {
    k_lo = std::max<int64_t>(0, u0 - u_end + 1);
    k_hi = std::min<int64_t>(n, u0 - u_min + 1);
  }
  if (k_lo >= k_hi || v_end <= v_min) return;

  int64_t moves, e;
  constexpr int64_t SMALL = int64_t{1} << 30;
  if (k_lo < SMALL && minor2 < SMALL) {
    // The products stay below 2^60: plain 64-bit arithmetic.
    const int64_t f_before = e0 + (k_lo - 1) * minor2;
    moves = f_before >= 0 ? f_before / major2 + 1 : 0;
    e = f_before + minor2 - moves * major2;
  } else {
    // Step counts reach 2^32 and the doubled differences 2^33: 128-bit products.
    const __int128 f_before = static_cast<__int128>(e0) + static_cast<__int128>(k_lo - 1) * minor2;
    const __int128 m = f_before >= 0 ? f_before / major2 + 1 : 0;
    e = static_cast<int64_t>(f_before + minor2 - m * major2);
    moves = static_cast<int64_t>(m);
  }
  int64_t u = u0 + su * k_lo;
  int64_t v = v0 + sv * moves;
  int64_t k = k_lo;

  // Steps before the minor axis enters the bounds touch nothing.
  const auto v_span = static_cast<uint64_t>(v_end - v_min);
  auto outside = [&](int64_t coord) { return static_cast<uint64_t>(coord - v_min) >= v_span; };
  for (; k < k_hi && outside(v); ++k) {
    if (sv > 0 ? v >= v_end : v < v_min) return;
    if (e >= 0) {
      v += sv;
      e -= major2;
    }
    u += su;
    e += minor2;
  }
  if (k >= k_hi) return;

  // Inside: one pointer steps along the major axis and, on the steps whose
  // error term is not negative, along the minor one too; the walk ends when
  // the minor axis leaves the bounds on the far side.
  const int64_t u_stride = X_MAJOR ? su : su * SCREEN_W;
  const int64_t v_stride = X_MAJOR ? sv * SCREEN_W : sv;
  uint8_t* p = X_MAJOR ? dest + v * SCREEN_W + u : dest + u * SCREEN_W + v;
  constexpr int LIMIT = 256 - STEP;
  for (; k < k_hi; ++k) {
    // Saturates: a pixel at or above the limit becomes 255, never wraps.
    *p = *p < LIMIT ? static_cast<uint8_t>(*p + STEP) : 255;
    const bool minor_move = e >= 0;
    v += minor_move ? sv : 0;
    if (outside(v)) return;
    p += u_stride + (minor_move ? v_stride : 0);
    e += minor2 - (minor_move ? major2 : 0);
  }
}

// One copy for each step, each taken in line by its one caller.
template <int STEP>
int brighten_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* dest, int32_t x_min,
                  int32_t x_end, int32_t y_min, int32_t y_end) {
  ClipBounds c = page_clip(x_min, x_end, y_min, y_end);
  // Every point of the walk lies between the end points on both axes: a
  // line wholly to one side of the bounds touches nothing.
  if (std::max(x0, x1) < c.x_min || std::min(x0, x1) >= c.x_end || std::max(y0, y1) < c.y_min ||
      std::min(y0, y1) >= c.y_end)
    return 0;
  const int64_t dx = static_cast<int64_t>(x1) - x0;
  const int64_t dy = static_cast<int64_t>(y1) - y0;
  const int64_t adx = dx < 0 ? -dx : dx;
  const int64_t ady = dy < 0 ? -dy : dy;
  if (adx > ady)
    brighten_walk<true, STEP>(x0, dx, y0, dy, c.x_min, c.x_end, c.y_min, c.y_end, dest);
  else
    brighten_walk<false, STEP>(y0, dy, x0, dx, c.y_min, c.y_end, c.x_min, c.x_end, dest);
  return 0;
}

}  // namespace

int brighten_line_10(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* dest, int32_t x_min,
                     int32_t x_end, int32_t y_min, int32_t y_end) {
  return brighten_line<10>(x0, y0, x1, y1, dest, x_min, x_end, y_min, y_end);
}

int brighten_line_20(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t* dest, int32_t x_min,
                     int32_t x_end, int32_t y_min, int32_t y_end) {
  return brighten_line<20>(x0, y0, x1, y1, dest, x_min, x_end, y_min, y_end);
}

namespace {

// The visible rows of a mask blit: `row_fn(page offset, mask row, count)`
// for each. The mask index runs on from row to row in whole groups of
// four, so its rows are the width rounded up to a multiple of 4.
template <typename RowFn>
void for_mask_rows(int32_t y, int32_t x, const uint8_t* mask, int32_t width, int32_t height,
                   int32_t x_min, int32_t x_end, int32_t y_min, int32_t y_end, RowFn row_fn) {
  BlockSpan s;
  if (!clip_block(y, x, width, height, x_min, x_end, y_min, y_end, &s)) return;
  const int32_t count = s.col1 - s.col0;
  const uint8_t* mask_row = mask + s.source_start;
  for (int32_t row = s.row0; row < s.row1; ++row, mask_row += s.row_bytes)
    row_fn(row * SCREEN_W + s.col0, mask_row, count);
}

}  // namespace

void blit_mask_darken(uint8_t* dest, int32_t y, int32_t x, const uint8_t* mask, int32_t width,
                      int32_t height, int32_t x_min, int32_t x_end, int32_t y_min, int32_t y_end,
                      int32_t /*spare*/) {
  // The one column of the light table the blit reads, gathered once behind
  // 256 colours that stay as they are: each pixel takes its new colour from
  // one of the two halves, chosen by its mask byte, with no branch on it.
  uint8_t colours[512];
  for (int32_t c = 0; c < 256; ++c) {
    colours[c] = static_cast<uint8_t>(c);
    colours[256 + c] = light_table[c * 256 + 200];
  }
  for_mask_rows(y, x, mask, width, height, x_min, x_end, y_min, y_end,
                [&](int32_t at, const uint8_t* mask_row, int32_t count) {
                  uint8_t* dst = dest + at;
                  for (int32_t i = 0; i < count; ++i)
                    dst[i] = colours[(mask_row[i] != 0 ? 256 : 0) + dst[i]];
                });
}

void darken_page(const uint8_t* page, uint8_t* out) {
  for (int32_t i = 0; i < PAGE_BYTES; ++i) out[i] = light_table[page[i] * 256 + 200];
}

void blit_mask_select(uint8_t* dest, int32_t y, int32_t x, const uint8_t* mask, int32_t width,
                      int32_t height, int32_t x_min, int32_t x_end, int32_t y_min, int32_t y_end,
                      const uint8_t* darkened) {
  for_mask_rows(y, x, mask, width, height, x_min, x_end, y_min, y_end,
                [&](int32_t at, const uint8_t* mask_row, int32_t count) {
                  uint8_t* dst = dest + at;
                  const uint8_t* dark = darkened + at;
                  // On copies of 16 bytes at a time, so the compiler makes
                  // each block one vector select.
                  int32_t i = 0;
                  for (; i + 16 <= count; i += 16) {
                    uint8_t m[16], d[16], k[16];
                    std::memcpy(m, mask_row + i, 16);
                    std::memcpy(d, dst + i, 16);
                    std::memcpy(k, dark + i, 16);
                    for (int j = 0; j < 16; ++j) d[j] = m[j] != 0 ? k[j] : d[j];
                    std::memcpy(dst + i, d, 16);
                  }
                  for (; i < count; ++i)
                    if (mask_row[i] != 0) dst[i] = dark[i];
                });
}

}  // namespace vexil
