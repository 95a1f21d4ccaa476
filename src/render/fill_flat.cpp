// Depth-buffered scanline fillers: flat and Gouraud.

#include "common/bits.h"
#include "common/buffers.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "render/triangle_walk.h"

namespace vexil {

namespace {

// Edges keep x, z (and s) in 64ths.
constexpr int EDGE_BITS = 6;

// The flat and Gouraud spans divide by xr - xl, not by the pixel count, so
// the right end's value is reached on the last pixel.
CountDivisor span_divisor(int32_t xl, int32_t xr) {
  const int32_t d = wrap_sub(xr, xl);
  return count_divisor(d == 0 ? 1 : d);
}

// Writes colour and depth where the test passed and writes the old values
// back where it failed, by masks rather than a branch.
[[gnu::always_inline]] inline void write_if(bool pass, uint8_t* out, float* depth, uint8_t colour,
                                            float zf, float stored) {
  const uint32_t mask = 0u - static_cast<uint32_t>(pass);
  *out = static_cast<uint8_t>((colour & mask) | (*out & ~mask));
  *depth = bits_as<float>((bits_as<uint32_t>(zf) & mask) |
                                (bits_as<uint32_t>(stored) & ~mask));
}

// One flat row, y already on the page.
[[gnu::always_inline]] inline void flat_row(SpanColumns cols, int32_t y, int32_t xl, int32_t xr, int32_t zl, int32_t zr,
                     uint8_t colour, uint8_t* dest) {
  const SpanCut cut = cut_span(xl, xr, cols);
  if (cut.first > cut.last) return;
  const int32_t dz = span_step(zl, zr, span_divisor(xl, xr));
  int32_t z = span_start(zl, 8, cut.skip, dz);
  uint8_t* const out = dest + y * SCREEN_W;
  float* const depth = zbuffer + y * SCREEN_W;
  for (int32_t x = cut.first; x <= cut.last; ++x) {
    const float zf = static_cast<float>(z);
    const float stored = depth[x];
    write_if(nearer_than(z, stored), &out[x], &depth[x], colour, zf, stored);
    z = wrap_add(z, dz);
  }
}

// One Gouraud row, y already on the page.
[[gnu::always_inline]] inline void gouraud_row(SpanColumns cols, int32_t y, int32_t xl, int32_t xr, int32_t zl,
                        int32_t zr, int32_t sl, int32_t sr, uint8_t* dest) {
  const SpanCut cut = cut_span(xl, xr, cols);
  if (cut.first > cut.last) return;
  // A left shade of 0 starts at 1, and the step is taken from there.
  const int32_t s_left = sl == 0 ? 1 : sl;
  if (xl == xr) {
    // One pixel: its left end, so no step is needed.
    const int32_t z = fixed_from_int(zl, 8);
    const float zf = static_cast<float>(z);
    float* const d = zbuffer + y * SCREEN_W + xl;
    const float stored = *d;
    const int32_t c = fixed_from_int(s_left, 8) >> 8;
    write_if(nearer_than(z, stored), &dest[y * SCREEN_W + xl], d,
             static_cast<uint8_t>(c < 1 ? 1 : c), zf, stored);
    return;
  }
  const CountDivisor d = span_divisor(xl, xr);
  const int32_t dz = span_step(zl, zr, d);
  const int32_t ds = span_step(s_left, sr, d);
  int32_t z = span_start(zl, 8, cut.skip, dz);
  int32_t s = span_start(s_left, 8, cut.skip, ds);
  uint8_t* const out = dest + y * SCREEN_W;
  float* const depth = zbuffer + y * SCREEN_W;
  for (int32_t x = cut.first; x <= cut.last; ++x) {
    const float zf = static_cast<float>(z);
    const float stored = depth[x];
    // Shades below 1 are drawn as colour 1; 256 and more wrap.
    const int32_t c = s >> 8;
    write_if(nearer_than(z, stored), &out[x], &depth[x], static_cast<uint8_t>(c < 1 ? 1 : c),
             zf, stored);
    z = wrap_add(z, dz);
    s = wrap_add(s, ds);
  }
}

// A Gouraud row of a triangle that rows_fit_quads, four pixels at a time,
// each lane's depth and shade stepped from the left end by its own pixel
// offset in the same wrap-around arithmetic as the pixel loop's.
[[gnu::always_inline]] inline void gouraud_row_quads(SpanColumns cols, int32_t y, int32_t xl,
                                                     int32_t xr, int32_t zl, int32_t zr,
                                                     int32_t sl, int32_t sr, uint8_t* dest) {
  const SpanCut cut = cut_span(xl, xr, cols);
  if (cut.first > cut.last) return;
  const int32_t s_left = sl == 0 ? 1 : sl;
  const Reciprocal& d = RECIPROCALS.entry[xr == xl ? 1 : xr - xl];
  const int32_t dz = divide_small(fixed_from_int(wrap_sub(zr, zl), 8), d);
  const int32_t ds = divide_small(fixed_from_int(wrap_sub(sr, s_left), 8), d);
  uint8_t* const out = dest + y * SCREEN_W;
  float* const depth = zbuffer + y * SCREEN_W;
  for_each_quad(cut.first, cut.last, [&](int32_t s, int32_t lo, int32_t hi) {
    const int32_t k = s - xl;
    int32_t shade = span_start(s_left, 8, k, ds);
    uint32_t colours = 0;
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      const int32_t c = shade >> 8;
      colours |= uint32_t{static_cast<uint8_t>(c < 1 ? 1 : c)} << (8 * j);
      shade = wrap_add(shade, ds);
    }
    write_quad(out + s, depth + s, span_start(zl, 8, k, dz), dz, lo, hi, colours);
  });
}

}  // namespace

