// Texel reads of the fillers, clamped to the edge texel inside the texture.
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

// The largest texel coordinates a filler may read from one texture.
struct TextureBounds {
  int32_t width;
  int32_t max_u;
  int32_t max_v;
  bool empty;  // no texel at all: nothing may be read
};

// cap_u and cap_v are the filler's own clamp bounds, if any; the texture's
// last column and row bound the coordinates as well.
inline TextureBounds texture_bounds(int32_t tex_width, int32_t cap_u, int32_t cap_v) {
  TextureBounds tb;
  tb.width = tex_width;
  tb.empty = tex_width <= 0;
  tb.max_u = tb.empty ? 0 : std::min(tex_width - 1, cap_u);
  tb.max_v = tb.empty ? 0 : std::min(texture_rows_for_width(tex_width) - 1, cap_v);
  return tb;
}

// Index of the texel (u, v), each coordinate clamped to 0..max.
inline size_t texel_index(const TextureBounds& tb, int32_t u, int32_t v) {
  const int32_t cu = std::clamp(u, 0, tb.max_u);
  const int32_t cv = std::clamp(v, 0, tb.max_v);
  return static_cast<size_t>(cu) + static_cast<size_t>(cv) * static_cast<size_t>(tb.width);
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
