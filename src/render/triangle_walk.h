// The edge walk and span helpers shared by the depth-buffered triangle fillers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/numeric.h"
#include "common/page.h"
#include "render/zbuffer_rows.h"

namespace vexil {

// Integer division truncating toward zero, as the fillers' idiv. The one
// quotient a 32-bit divide cannot hold (INT_MIN / -1) wraps to INT_MIN
// instead of trapping. The divisor is never 0 here.
inline int32_t div_trunc(int32_t a, int32_t b) {
  if (b == -1) return wrap_sub(0, a);
  return a / b;
}

// Reciprocals for exact division by the small positive counts of rows and
// span pixels: for 1 <= n <= 1024, with l = ceil(log2 n), s = 31 + l and
// m = floor(2^s / n) + 1 (never exactly 2^s / n), the product a * m / 2^s
// exceeds a / n by more than 0 and at most 1 / n. So for 0 <= a < 2^31,
// floor(a * m / 2^s) = a / n, and for -2^31 <= a < 0 the floor of the
// negative product is one below the quotient truncated toward zero.
constexpr int32_t RECIPROCAL_COUNTS = 1024;

struct Reciprocal {
  int64_t m;
  int shift;
};

struct ReciprocalTable {
  Reciprocal entry[RECIPROCAL_COUNTS + 1];
};

constexpr ReciprocalTable make_reciprocals() {
  ReciprocalTable t{};
  for (int32_t n = 1; n <= RECIPROCAL_COUNTS; ++n) {
    int l = 0;
    while ((int64_t{1} << l) < n) ++l;
    const int64_t p = int64_t{1} << (31 + l);
    t.entry[n] = Reciprocal{p / n + 1, 31 + l};
  }
  return t;
}

inline constexpr ReciprocalTable RECIPROCALS = make_reciprocals();

// A divisor prepared once for several quotients: the reciprocal when the
// divisor is a small count, else the plain truncating division.
struct CountDivisor {
  int32_t n;
  bool fast;
  Reciprocal r;
};

inline CountDivisor count_divisor(int32_t n) {
  CountDivisor d{n, n >= 1 && n <= RECIPROCAL_COUNTS, Reciprocal{0, 0}};
  if (d.fast) d.r = RECIPROCALS.entry[n];
  return d;
}

// div_trunc(a, n) for a count 1 <= n <= RECIPROCAL_COUNTS through its
// reciprocal r = RECIPROCALS.entry[n]. The product stays below 2^63 in size
// for every int a, INT_MIN included.
inline int32_t divide_small(int32_t a, const Reciprocal& r) {
  const int64_t floor_q = (int64_t{a} * r.m) >> r.shift;
  return static_cast<int32_t>(floor_q + (a < 0 ? 1 : 0));
}

// div_trunc(a, d.n), without a divide instruction for small counts.
inline int32_t divide(int32_t a, const CountDivisor& d) {
  if (d.fast) return divide_small(a, d.r);
  return div_trunc(a, d.n);
}

inline int32_t div_count(int32_t a, int32_t n) { return divide(a, count_divisor(n)); }

// value * 2^bits in 32-bit wrap-around form.
inline int32_t fixed_from_int(int32_t value, int bits) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}

// Drawn unless z >= stored: the integer accumulator is compared exactly with
// the stored float, both exact in double, and a cleared entry (NaN) compares
// as neither.
inline bool nearer_than(int32_t z, float stored) {
  return !(static_cast<double>(z) >= static_cast<double>(stored));
}

// One corner of a triangle: its row and N attributes, x first.
template <int N>
struct TriCorner {
  int32_t y;
  int32_t a[N];
};

// The fraction bits each attribute keeps on the edges.
template <int N>
struct EdgeBits {
  int b[N];
};

// The triangle part of the depth-buffered fillers. Corners are ordered by y
// with three compare-and-exchange steps (equal rows never exchanged); the row
// counts include both end rows; each attribute keeps 2^bits[i] fractions on
// the edges. For every row the long step is added, then the upper step while
// y <= y1 and the lower step once y >= y1 (both on row y1), and only then is
// the row drawn, so even the top row starts one step away from corner 0.
// span(y, left, right) receives the attributes shifted back to integers,
// the short edge on the left when long x >= short x.
//
// Only rows row_lo..row_hi (on the page) are drawn, and zbuffer_rows takes
// the ones walked. Rows above are not walked one by one: the accumulators
// are advanced by k steps at once in the same 32-bit wrap-around
// arithmetic, which gives the same values as k single steps.
// A triangle whose edges cannot reach columns col_lo..col_hi is not walked.
//
// walk_sorted_triangle is the walk of corners already in that order.
template <int N>
inline void order_corners(const TriCorner<N>*& c0, const TriCorner<N>*& c1,
                          const TriCorner<N>*& c2) {
  if (c1->y < c0->y) std::swap(c0, c1);
  if (c2->y < c0->y) std::swap(c0, c2);
  if (c2->y < c1->y) std::swap(c1, c2);
}

