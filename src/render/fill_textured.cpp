// Depth-buffered affine textured and light-table blended triangle fillers.
#include <type_traits>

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

// How the rows of one triangle read their texels.
enum class Reads {
  QUADS,    // as INSIDE, in a square texture apart from the page, depths exact
            // in float: four pixels at a time
  INSIDE,   // every texel the triangle can reach lies inside the texture
  CHECKED,  // each row checks the texels its ends can reach
  GUARDED,  // values so far out that the arithmetic may wrap: the general rule
};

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
    if (nearer_than(z, depth[xl])) {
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
      if (nearer_than(z, depth[x])) {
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

// The texel (u, v) of a texture WIDTH wide (0: c.tb.width), its address
// known to lie inside the texture, so the 32-bit sum is the address itself.
template <int32_t WIDTH>
[[gnu::always_inline]] inline uint8_t inside_texel(const uint8_t* texture, int32_t tex_width,
                                                   int32_t u, int32_t v) {
  const uint32_t width = WIDTH != 0 ? WIDTH : static_cast<uint32_t>(tex_width);
  return texture[static_cast<uint32_t>(u >> 8) + static_cast<uint32_t>(v >> 8) * width];
}

// The per-pixel steps of u, v and z along a row of a near triangle (below),
// whose pixel count xr - xl + 1 is at most RECIPROCAL_COUNTS.
struct SpanSteps {
  int32_t du, dv, dz;
};

[[gnu::always_inline]] inline SpanSteps near_steps(int32_t xl, int32_t xr, int32_t ul,
                                                   int32_t vl, int32_t ur, int32_t vr,
                                                   int32_t zl, int32_t zr) {
  const Reciprocal& n = RECIPROCALS.entry[xr - xl + 1];
  return SpanSteps{divide_small(fixed_from_int(wrap_sub(ur, ul), 8), n),
                   divide_small(fixed_from_int(wrap_sub(vr, vl), 8), n),
                   divide_small(fixed_from_int(wrap_sub(zr, zl), 8), n)};
}

// The rows of a QUADS triangle, four pixels at a time: each lane is stepped
// from the left end by its own pixel offset in the same wrap-around
// arithmetic, so it holds what the pixel loop reaches there. The texel
// address of a lane outside the span, which may lie anywhere, is cut to the
// texture's WIDTH * WIDTH bytes (a power of two); inside the span that cut
// changes nothing. The four texels are read before any of the four pixels is
// written, which only a texture that is the page itself could tell apart.
template <int32_t WIDTH>
[[gnu::always_inline]] inline void textured_quads(uint8_t* out, float* depth,
                                                  const uint8_t* texture, int32_t first,
                                                  int32_t last, int32_t xl, int32_t xr,
                                                  int32_t ul, int32_t vl, int32_t ur,
                                                  int32_t vr, int32_t zl, int32_t zr) {
  const SpanSteps steps = near_steps(xl, xr, ul, vl, ur, vr, zl, zr);
  const int32_t du = steps.du, dv = steps.dv, dz = steps.dz;
  for_each_quad(first, last, [&](int32_t s, int32_t lo, int32_t hi) {
    const int32_t k = s - xl;
    int32_t u = span_start(ul, 8, k, du);
    int32_t v = span_start(vl, 8, k, dv);
    uint32_t texels = 0;
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      const uint32_t address =
          static_cast<uint32_t>(u >> 8) + static_cast<uint32_t>(v >> 8) * WIDTH;
      texels |= uint32_t{texture[address & (WIDTH * WIDTH - 1)]} << (8 * j);
      u = wrap_add(u, du);
      v = wrap_add(v, dv);
    }
    write_quad(out + s, depth + s, span_start(zl, 8, k, dz), dz, lo, hi, texels);
  });
}

// A row of a triangle whose values stay well inside the 32-bit range and
// whose rows are at most RECIPROCAL_COUNTS pixels, so xl <= xr and the
// pixel count needs neither its wrap nor a divide. A span's u stays between
// ul and ur (the steps truncate toward zero and stop one short of the right
// end), v likewise, so the texels the row can read are known from its ends.
template <Reads READS, int32_t WIDTH>
[[gnu::always_inline]] inline void textured_row_near(const TexelSpans& c, int32_t y, int32_t xl,
                                                     int32_t xr, int32_t ul, int32_t vl,
                                                     int32_t ur, int32_t vr, int32_t zl,
                                                     int32_t zr) {
  const int32_t first = std::max(xl, c.cols.lo);
  const int32_t last = std::min(xr, c.cols.hi);
  if (first > last) return;
  uint8_t* const out = c.dest + y * SCREEN_W;
  float* const depth = c.depth + y * SCREEN_W;
  // Held in locals: the byte stores could otherwise change them.
  const uint8_t* const texture = c.texture;
  if constexpr (READS == Reads::QUADS) {
    textured_quads<WIDTH>(out, depth, texture, first, last, xl, xr, ul, vl, ur, vr, zl, zr);
    return;
  }
  const int32_t tex_width = c.tb.width;
  bool inside = READS == Reads::INSIDE;
  if constexpr (READS == Reads::CHECKED) {
    const int64_t width = c.tb.width;
    inside = std::min(ul, ur) + std::min(vl, vr) * width >= 0 &&
             std::max(ul, ur) + std::max(vl, vr) * width < c.tb.size;
  }
  if (xl == xr) {
    // One pixel: its left end, so no step is needed.
    const int32_t z = fixed_from_int(zl, 8);
    if (nearer_than(z, depth[xl])) {
      out[xl] = inside ? inside_texel<WIDTH>(texture, tex_width, fixed_from_int(ul, 8),
                                             fixed_from_int(vl, 8))
                       : c.texture[texel_index(c.tb, ul, vl)];
      depth[xl] = static_cast<float>(z);
    }
    return;
  }
  const SpanSteps steps = near_steps(xl, xr, ul, vl, ur, vr, zl, zr);
  const int32_t du = steps.du, dv = steps.dv, dz = steps.dz;
  const int32_t skip = first - xl;
  int32_t u = span_start(ul, 8, skip, du);
  int32_t v = span_start(vl, 8, skip, dv);
  int32_t z = span_start(zl, 8, skip, dz);
  auto pixels = [&](auto clamp) {
    for (int32_t x = first; x <= last; ++x) {
      if (nearer_than(z, depth[x])) {
        // Texel 0 is drawn like any other: there is no transparent colour.
        if constexpr (decltype(clamp)::value)
          out[x] = c.texture[texel_index(c.tb, u >> 8, v >> 8)];
        else
          out[x] = inside_texel<WIDTH>(texture, tex_width, u, v);
        depth[x] = static_cast<float>(z);
      }
      u = wrap_add(u, du);
      v = wrap_add(v, dv);
      z = wrap_add(z, dz);
    }
  };
  if (READS != Reads::CHECKED || inside)
    pixels(std::false_type{});
  else
    pixels(std::true_type{});
}

// Tints what lies below by column 220 of the light table. NEAR: the row is
// at most RECIPROCAL_COUNTS pixels and xl <= xr.
template <bool NEAR>
[[gnu::always_inline]] inline void blend_row(const TexelSpans& c, int32_t y, int32_t xl, int32_t xr, int32_t zl,
                      int32_t zr) {
  const SpanCut cut = cut_span(xl, xr, c.cols);
  if (cut.first > cut.last) return;
  const int32_t dz = NEAR ? divide_small(fixed_from_int(wrap_sub(zr, zl), 8),
                                         RECIPROCALS.entry[xr - xl + 1])
                          : span_step(zl, zr, count_divisor(span_pixels(xl, xr)));
  int32_t z = span_start(zl, 8, cut.skip, dz);
  uint8_t* const out = c.dest + y * SCREEN_W;
  float* const depth = c.depth + y * SCREEN_W;
  for (int32_t x = cut.first; x <= cut.last; ++x) {
    if (nearer_than(z, depth[x])) {
      out[x] = light_table[out[x] * 256 + 220];
      depth[x] = static_cast<float>(z);
    }
    z = wrap_add(z, dz);
  }
}

// One corner: its row and x, u, v, z.
using Corner = TriCorner<4>;

// What the corners of one triangle, ordered by y, say about its rows:
// whether every value stays near the page and the texture, and whether
// every texel it can reach lies inside the texture.
//
// With no wrap-around, the long edge stays between its corners' values. The
// short edge may pass them by what its upper steps lost to truncation, less
// than one 64th a row, so by less than height / 64 + 1 after the shift; each
// span stays between its ends' values. The height is below 2^21 here.
struct TriangleReads {
  bool near;
  bool inside;
  bool float_z;  // every depth of the spans, in 256ths, is exact in float
};

[[gnu::always_inline]] inline TriangleReads triangle_reads(const TexelSpans& c,
                                                           const Corner& c0, const Corner& c1,
                                                           const Corner& c2, bool texels) {
  constexpr int32_t NEAR = int32_t{1} << 20;
  auto lo = [&](int i) { return std::min(c0.a[i], std::min(c1.a[i], c2.a[i])); };
  auto hi = [&](int i) { return std::max(c0.a[i], std::max(c1.a[i], c2.a[i])); };
  const int32_t x_lo = lo(0), x_hi = hi(0);
  const int32_t u_lo = texels ? lo(1) : 0, u_hi = texels ? hi(1) : 0;
  const int32_t v_lo = texels ? lo(2) : 0, v_hi = texels ? hi(2) : 0;
  TriangleReads r{false, false, false};
  if ((std::min(std::min(x_lo, c0.y), std::min(u_lo, v_lo)) <= -NEAR) |
      (std::max(std::max(x_hi, c2.y), std::max(u_hi, v_hi)) >= NEAR))
    return r;
  const int32_t reach = ((c2.y - c0.y + 1) >> EDGE_BITS) + 1;
  if (x_hi - x_lo + 2 * reach + 1 > RECIPROCAL_COUNTS) return r;
  r.near = true;
  constexpr int32_t FLOAT_EXACT = int32_t{1} << 16;  // 2^24 in 256ths
  // In 64 bits: a corner's depth may be any int, the least one too.
  r.float_z = int64_t{lo(3)} - reach > -FLOAT_EXACT && int64_t{hi(3)} + reach < FLOAT_EXACT;
  if (!texels || c.tb.empty) return r;
  const int64_t width = c.tb.width;
  r.inside = (u_lo - reach) + (v_lo - reach) * width >= 0 &&
             (u_hi + reach) + (v_hi + reach) * width < c.tb.size;
  return r;
}

// The triangle part both fillers share: the edge rule of the flat filler
// with x, u, v, z, rows cut to the clip rectangle (inclusive) and the page.
int64_t first_row() { return std::max<int64_t>(clip_top, 0); }
int64_t last_row() { return std::min<int64_t>(clip_bottom, SCREEN_H - 1); }

template <typename Row>
[[gnu::always_inline]] inline void walk_textured(const Corner& c0, const Corner& c1,
                                                 const Corner& c2, const TexelSpans& c, Row row) {
  walk_sorted_triangle<4, EdgeBits<4>{{EDGE_BITS, EDGE_BITS, EDGE_BITS, EDGE_BITS}}>(
      c0, c1, c2, first_row(), last_row(), c.cols.lo, c.cols.hi, row);
}

template <Reads READS, int32_t WIDTH>
void textured_triangle(const Corner& c0, const Corner& c1, const Corner& c2,
                       const TexelSpans& spans) {
  // A copy of its own, which no store to the page can change.
  const TexelSpans c = spans;
  walk_textured(c0, c1, c2, c, [&](int32_t y, const int32_t* l, const int32_t* r) {
    if constexpr (READS == Reads::GUARDED)
      textured_row(c, y, l[0], r[0], l[1], l[2], r[1], r[2], l[3], r[3]);
    else
      textured_row_near<READS, WIDTH>(c, y, l[0], r[0], l[1], l[2], r[1], r[2], l[3], r[3]);
  });
}

// The widths the scenes use read their texels with a constant row length.
template <Reads READS>
void textured_triangle_width(const Corner& c0, const Corner& c1, const Corner& c2,
                             const TexelSpans& c) {
  switch (c.tb.width) {
    case 256:
      return textured_triangle<READS, 256>(c0, c1, c2, c);
    case 128:
      return textured_triangle<READS, 128>(c0, c1, c2, c);
    default:
      return textured_triangle<READS, 0>(c0, c1, c2, c);
  }
}

// The corners in their walking order, or false when none of the triangle's
// rows is drawn.
bool ordered_corners(const Corner* k, const Corner** c0, const Corner** c1, const Corner** c2) {
  *c0 = &k[0];
  *c1 = &k[1];
  *c2 = &k[2];
  order_corners(*c0, *c1, *c2);
  return std::max<int64_t>((*c0)->y, first_row()) <= std::min<int64_t>((*c2)->y, last_row());
}

}  // namespace

