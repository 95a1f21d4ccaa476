// Texel reads of the fillers, clamped to the edge texel inside the texture.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/page.h"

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

}  // namespace vexil