template <int N, EdgeBits<N> BITS, typename Span>
[[gnu::always_inline]] inline void walk_sorted_triangle(const TriCorner<N>& c0,
                                                        const TriCorner<N>& c1,
                                                        const TriCorner<N>& c2, int64_t row_lo,
                                                        int64_t row_hi, int64_t col_lo,
                                                        int64_t col_hi, Span span) {
  constexpr const int* bits = BITS.b;

  const int64_t first = std::max<int64_t>(c0.y, row_lo);
  const int64_t last = std::min<int64_t>(c2.y, row_hi);
  if (first > last) return;

  // The long edge stays between its corners' x. The short edge may pass its
  // corners' x by the truncations of its upper steps, less than one 2^bits
  // fraction a row, and every edge x loses a little more to the shift. With
  // no wrap-around (all x and the height well inside 2^20) no row reaches
  // past the corners' x by more than height / 2^bits + 2.
  {
    const int64_t x_min = std::min({c0.a[0], c1.a[0], c2.a[0]});
    const int64_t x_max = std::max({c0.a[0], c1.a[0], c2.a[0]});
    const int64_t height = int64_t{c2.y} - c0.y + 1;
    constexpr int64_t SMALL = int64_t{1} << 20;
    if (x_min > -SMALL && x_max < SMALL && height < SMALL) {
      const int64_t reach = (height >> bits[0]) + 2;
      if (x_max + reach < col_lo || x_min - reach > col_hi) return;
    }
  }
  zbuffer_rows_drawn(static_cast<int32_t>(first), static_cast<int32_t>(last));

  int32_t h = wrap_add(wrap_sub(c2.y, c0.y), 1);
  int32_t h01 = wrap_add(wrap_sub(c1.y, c0.y), 1);
  int32_t h12 = wrap_add(wrap_sub(c2.y, c1.y), 1);
  if (h == 0) h = 1;
  if (h01 == 0) h01 = 1;
  if (h12 == 0) h12 = 1;

  // Rows already walked before the first drawn one, in total and on each
  // half of the short edge.
  const int64_t y0 = c0.y;
  const int64_t y1 = c1.y;
  const int32_t walked = static_cast<int32_t>(static_cast<uint32_t>(first - y0));
  const int32_t walked_upper =
      static_cast<int32_t>(static_cast<uint32_t>(std::min(first - y0, y1 - y0 + 1)));
  const int32_t walked_lower =
      static_cast<int32_t>(static_cast<uint32_t>(std::max<int64_t>(0, first - y1)));

  int32_t step_long[N], step_upper[N], step_lower[N], acc_long[N], acc_short[N];
  auto steps = [&](auto quotient_long, auto quotient_upper, auto quotient_lower) {
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
      step_long[i] = quotient_long(fixed_from_int(wrap_sub(c2.a[i], c0.a[i]), bits[i]));
      step_upper[i] = quotient_upper(fixed_from_int(wrap_sub(c1.a[i], c0.a[i]), bits[i]));
      step_lower[i] = quotient_lower(fixed_from_int(wrap_sub(c2.a[i], c1.a[i]), bits[i]));
    }
  };
  // All three counts small, as nearly every triangle's: one check for all.
  auto small = [](int32_t n) {
    return static_cast<uint32_t>(n) - 1u < static_cast<uint32_t>(RECIPROCAL_COUNTS);
  };
  if (small(h) && small(h01) && small(h12)) {
    const Reciprocal& r_h = RECIPROCALS.entry[h];
    const Reciprocal& r_h01 = RECIPROCALS.entry[h01];
    const Reciprocal& r_h12 = RECIPROCALS.entry[h12];
    steps([&](int32_t a) { return divide_small(a, r_h); },
          [&](int32_t a) { return divide_small(a, r_h01); },
          [&](int32_t a) { return divide_small(a, r_h12); });
  } else {
    const CountDivisor div_h = count_divisor(h);
    const CountDivisor div_h01 = count_divisor(h01);
    const CountDivisor div_h12 = count_divisor(h12);
    steps([&](int32_t a) { return divide(a, div_h); },
          [&](int32_t a) { return divide(a, div_h01); },
          [&](int32_t a) { return divide(a, div_h12); });
  }
