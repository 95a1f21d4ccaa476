// Colour-combining tables: each entry the nearest palette colour (OKLab) of a blend.
#include "lighttable.h"

#include <algorithm>
#include <cmath>

#include "palette_design.h"

namespace vexil::tools {

namespace {

Colour clamp01(Colour c) {
  return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)};
}

Colour combine(Colour a, Colour b, int column, LightKind kind, int max_level, int dark_column) {
  switch (kind) {
    case LIGHT_SHADE: {
      if (column == dark_column) return scale(a, 0.42f);
      float level = static_cast<float>(std::min(column, max_level)) / max_level;
      // Facing away keeps a little ambient light; the top levels add a white highlight.
      Colour lit = scale(a, 0.10f + 1.0f * std::pow(level, 1.2f));
      float spec = std::max(0.0f, (level - 0.82f) / 0.18f);
      return clamp01(add(lit, scale({1, 1, 1}, 0.45f * spec * spec)));
    }
    case LIGHT_GLASS:
      return {a.r * (0.2f + 0.6f * b.r), a.g * (0.2f + 0.6f * b.g), a.b * (0.2f + 0.6f * b.b)};
    case LIGHT_FLOOR: return scale(a, 0.06f + 0.94f * column / 255.0f);
    case LIGHT_MIX: return mix(a, b, 0.45f);
  }
  return a;
}

}  // namespace

void make_light_table(const uint8_t* palette6, LightKind kind, int max_level, int dark_column, uint8_t* out) {
  ColourMatch m;
  uint8_t allowed[256];
  std::fill(allowed, allowed + 256, 1);
  match_init(&m, palette6, allowed);
  Colour pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = palette_colour(palette6, i);
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      Colour c = combine(pal[a], pal[b], b, kind, max_level, dark_column);
      out[a * 256 + b] = static_cast<uint8_t>(match_exact(&m, to_oklab(c)));
    }
  }
  // The trailing block is loaded with the table and never looked up.
  for (int i = 0; i < 256; ++i) out[65536 + i] = static_cast<uint8_t>(i);
}

}  // namespace vexil::tools
