// The depth-buffered fillers' triangle walk written out row by row, as the one model the filler tests compare with.
#pragma once

#include <cstdint>
#include <utility>

namespace vexil::testing {

// 32-bit wrap-around arithmetic, as the fillers' registers have it.
inline int32_t add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t shl32(int32_t a, int n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << n); }
// idiv: truncating toward zero; the one quotient that does not fit wraps.
inline int32_t idiv(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<int64_t>(a) / b); }

// The depth compare: drawn where the new depth is not at or behind the stored float.
inline bool nearer(int32_t z, float stored) { return !(static_cast<double>(z) >= static_cast<double>(stored)); }

constexpr int WALK_MAX_ATTRIBUTES = 5;

// A corner: its row and up to five attributes, x first.
struct WalkCorner {
  int32_t y;
  int32_t a[WALK_MAX_ATTRIBUTES];
};

// Sorts the corners by row, steps attribute i down the long edge (top to
// bottom) and the short edges (top to middle, middle to bottom, both on the
// middle row) in units of 2^-shift[i], every row from the top corner, and
// calls span(y, left, right) on each row where visible(y) holds, with the
// attributes of the edge further left (by x) as `left`.
template <typename RowVisible, typename Span>
void walk_triangle(WalkCorner c0, WalkCorner c1, WalkCorner c2, int n, const int* shift, RowVisible visible,
                   Span span) {
  if (c1.y < c0.y) std::swap(c0, c1);
  if (c2.y < c0.y) std::swap(c0, c2);
  if (c2.y < c1.y) std::swap(c1, c2);
  int32_t h = add32(sub32(c2.y, c0.y), 1), h01 = add32(sub32(c1.y, c0.y), 1), h12 = add32(sub32(c2.y, c1.y), 1);
  if (h == 0) h = 1;
  if (h01 == 0) h01 = 1;
  if (h12 == 0) h12 = 1;
  int32_t lng[WALK_MAX_ATTRIBUTES], up[WALK_MAX_ATTRIBUTES], lo[WALK_MAX_ATTRIBUTES];
  int32_t acc_l[WALK_MAX_ATTRIBUTES], acc_s[WALK_MAX_ATTRIBUTES];
  for (int i = 0; i < n; ++i) {
    lng[i] = idiv(shl32(sub32(c2.a[i], c0.a[i]), shift[i]), h);
    up[i] = idiv(shl32(sub32(c1.a[i], c0.a[i]), shift[i]), h01);
    lo[i] = idiv(shl32(sub32(c2.a[i], c1.a[i]), shift[i]), h12);
    acc_l[i] = acc_s[i] = shl32(c0.a[i], shift[i]);
  }
  for (int64_t y = c0.y; y <= c2.y; ++y) {
    for (int i = 0; i < n; ++i) {
      acc_l[i] = add32(acc_l[i], lng[i]);
      if (y <= c1.y) acc_s[i] = add32(acc_s[i], up[i]);
      if (y >= c1.y) acc_s[i] = add32(acc_s[i], lo[i]);
    }
    if (!visible(y)) continue;
    int32_t l[WALK_MAX_ATTRIBUTES], r[WALK_MAX_ATTRIBUTES];
    const bool short_left = (acc_l[0] >> shift[0]) >= (acc_s[0] >> shift[0]);
    for (int i = 0; i < n; ++i) {
      l[i] = (short_left ? acc_s[i] : acc_l[i]) >> shift[i];
      r[i] = (short_left ? acc_l[i] : acc_s[i]) >> shift[i];
    }
    span(static_cast<int32_t>(y), l, r);
  }
}

// Depth ties for the fillers' tests: a triangle of one depth, then one
// whose depth rises by two 256ths a pixel across it. Where 256ths pass 2^24,
// floats hold only every 2nd, 4th or 8th of them, and nearer depths round to
// the very float stored.
struct DepthTieCase {
  int32_t under;        // the first triangle's depth
  int32_t left, right;  // the second's, at its left and right corners
};

inline constexpr DepthTieCase DEPTH_TIE_CASES[] = {
    {1000, 998, 1002},         // exact in float
    {65535, 65533, 65537},     // up to 2^24 and just past it
    {131073, 131071, 131075},  // floats 2 apart
    {400001, 399999, 400003},  // floats 8 apart
    {-400001, -400003, -399999},
};

}  // namespace vexil::testing
