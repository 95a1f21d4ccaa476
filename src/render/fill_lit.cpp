// The lit textured filler and the flowing texture warp grid with its paint-under filler.
#include <cmath>
#include <type_traits>

#include "common/buffers.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "render/texture_read.h"
#include "render/triangle_walk.h"

namespace vexil {

float WARP_PHASE = 1.3f;
int32_t warp_u[9][9];
int32_t warp_v[9][9];

void swap_int(int32_t* a, int32_t* b) {
  const int32_t t = *a;
  *a = *b;
  *b = t;
}

namespace {

// The lit span clamps its texel coordinates to 320 and 200 whatever the
// texture's width, and the shade to a light-table column.
constexpr int32_t LIT_MAX_U = 320;
constexpr int32_t LIT_MAX_V = 200;
constexpr int32_t LIT_MAX_S = 255;

TexelSpans lit_spans(int32_t tex_width, const uint8_t* texture, uint8_t* dest) {
  return texel_spans(tex_width, LIT_MAX_U, LIT_MAX_V, texture, dest);
}

// Whether a span from a to b (texels, either order) holds a value in 0..max
// on every pixel. The span's values lie between its two ends, so both ends
// inside suffice.
inline bool ends_inside(int32_t a, int32_t b, int32_t max) {
  return std::max(static_cast<uint32_t>(a), static_cast<uint32_t>(b)) <=
         static_cast<uint32_t>(max);
}

// One row, y already on the page.
[[gnu::always_inline]] inline void lit_row(const TexelSpans& c, int32_t y, int32_t xl, int32_t xr, int32_t ul, int32_t vl,
                    int32_t sl, int32_t ur, int32_t vr, int32_t sr, int32_t zl, int32_t zr) {
  const SpanCut cut = cut_span(xl, xr, c.cols);
  if (cut.first > cut.last) return;
  if (xl == xr) {
    // One pixel: its left end, so no step is needed.
    const int32_t z = fixed_from_int(zl, 8);
    const float zf = static_cast<float>(z);
    float* const d = c.depth + y * SCREEN_W + xl;
    if (nearer_than(z, *d)) {
      const uint8_t t =
          c.texture[texel_index(c.tb, fixed_from_int(ul, 8) >> 8, fixed_from_int(vl, 8) >> 8)];
      c.dest[y * SCREEN_W + xl] =
          light_table[t * 256 + std::clamp(fixed_from_int(sl, 8) >> 8, 0, LIT_MAX_S)];
      *d = zf;
    }
    return;
  }
  const CountDivisor n = count_divisor(span_pixels(xl, xr));
  const int32_t du = span_step(ul, ur, n);
  const int32_t dv = span_step(vl, vr, n);
  const int32_t ds = span_step(sl, sr, n);
  const int32_t dz = span_step(zl, zr, n);
  int32_t u = span_start(ul, 8, cut.skip, du);
  int32_t v = span_start(vl, 8, cut.skip, dv);
  int32_t s = span_start(sl, 8, cut.skip, ds);
  int32_t z = span_start(zl, 8, cut.skip, dz);
  uint8_t* const out = c.dest + y * SCREEN_W;
  float* const depth = c.depth + y * SCREEN_W;
  const size_t width = static_cast<size_t>(c.tb.width);
  auto pixels = [&](auto clamp) {
    for (int32_t x = cut.first; x <= cut.last; ++x) {
      const float zf = static_cast<float>(z);
      if (nearer_than(z, depth[x])) {
        if constexpr (decltype(clamp)::value) {
          const uint8_t t = c.texture[texel_index(c.tb, u >> 8, v >> 8)];
          out[x] = light_table[t * 256 + std::clamp(s >> 8, 0, LIT_MAX_S)];
        } else {
          const uint8_t t =
              c.texture[static_cast<size_t>(u >> 8) + static_cast<size_t>(v >> 8) * width];
          out[x] = light_table[t * 256 + (s >> 8)];
        }
        depth[x] = zf;
      }
      u = wrap_add(u, du);
      v = wrap_add(v, dv);
      s = wrap_add(s, ds);
      z = wrap_add(z, dz);
    }
  };
  // Pixel j of the span (0 <= j < n) holds end + j * ((other end - end) *
  // 256 / n), which stays between the ends while n is the true pixel count.
  const bool true_count =
      static_cast<uint32_t>(xr) - static_cast<uint32_t>(xl) < static_cast<uint32_t>(INT32_MAX);
  if (true_count && ends_inside(ul, ur, c.tb.max_u) && ends_inside(vl, vr, c.tb.max_v) &&
      ends_inside(sl, sr, LIT_MAX_S))
    pixels(std::false_type{});
  else
    pixels(std::true_type{});
}

}  // namespace

void span_textured_lit_z(int32_t y, int32_t xl, int32_t xr, int32_t ul, int32_t vl, int32_t sl,
                         int32_t ur, int32_t vr, int32_t sr, int32_t tex_width,
                         const uint8_t* texture, uint8_t* dest, int32_t zl, int32_t zr) {
  if (y < 0 || y >= SCREEN_H || texture_bytes_for_width(tex_width) == 0) return;
  zbuffer_rows_drawn(y, y);
  lit_row(lit_spans(tex_width, texture, dest), y, xl, xr, ul, vl, sl, ur, vr, sr, zl, zr);
}

void fill_tri_textured_lit_z(int32_t x0, int32_t y0, int32_t u0, int32_t v0, int32_t s0,
                             int32_t x1, int32_t y1, int32_t u1, int32_t v1, int32_t s1,
                             int32_t x2, int32_t y2, int32_t u2, int32_t v2, int32_t s2,
                             int32_t tex_width, const uint8_t* texture, int32_t z0, int32_t z1,
                             int32_t z2, uint8_t* dest) {
  if (texture_bytes_for_width(tex_width) == 0) return;
  const TexelSpans c = lit_spans(tex_width, texture, dest);
  // Edges keep x, u, v and s in 256ths but z in 64ths; the bottom clip
  // bound is exclusive here.
  const int64_t row_lo = std::max<int64_t>(clip_top, 0);
  const int64_t row_hi = std::min<int64_t>(static_cast<int64_t>(clip_bottom) - 1, SCREEN_H - 1);
  walk_triangle<5, EdgeBits<5>{{8, 8, 8, 8, 6}}>(
      {y0, {x0, u0, v0, s0, z0}}, {y1, {x1, u1, v1, s1, z1}}, {y2, {x2, u2, v2, s2, z2}}, row_lo,
      row_hi, c.cols.lo, c.cols.hi, [&](int32_t y, const int32_t* l, const int32_t* r) {
        lit_row(c, y, l[0], r[0], l[1], l[2], l[3], r[1], r[2], r[3], l[4], r[4]);
      });
}

void span_textured_under(int32_t xa, int32_t xb, int32_t y, int32_t ua, int32_t ub, int32_t va,
                         int32_t vb, uint8_t* dest, const uint8_t* texture) {
  if (xa == xb) return;
  if (y < 0 || y >= SCREEN_H) return;
  if (xb < xa) {
    swap_int(&xa, &xb);
    swap_int(&ua, &ub);
    swap_int(&va, &vb);
  }
  const int32_t w = wrap_sub(xb, xa);
  const int32_t du = div_count(wrap_sub(ub, ua), w);
  const int32_t dv = div_count(wrap_sub(vb, va), w);
  // Columns xa up to but not including xb, cut to the page.
  const int32_t first = std::max(xa, 0);
  const int32_t end = std::min(xb, SCREEN_W);
  if (first >= end) return;
  const int32_t skip = wrap_sub(first, xa);
  int32_t u = wrap_add(ua, wrap_mul(skip, du));
  int32_t v = wrap_add(va, wrap_mul(skip, dv));
  uint8_t* out = dest + y * SCREEN_W;
  for (int32_t x = first; x < end; ++x) {
    // Only pixels still 0 are painted, so the first triangle to reach a
    // pixel keeps it; a texel of 0 leaves it open for a later one.
    if (out[x] == 0) {
      const uint32_t texel = static_cast<uint32_t>((v >> 16) * 256 + (u >> 16)) & 0xFFFFu;
      out[x] = texture[texel];
    }
    u = wrap_add(u, du);
    v = wrap_add(v, dv);
  }
}

void fill_tri_textured_under(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, int32_t u0, int32_t v0, int32_t u1, int32_t v1,
                             int32_t u2, int32_t v2, uint8_t* dest, const uint8_t* texture) {
  // Its own sort order: 0-1, then 1-2, then 0-1 again.
  if (y1 < y0) {
    swap_int(&x0, &x1);
    swap_int(&y0, &y1);
    swap_int(&u0, &u1);
    swap_int(&v0, &v1);
  }
  if (y2 < y1) {
    swap_int(&x1, &x2);
    swap_int(&y1, &y2);
    swap_int(&u1, &u2);
    swap_int(&v1, &v2);
  }
  if (y1 < y0) {
    swap_int(&x0, &x1);
    swap_int(&y0, &y1);
    swap_int(&u0, &u1);
    swap_int(&v0, &v1);
  }
  if (y2 == y0) return;

  // 16.16 throughout; the divisor is the plain height, without +1.
  constexpr int FIX = 16;
  const int32_t h = wrap_sub(y2, y0);
  const int32_t h01 = wrap_sub(y1, y0);
  const int32_t h12 = wrap_sub(y2, y1);
  const int32_t long_x = div_count(fixed_from_int(wrap_sub(x2, x0), FIX), h);
  const int32_t long_u = div_count(fixed_from_int(wrap_sub(u2, u0), FIX), h);
  const int32_t long_v = div_count(fixed_from_int(wrap_sub(v2, v0), FIX), h);
  const int32_t up_x = h01 == 0 ? 0 : div_count(fixed_from_int(wrap_sub(x1, x0), FIX), h01);
  const int32_t up_u = h01 == 0 ? 0 : div_count(fixed_from_int(wrap_sub(u1, u0), FIX), h01);
  const int32_t up_v = h01 == 0 ? 0 : div_count(fixed_from_int(wrap_sub(v1, v0), FIX), h01);
  const int32_t lo_x = h12 == 0 ? 0 : div_count(fixed_from_int(wrap_sub(x2, x1), FIX), h12);
  const int32_t lo_u = h12 == 0 ? 0 : div_count(fixed_from_int(wrap_sub(u2, u1), FIX), h12);
  const int32_t lo_v = h12 == 0 ? 0 : div_count(fixed_from_int(wrap_sub(v2, v1), FIX), h12);

  // Both edges start at corner 0, the short one at corner 1 when the top is flat.
  const bool flat_top = y1 == y0;
  const int32_t sx0 = fixed_from_int(flat_top ? x1 : x0, FIX);
  const int32_t su0 = fixed_from_int(flat_top ? u1 : u0, FIX);
  const int32_t sv0 = fixed_from_int(flat_top ? v1 : v0, FIX);

  // Each row is drawn before its steps are added, so the top row starts
  // exactly at corner 0. Rows above the page are stepped over at once, in
  // the same wrap-around arithmetic; the walk stops after the last row shown.
  const int64_t first = std::max<int64_t>(y0, 0);
  const int64_t last = std::min<int64_t>(y2, SCREEN_H - 1);
  for (int64_t y = first; y <= last; ++y) {
    const int32_t k = static_cast<int32_t>(static_cast<uint32_t>(y - y0));
    int32_t n_up, n_lo;
    if (y < y1) {
      n_up = k;
      n_lo = 0;
    } else {
      n_up = h01;
      n_lo = static_cast<int32_t>(static_cast<uint32_t>(y - y1));
    }
    const int32_t lx = wrap_add(fixed_from_int(x0, FIX), wrap_mul(k, long_x));
    const int32_t lu = wrap_add(fixed_from_int(u0, FIX), wrap_mul(k, long_u));
    const int32_t lv = wrap_add(fixed_from_int(v0, FIX), wrap_mul(k, long_v));
    const int32_t sx = wrap_add(wrap_add(sx0, wrap_mul(n_up, up_x)), wrap_mul(n_lo, lo_x));
    const int32_t su = wrap_add(wrap_add(su0, wrap_mul(n_up, up_u)), wrap_mul(n_lo, lo_u));
    const int32_t sv = wrap_add(wrap_add(sv0, wrap_mul(n_up, up_v)), wrap_mul(n_lo, lo_v));
    span_textured_under(lx >> FIX, sx >> FIX, static_cast<int32_t>(y), lu, su, lv, sv, dest,
                        texture);
  }
}

void draw_warp_grid(uint8_t* dest, const uint8_t* texture) {
  const double phase = WARP_PHASE;
  for (int c = 0; c <= 8; ++c) {
    for (int r = 0; r <= 8; ++r) {
      warp_u[c][r] = trunc_to_int(std::sin((r + c) * 0.5 + phase) * 16.0 + 32.0 * c);
      warp_v[c][r] = trunc_to_int(std::cos((c - r) * 0.5 + phase) * 16.0 + 32.0 * r);
    }
  }
  // Never reset or wrapped.
  WARP_PHASE = static_cast<float>(phase + 0.15);

  for (int r = 0; r < 8; ++r) {
    const int32_t yt = 25 * r;
    const int32_t yb = yt + 25;
    for (int c = 0; c < 8; ++c) {
      const int32_t xl = 40 * c;
      const int32_t xr = xl + 40;
      fill_tri_textured_under(xl, yt, xr, yt, xr, yb, warp_u[c][r], warp_v[c][r],
                              warp_u[c + 1][r], warp_v[c + 1][r], warp_u[c + 1][r + 1],
                              warp_v[c + 1][r + 1], dest, texture);
      fill_tri_textured_under(xl, yt, xl, yb, xr, yb, warp_u[c][r], warp_v[c][r],
                              warp_u[c][r + 1], warp_v[c][r + 1], warp_u[c + 1][r + 1],
                              warp_v[c + 1][r + 1], dest, texture);
    }
  }
}

}  // namespace vexil