void span_textured_z(int32_t y, int32_t xl, int32_t xr, int32_t ul, int32_t vl, int32_t ur,
                     int32_t vr, int32_t tex_width, const uint8_t* texture, uint8_t* dest,
                     int32_t zl, int32_t zr, int32_t /*spare*/) {
  if (y < 0 || y >= SCREEN_H || texture_bytes_for_width(tex_width) == 0) return;
  zbuffer_rows_drawn(y, y);
  textured_row(textured_spans(tex_width, texture, dest), y, xl, xr, ul, vl, ur, vr, zl, zr);
}

// The texture arguments are taken and not used.
void span_blend_z(int32_t y, int32_t xl, int32_t xr, int32_t /*ul*/, int32_t /*vl*/,
                  int32_t /*ur*/, int32_t /*vr*/, int32_t /*tex_width*/,
                  const uint8_t* /*texture*/, uint8_t* dest, int32_t zl, int32_t zr,
                  int32_t /*spare*/) {
  if (y < 0 || y >= SCREEN_H) return;
  zbuffer_rows_drawn(y, y);
  blend_row<false>(textured_spans(0, nullptr, dest), y, xl, xr, zl, zr);
}

// The argument spare is passed through to the span and not used there.
void fill_tri_textured_z(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1, int32_t y1,
                         int32_t u1, int32_t v1, int32_t x2, int32_t y2, int32_t u2, int32_t v2,
                         int32_t tex_width, const uint8_t* texture, int32_t /*spare*/, int32_t z0,
                         int32_t z1, int32_t z2, uint8_t* dest) {
  if (texture_bytes_for_width(tex_width) == 0) return;
  const Corner k[3] = {{y0, {x0, u0, v0, z0}}, {y1, {x1, u1, v1, z1}}, {y2, {x2, u2, v2, z2}}};
  const Corner *c0, *c1, *c2;
  if (!ordered_corners(k, &c0, &c1, &c2)) return;
  const TexelSpans c = textured_spans(tex_width, texture, dest);
  const TriangleReads reads = triangle_reads(c, *c0, *c1, *c2, true);
  const bool apart = texture + c.tb.size <= dest || dest + PAGE_BYTES <= texture;
  if (reads.inside && reads.float_z && apart && tex_width == 256)
    textured_triangle<Reads::QUADS, 256>(*c0, *c1, *c2, c);
  else if (reads.inside && reads.float_z && apart && tex_width == 128)
    textured_triangle<Reads::QUADS, 128>(*c0, *c1, *c2, c);
  else if (reads.inside)
    textured_triangle_width<Reads::INSIDE>(*c0, *c1, *c2, c);
  else if (reads.near)
    textured_triangle_width<Reads::CHECKED>(*c0, *c1, *c2, c);
  else
    textured_triangle<Reads::GUARDED, 0>(*c0, *c1, *c2, c);
}

void fill_tri_blend_z(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t x1, int32_t y1,
                      int32_t u1, int32_t v1, int32_t x2, int32_t y2, int32_t u2, int32_t v2,
                      int32_t /*tex_width*/, const uint8_t* /*texture*/, int32_t /*spare*/,
                      int32_t z0, int32_t z1, int32_t z2, uint8_t* dest) {
  const Corner k[3] = {{y0, {x0, u0, v0, z0}}, {y1, {x1, u1, v1, z1}}, {y2, {x2, u2, v2, z2}}};
  const Corner *c0, *c1, *c2;
  if (!ordered_corners(k, &c0, &c1, &c2)) return;
  const TexelSpans c = textured_spans(0, nullptr, dest);
  // No texel is read, so only x and y decide.
  auto walk = [&](auto near) {
    walk_textured(*c0, *c1, *c2, c, [&](int32_t y, const int32_t* l, const int32_t* r) {
      blend_row<decltype(near)::value>(c, y, l[0], r[0], l[3], r[3]);
    });
  };
  if (triangle_reads(c, *c0, *c1, *c2, false).near)
    walk(std::true_type{});
  else
    walk(std::false_type{});
}

}  // namespace vexil
