// Depth-buffered affine textured and light-table blended triangle fillers.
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

// The textured spans divide by the pixel count, so the right end's values
// are approached but reached only when the division is exact.
}  // namespace

void span_textured_z(int32_t y, int32_t xl, int32_t xr, int32_t ul, int32_t vl, int32_t ur,
                     int32_t vr, int32_t tex_width, const uint8_t* texture, uint8_t* dest,
                     int32_t zl, int32_t zr, int32_t /*spare*/) {
  if (y < 0 || y >= SCREEN_H) return;
  const TextureBounds tb = texture_bounds(tex_width, tex_width - 1, INT32_MAX);
  if (tb.empty) return;
  const SpanCut cut = cut_span(xl, xr, clip_left, clip_right);
  if (cut.first > cut.last) return;
  const int32_t n = span_pixels(xl, xr);
  const int32_t du = span_step(ul, ur, n);
  const int32_t dv = span_step(vl, vr, n);
  const int32_t dz = span_step(zl, zr, n);
  int32_t u = span_start(ul, 8, cut.skip, du);
  int32_t v = span_start(vl, 8, cut.skip, dv);
  int32_t z = span_start(zl, 8, cut.skip, dz);
  const int32_t row = y * SCREEN_W;
  float* const depth = zbuffer;  // dest may alias anything: keep the pointer
  for (int32_t x = cut.first; x <= cut.last; ++x) {
    const int32_t p = row + x;
    if (depth_passes(z, depth[p])) {
      // Texel 0 is drawn like any other: there is no transparent colour.
      dest[p] = texture[texel_index(tb, u >> 8, v >> 8)];
      depth[p] = static_cast<float>(z);
    }
    u = wrap_add(u, du);
    v = wrap_add(v, dv);
    z = wrap_add(z, dz);
  }
}

// Tints what lies below by column 220 of the light table; the texture
// arguments are taken and not used.
void span_blend_z(int32_t y, int32_t xl, int32_t xr, int32_t /*ul*/, int32_t /*vl*/,
                  int32_t /*ur*/, int32_t /*vr*/, int32_t /*tex_width*/, const uint8_t* /*texture*/, uint8_t* dest,
                  int32_t zl, int32_t zr, int32_t /*spare*/) {
  if (y < 0 || y >= SCREEN_H) return;
  const SpanCut cut = cut_span(xl, xr, clip_left, clip_right);
  if (cut.first > cut.last) return;
  const int32_t dz = span_step(zl, zr, span_pixels(xl, xr));
  int32_t z = span_start(zl, 8, cut.skip, dz);
  const int32_t row = y * SCREEN_W;
  float* const depth = zbuffer;  // dest may alias anything: keep the pointer
  for (int32_t x = cut.first; x <= cut.last; ++x) {
    const int32_t p = row + x;
    if (depth_passes(z, depth[p])) {
      dest[p] = light_table[dest[p] * 256 + 220];
      depth[p] = static_cast<float>(z);
    }
    z = wrap_add(z, dz);
  }
}

namespace {

using TexturedSpan = void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                              int32_t, const uint8_t*, uint8_t*, int32_t, int32_t, int32_t);

// The triangle part both fillers share: the edge rule of the flat filler
// with x, u, v, z, rows cut to the clip rectangle (inclusive) and the page.
template <TexturedSpan span>
void fill_textured_triangle(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1,
                                   int32_t y1, int32_t u1, int32_t v1, int32_t x2, int32_t y2,
                                   int32_t u2, int32_t v2, int32_t tex_width,
                                   const uint8_t* texture, int32_t spare, int32_t z0, int32_t z1,
                                   int32_t z2, uint8_t* dest) {
  const int64_t row_lo = std::max<int64_t>(clip_top, 0);
  const int64_t row_hi = std::min<int64_t>(clip_bottom, SCREEN_H - 1);
  walk_triangle<4, EdgeBits<4>{{EDGE_BITS, EDGE_BITS, EDGE_BITS, EDGE_BITS}}>(
      {y0, {x0, u0, v0, z0}}, {y1, {x1, u1, v1, z1}}, {y2, {x2, u2, v2, z2}}, row_lo, row_hi, [&](int32_t y, const int32_t* l, const int32_t* r) {
                     span(y, l[0], r[0], l[1], l[2], r[1], r[2], tex_width, texture, dest, l[3],
                          r[3], spare);
                   });
}

}  // namespace

void fill_tri_textured_z(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1, int32_t y1,
                         int32_t u1, int32_t v1, int32_t x2, int32_t y2, int32_t u2, int32_t v2,
                         int32_t tex_width, const uint8_t* texture, int32_t spare, int32_t z0,
                         int32_t z1, int32_t z2, uint8_t* dest) {
  if (texture_bytes_for_width(tex_width) == 0) return;
  fill_textured_triangle<span_textured_z>(x0, y0, u0, v0, x1, y1, u1, v1, x2, y2, u2, v2,
                                          tex_width, texture, spare, z0, z1, z2, dest);
}

void fill_tri_blend_z(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1, int32_t y1,
                      int32_t u1, int32_t v1, int32_t x2, int32_t y2, int32_t u2, int32_t v2,
                      int32_t tex_width, const uint8_t* texture, int32_t spare, int32_t z0,
                      int32_t z1, int32_t z2, uint8_t* dest) {
  fill_textured_triangle<span_blend_z>(x0, y0, u0, v0, x1, y1, u1, v1, x2, y2, u2, v2,
                                       tex_width, texture, spare, z0, z1, z2, dest);
}

}  // namespace vexil