#pragma GCC unroll 8
  for (int i = 0; i < N; ++i) acc_long[i] = acc_short[i] = fixed_from_int(c0.a[i], bits[i]);
  if (walked != 0) {
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
      acc_long[i] = wrap_add(acc_long[i], wrap_mul(walked, step_long[i]));
      acc_short[i] = wrap_add(wrap_add(acc_short[i], wrap_mul(walked_upper, step_upper[i])),
                              wrap_mul(walked_lower, step_lower[i]));
    }
  }

  auto draw = [&](int64_t y) {
    int32_t left[N], right[N];
    const bool short_left = (acc_long[0] >> bits[0]) >= (acc_short[0] >> bits[0]);
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
      const int32_t l = acc_long[i] >> bits[i];
      const int32_t s = acc_short[i] >> bits[i];
      left[i] = short_left ? s : l;
      right[i] = short_left ? l : s;
    }
    span(static_cast<int32_t>(y), left, right);
  };
  auto add = [](int32_t* acc, const int32_t* step) {
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) acc[i] = wrap_add(acc[i], step[i]);
  };

  // Rows above y1 take the upper steps, row y1 both, rows below the lower:
  // one loop, so that the span is set up in line once.
  int32_t step_short[N];
#pragma GCC unroll 8
  for (int i = 0; i < N; ++i) step_short[i] = first <= y1 ? step_upper[i] : step_lower[i];
  for (int64_t y = first; y <= last; ++y) {
    add(acc_long, step_long);
    add(acc_short, step_short);
    if (y == y1) {
      add(acc_short, step_lower);
#pragma GCC unroll 8
      for (int i = 0; i < N; ++i) step_short[i] = step_lower[i];
    }
    draw(y);
  }
}

template <int N, EdgeBits<N> BITS, typename Span>
inline void walk_triangle(TriCorner<N> c0, TriCorner<N> c1, TriCorner<N> c2, int64_t row_lo,
                          int64_t row_hi, int64_t col_lo, int64_t col_hi, Span span) {
  // The exchanges move pointers to the corners, not the corners.
  const TriCorner<N>* p0 = &c0;
  const TriCorner<N>* p1 = &c1;
  const TriCorner<N>* p2 = &c2;
  order_corners(p0, p1, p2);
  walk_sorted_triangle<N, BITS>(*p0, *p1, *p2, row_lo, row_hi, col_lo, col_hi, span);
}

// The per-pixel step of a span value from its left to its right end, in
// 256ths, over n steps.
inline int32_t span_step(int32_t left, int32_t right, const CountDivisor& n) {
  return divide(fixed_from_int(wrap_sub(right, left), 8), n);
}

// The pixel count of a span from xl to xr, both included; never 0.
inline int32_t span_pixels(int32_t xl, int32_t xr) {
  const int32_t n = wrap_add(wrap_sub(xr, xl), 1);
  return n == 0 ? 1 : n;
}

// The columns the spans of one triangle may write: the filler's bounds
// (inclusive) cut to the page.
struct SpanColumns {
  int32_t lo, hi;
};

inline SpanColumns span_columns(int32_t left, int32_t right) {
  return SpanColumns{std::max(left, 0), std::min(right, SCREEN_W - 1)};
}

// The columns a span draws: its own range cut to the filler's columns.
struct SpanCut {
  int32_t first;
  int32_t last;   // first > last: nothing to draw
  int32_t skip;   // pixels from the span's left end to first
};

inline SpanCut cut_span(int32_t xl, int32_t xr, SpanColumns cols) {
  SpanCut cut;
  cut.first = std::max(xl, cols.lo);
  cut.last = std::min(xr, cols.hi);
  cut.skip = wrap_sub(cut.first, xl);
  return cut;
}

// The accumulator of a span value after `skip` steps from its left end at
// 2^bits fractions, in the same wrap-around arithmetic as stepping.
inline int32_t span_start(int32_t left, int bits, int32_t skip, int32_t step) {
  return wrap_add(fixed_from_int(left, bits), wrap_mul(skip, step));
}

