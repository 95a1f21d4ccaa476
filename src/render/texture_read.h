// Texel reads of the fillers: the address the original computed, kept inside the texture.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/buffers.h"
#include "common/page.h"
#include "render/pipeline.h"
#include "render/triangle_walk.h"

namespace vexil {

// A width of 320 is a 320x200 page used as texture; other widths are square.
inline int32_t texture_rows_for_width(int32_t tex_width) {
  return tex_width == SCREEN_W ? SCREEN_H : tex_width;
}

// How a filler addresses one texture.
struct TextureBounds {
  int32_t width;
  int32_t cap_u;  // the filler's own clamp of u to 0..cap_u (INT32_MAX: none)
  int32_t cap_v;  // the same for v
  int32_t max_u;  // the last column that is inside both the caps and the texture
  int32_t max_v;  // the last row likewise
  int64_t size;   // bytes of the texture
  bool empty;     // no texel at all: nothing may be read
};

// cap_u and cap_v are the filler's own clamp bounds (the lit filler's 320
// and 200), or INT32_MAX for a filler that uses its coordinates as they are.
inline TextureBounds texture_bounds(int32_t tex_width, int32_t cap_u, int32_t cap_v) {
  TextureBounds tb;
  tb.width = tex_width;
  tb.cap_u = cap_u;
  tb.cap_v = cap_v;
  tb.empty = tex_width <= 0;
  tb.max_u = tb.empty ? 0 : std::min(tex_width - 1, cap_u);
  tb.max_v = tb.empty ? 0 : std::min(texture_rows_for_width(tex_width) - 1, cap_v);
  tb.size = tb.empty ? 0 : int64_t{tex_width} * texture_rows_for_width(tex_width);
  return tb;
}

// Index of the texel (u, v). The original read byte u + v * width wherever
// that lay, so a coordinate a texel past the edge (u = 256 on a 256-wide
// texture, an environment coordinate of -1) read the neighbouring row's
// texel: that byte is read here too. Only an address outside the texture,
// which the original read from memory beyond it, is held to the first or
// last texel.
inline size_t texel_index(const TextureBounds& tb, int32_t u, int32_t v) {
  int64_t cu = u, cv = v;
  if (tb.cap_u != INT32_MAX) cu = std::clamp(u, 0, tb.cap_u);
  if (tb.cap_v != INT32_MAX) cv = std::clamp(v, 0, tb.cap_v);
  const int64_t index = cu + cv * tb.width;
  return static_cast<size_t>(std::clamp<int64_t>(index, 0, tb.size - 1));
}

// Whether a span value starting at `start` (256ths) stays within texels
// 0..max over `count` more steps without wrapping round: then no pixel of
// the span needs the clamp.
inline bool span_stays_inside(int32_t start, int32_t step, int32_t count, int32_t max) {
  const int64_t end = int64_t{start} + int64_t{step} * count;
  if (end < INT32_MIN || end > INT32_MAX) return false;
  const int64_t lo = std::min<int64_t>(start, end);
  const int64_t hi = std::max<int64_t>(start, end);
  return lo >= 0 && (hi >> 8) <= max;
}

// Spans shorter than this clamp every texel; longer ones first check
// whether the whole span stays inside the texture.
constexpr int32_t CLAMP_CHECK_PIXELS = 8;

// What every span of one textured triangle shares: the texture and its
// bounds, the page, the depth buffer and the clip rectangle's columns.
struct TexelSpans {
  const uint8_t* texture;
  TextureBounds tb;
  uint8_t* dest;
  float* depth;
  SpanColumns cols;
};

inline TexelSpans texel_spans(int32_t tex_width, int32_t cap_u, int32_t cap_v,
                              const uint8_t* texture, uint8_t* dest) {
  return TexelSpans{texture, texture_bounds(tex_width, cap_u, cap_v), dest, zbuffer,
                    span_columns(clip_left, clip_right)};
}

}  // namespace vexil
