// Depth-buffered affine textured and light-table blended triangle fillers.
#include <type_traits>

#include "assets/table.h"
#include "common/buffers.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "render/texture_read.h"
#include "render/triangle_walk.h"

namespace vexil {

int32_t texture_bytes_for_width(int32_t tex_width) {
  if (tex_width <= 0) return 0;
  const int64_t bytes = static_cast<int64_t>(tex_width) * texture_rows_for_width(tex_width);
  return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
}

namespace {

// Edges keep x, u, v and z in 64ths, spans in 256ths.
constexpr int EDGE_BITS = 6;

TexelSpans textured_spans(int32_t tex_width, const uint8_t* texture, uint8_t* dest) {
  return texel_spans(tex_width, INT32_MAX, INT32_MAX, texture, dest);
}

// One row, y already on the page. The span divides by the pixel count, so
// the right end's values are approached but reached only when the division
// is exact.
[[gnu::always_inline]] inline void textured_row(const TexelSpans& c, int32_t y, int32_t xl, int32_t xr, int32_t ul,
                         int32_t vl, int32_t ur, int32_t vr, int32_t zl, int32_t zr) {
  const SpanCut cut = cut_span(xl, xr, c.cols);
  if (cut.first > cut.last) return;
  uint8_t* const out = c.dest + y * SCREEN_W;
  float* const depth = c.depth + y * SCREEN_W;
  if (xl == xr) {
    // One pixel: its left end, so no step is needed.
    const int32_t z = fixed_from_int(zl, 8);
    const float zf = static_cast<float>(z);
    if (depth_passes(z, zf, depth[xl])) {
      out[xl] = c.texture[texel_index(c.tb, fixed_from_int(ul, 8) >> 8, fixed_from_int(vl, 8) >> 8)];
      depth[xl] = zf;
    }
    return;
  }
  const CountDivisor n = count_divisor(span_pixels(xl, xr));
  const int32_t du = span_step(ul, ur, n);
  const int32_t dv = span_step(vl, vr, n);
  const int32_t dz = span_step(zl, zr, n);
  int32_t u = span_start(ul, 8, cut.skip, du);
  int32_t v = span_start(vl, 8, cut.skip, dv);
  int32_t z = span_start(zl, 8, cut.skip, dz);
  const size_t width = static_cast<size_t>(c.tb.width);
  auto pixels = [&](auto clamp) {
    for (int32_t x = cut.first; x <= cut.last; ++x) {
      const float zf = static_cast<float>(z);
      if (depth_passes(z, zf, depth[x])) {
        // Texel 0 is drawn like any other: there is no transparent colour.
        if constexpr (decltype(clamp)::value)
          out[x] = c.texture[texel_index(c.tb, u >> 8, v >> 8)];
        else
          out[x] = c.texture[static_cast<size_t>(u >> 8) + static_cast<size_t>(v >> 8) * width];
        depth[x] = zf;
      }
      u = wrap_add(u, du);
      v = wrap_add(v, dv);
      z = wrap_add(z, dz);
    }
  };
  const int32_t count = cut.last - cut.first;
  if (count >= CLAMP_CHECK_PIXELS && span_stays_inside(u, du, count, c.tb.max_u) &&
      span_stays_inside(v, dv, count, c.tb.max_v))
    pixels(std::false_type{});
  else
    pixels(std::true_type{});
}

// Tints what lies below by column 220 of the light table.
[[gnu::always_inline]] inline void blend_row(const TexelSpans& c, int32_t y, int32_t xl, int32_t xr, int32_t zl,
                      int32_t zr) {
  const SpanCut cut = cut_span(xl, xr, c.cols);
  if (cut.first > cut.last) return;
  const int32_t dz = span_step(zl, zr, count_divisor(span_pixels(xl, xr)));
  int32_t z = span_start(zl, 8, cut.skip, dz);
  uint8_t* const out = c.dest + y * SCREEN_W;
  float* const depth = c.depth + y * SCREEN_W;
  for (int32_t x = cut.first; x <= cut.last; ++x) {
    const float zf = static_cast<float>(z);
    if (depth_passes(z, zf, depth[x])) {
      out[x] = light_table[out[x] * 256 + 220];
      depth[x] = zf;
    }
    z = wrap_add(z, dz);
  }
}

// The triangle part both fillers share: the edge rule of the flat filler
// with x, u, v, z, rows cut to the clip rectangle (inclusive) and the page.
template <bool BLEND>
void textured_triangle(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1, int32_t y1,
                       int32_t u1, int32_t v1, int32_t x2, int32_t y2, int32_t u2, int32_t v2,
                       const TexelSpans& c, int32_t z0, int32_t z1, int32_t z2) {
  const int64_t row_lo = std::max<int64_t>(clip_top, 0);
  const int64_t row_hi = std::min<int64_t>(clip_bottom, SCREEN_H - 1);
  walk_triangle<4, EdgeBits<4>{{EDGE_BITS, EDGE_BITS, EDGE_BITS, EDGE_BITS}}>(
      {y0, {x0, u0, v0, z0}}, {y1, {x1, u1, v1, z1}}, {y2, {x2, u2, v2, z2}}, row_lo, row_hi,
      c.cols.lo, c.cols.hi,
      [&](int32_t y, const int32_t* l, const int32_t* r) {
        if constexpr (BLEND)
          blend_row(c, y, l[0], r[0], l[3], r[3]);
        else
          textured_row(c, y, l[0], r[0], l[1], l[2], r[1], r[2], l[3], r[3]);
      });
}

}  // namespace

void span_textured_z(int32_t y, int32_t xl, int32_t xr, int32_t ul, int32_t vl, int32_t ur,
                     int32_t vr, int32_t tex_width, const uint8_t* texture, uint8_t* dest,
                     int32_t zl, int32_t zr, int32_t /*spare*/) {
  if (y < 0 || y >= SCREEN_H || texture_bytes_for_width(tex_width) == 0) return;
  textured_row(textured_spans(tex_width, texture, dest), y, xl, xr, ul, vl, ur, vr, zl, zr);
}

// The texture arguments are taken and not used.
void span_blend_z(int32_t y, int32_t xl, int32_t xr, int32_t /*ul*/, int32_t /*vl*/,
                  int32_t /*ur*/, int32_t /*vr*/, int32_t /*tex_width*/,
                  const uint8_t* /*texture*/, uint8_t* dest, int32_t zl, int32_t zr,
                  int32_t /*spare*/) {
  if (y < 0 || y >= SCREEN_H) return;
  blend_row(textured_spans(0, nullptr, dest), y, xl, xr, zl, zr);
}

// The argument spare is passed through to the span and not used there.
void fill_tri_textured_z(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1, int32_t y1,
                         int32_t u1, int32_t v1, int32_t x2, int32_t y2, int32_t u2, int32_t v2,
                         int32_t tex_width, const uint8_t* texture, int32_t /*spare*/, int32_t z0,
                         int32_t z1, int32_t z2, uint8_t* dest) {
  if (texture_bytes_for_width(tex_width) == 0) return;
  textured_triangle<false>(x0, y0, u0, v0, x1, y1, u1, v1, x2, y2, u2, v2,
                           textured_spans(tex_width, texture, dest), z0, z1, z2);
}

void fill_tri_blend_z(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1, int32_t y1,
                      int32_t u1, int32_t v1, int32_t x2, int32_t y2, int32_t u2, int32_t v2,
                      int32_t /*tex_width*/, const uint8_t* /*texture*/, int32_t /*spare*/,
                      int32_t z0, int32_t z1, int32_t z2, uint8_t* dest) {
  textured_triangle<true>(x0, y0, u0, v0, x1, y1, u1, v1, x2, y2, u2, v2,
                          textured_spans(0, nullptr, dest), z0, z1, z2);
}

}  // namespace vexil