// Whether the rows of a triangle may be drawn four pixels at a time: its
// corners' x, y and z (attribute Z) well inside the 32-bit range, its rows
// at most RECIPROCAL_COUNTS pixels and every depth of its spans exact in
// float, in 256ths. An edge may pass its corners' values by less than
// height / 2^bits + 2 (the walk's rule); each span stays between its ends.
template <int N, int Z, EdgeBits<N> BITS>
inline bool rows_fit_quads(const TriCorner<N>& c0, const TriCorner<N>& c1,
                           const TriCorner<N>& c2) {
  constexpr int32_t NEAR = int32_t{1} << 20;
  constexpr int32_t FLOAT_EXACT = int32_t{1} << 16;  // 2^24 in 256ths
  auto lo = [&](int i) { return std::min(c0.a[i], std::min(c1.a[i], c2.a[i])); };
  auto hi = [&](int i) { return std::max(c0.a[i], std::max(c1.a[i], c2.a[i])); };
  const int32_t y_lo = std::min(c0.y, std::min(c1.y, c2.y));
  const int32_t y_hi = std::max(c0.y, std::max(c1.y, c2.y));
  const int32_t x_lo = lo(0), x_hi = hi(0), z_lo = lo(Z), z_hi = hi(Z);
  if (std::min({x_lo, y_lo, z_lo}) <= -NEAR || std::max({x_hi, y_hi, z_hi}) >= NEAR)
    return false;
  const int32_t height = y_hi - y_lo + 1;
  const int32_t reach_x = (height >> BITS.b[0]) + 2, reach_z = (height >> BITS.b[Z]) + 2;
  return x_hi - x_lo + 2 * reach_x + 1 <= RECIPROCAL_COUNTS &&
         z_lo - reach_z > -FLOAT_EXACT && z_hi + reach_z < FLOAT_EXACT;
}

// Rows drawn four pixels at a time: quad(s, lo, hi) for each group of four
// columns s..s+3 that holds columns first..last (on the page), lanes lo..hi
// of it (within 0..3) in the row. The last group ends on the page, so it may
// start left of where the one before it ended.
template <typename Quad>
[[gnu::always_inline]] inline void for_each_quad(int32_t first, int32_t last, Quad quad) {
  for (int32_t x = first; x <= last; x += 4) {
    const int32_t s = std::min(x, SCREEN_W - 4);
    quad(s, x - s, last - s);
  }
}

// Four pixels out[0..3] with depths depth[0..3]: lane j of lo..hi (hi may
// pass 3) has the depth z + j * dz in 256ths, in the same wrap-around
// arithmetic as stepping, and the colour byte j of `colours`. Where the
// depth is nearer than the stored one, both are written; every other byte
// and depth is written back as it was. The depths must be exact in float
// (|z| <= 2^24), so that the compare in float decides as the one in double.
[[gnu::always_inline]] inline void write_quad(uint8_t* out, float* depth, int32_t z, int32_t dz,
                                              int32_t lo, int32_t hi, uint32_t colours) {
#if defined(__SSE2__)
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
  const __m128i valid = _mm_and_si128(_mm_cmpgt_epi32(lanes, _mm_set1_epi32(lo - 1)),
                                      _mm_cmplt_epi32(lanes, _mm_set1_epi32(hi + 1)));
  const __m128i steps = _mm_setr_epi32(0, dz, wrap_add(dz, dz), wrap_mul(3, dz));
  const __m128 zf = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(z), steps));
  const __m128 stored = _mm_loadu_ps(depth);
  const __m128 pass = _mm_and_ps(_mm_cmpnge_ps(zf, stored), _mm_castsi128_ps(valid));
  _mm_storeu_ps(depth, _mm_or_ps(_mm_and_ps(pass, zf), _mm_andnot_ps(pass, stored)));
  const __m128i p16 = _mm_packs_epi32(_mm_castps_si128(pass), _mm_castps_si128(pass));
  const uint32_t mask = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packs_epi16(p16, p16)));
#else
  uint32_t mask = 0;
  for (int32_t j = 0; j < 4; ++j) {
    const float zf = static_cast<float>(wrap_add(z, wrap_mul(j, dz)));
    if (j >= lo && j <= hi && !(zf >= depth[j])) {
      depth[j] = zf;
      mask |= uint32_t{0xFF} << (8 * j);
    }
  }
#endif
  uint32_t old;
  std::memcpy(&old, out, 4);
  const uint32_t now = (colours & mask) | (old & ~mask);
  std::memcpy(out, &now, 4);
}

}  // namespace vexil