void span_flat_z(int32_t y, int32_t xl, int32_t xr, int32_t zl, int32_t zr, int32_t colour,
                 uint8_t* dest) {
  if (y < 0 || y >= SCREEN_H) return;
  zbuffer_rows_drawn(y, y);
  flat_row(span_columns(0, SCREEN_W - 1), y, xl, xr, zl, zr, static_cast<uint8_t>(colour), dest);
}

void span_gouraud_z(int32_t y, int32_t xl, int32_t xr, int32_t zl, int32_t zr, int32_t sl,
                    int32_t sr, uint8_t* dest) {
  if (y < 0 || y >= SCREEN_H) return;
  zbuffer_rows_drawn(y, y);
  gouraud_row(span_columns(clip_left, clip_right), y, xl, xr, zl, zr, sl, sr, dest);
}

void fill_tri_flat_z(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                     int32_t x2, int32_t y2, int32_t z2, int32_t colour, uint8_t* dest) {
  // The flat filler ignores the clip rectangle and clips to the page only.
  const SpanColumns cols = span_columns(0, SCREEN_W - 1);
  const uint8_t c = static_cast<uint8_t>(colour);
  walk_triangle<2, EdgeBits<2>{{EDGE_BITS, EDGE_BITS}}>(
      {y0, {x0, z0}}, {y1, {x1, z1}}, {y2, {x2, z2}}, 0, SCREEN_H - 1, cols.lo, cols.hi,
      [&](int32_t y, const int32_t* l, const int32_t* r) {
        flat_row(cols, y, l[0], r[0], l[1], r[1], c, dest);
      });
}

void fill_tri_gouraud_z(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                        int32_t x2, int32_t y2, int32_t z2, int32_t s0, int32_t s1, int32_t s2,
                        uint8_t* dest) {
  const SpanColumns cols = span_columns(clip_left, clip_right);
  const int64_t row_lo = std::max<int64_t>(clip_top, 0);
  const int64_t row_hi = std::min<int64_t>(clip_bottom, SCREEN_H - 1);
  constexpr EdgeBits<3> BITS{{EDGE_BITS, EDGE_BITS, EDGE_BITS}};
  const TriCorner<3> k0{y0, {x0, z0, s0}}, k1{y1, {x1, z1, s1}}, k2{y2, {x2, z2, s2}};
  auto walk = [&](auto row) {
    walk_triangle<3, BITS>(k0, k1, k2, row_lo, row_hi, cols.lo, cols.hi,
                           [&](int32_t y, const int32_t* l, const int32_t* r) {
                             row(cols, y, l[0], r[0], l[1], r[1], l[2], r[2], dest);
                           });
  };
  if (rows_fit_quads<3, 1, BITS>(k0, k1, k2))
    walk([](auto... a) { gouraud_row_quads(a...); });
  else
    walk([](auto... a) { gouraud_row(a...); });
}

}  // namespace vexil
