// Pictures of the puzzle floor scene: tile, piece and portrait.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "art_scenes.h"

namespace vexil::tools {

// ---- Puzzle floor (palette of "images\plane.gif") ----

void art_puzzle_tile(Canvas* c, int) {
  // The floor reads the 64x64 tile at the top left; the whole picture repeats it.
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      int tx = x % 64, ty = y % 64;
      float u = tx - 31.5f, v = ty - 31.5f;
      float edge = std::min(std::min(tx, 63 - tx), std::min(ty, 63 - ty));
      float diamond = std::fabs(u) + std::fabs(v);
      Colour col = grad(0.45f + 0.15f * fbm(tx / 8.0f, ty / 8.0f, 8, 2, 91), {0x002040, 0x0070a0, 0x40c0e0});
      if (diamond < 20) col = grad(0.3f + diamond / 40, {0x402000, 0xc07010, 0xffd060});
      else if (diamond < 23) col = hex(0xfffff0);
      if (edge < 2) col = hex(0xffd060);
      else if (edge < 3) col = hex(0x402000);
      pixel(c, x, y) = col;
    }
  }
}

void art_puzzle_piece(Canvas* c, int) {
  // A jigsaw piece: knobs at the top and right, sockets at the left and bottom.
  auto inside = [](float x, float y) {
    bool in = x > 28 && x < 132 && y > 28 && y < 132;
    if (std::hypot(x - 80, y - 22) < 18) in = true;
    if (std::hypot(x - 138, y - 80) < 18) in = true;
    if (std::hypot(x - 34, y - 80) < 16) in = false;
    if (std::hypot(x - 80, y - 126) < 16) in = false;
    return in;
  };
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      if (!inside(x + 0.5f, y + 0.5f)) continue;
      // Distance to the edge (searched in a small window) gives the bevel.
      float best = 8;
      for (int dy = -7; dy <= 7; ++dy) {
        for (int dx = -7; dx <= 7; ++dx) {
          if (!inside(x + 0.5f + dx, y + 0.5f + dy)) best = std::min(best, std::sqrt(static_cast<float>(dx * dx + dy * dy)));
        }
      }
      // Only the bevelled rim is drawn: the tumbling puzzle shows through.
      if (best >= 6) continue;
      float light = 0.55f + 0.25f * ((160 - x - y) / 160.0f);
      if (best < 7) light += (1 - best / 7) * ((x + y < 160) ? 0.35f : -0.35f);
      blend(c, x, y, grad(light, {0x000000, 0x402000, 0xc07010, 0xffd060, 0xfffff0}), 1.0f);
    }
  }
}

void art_portrait(Canvas* c, int) {
  // A profile facing right, the eye at the centre of the page (the zoom's centre).
  static const float OUTLINE[][2] = {
      {120, 200}, {118, 170}, {112, 150}, {96, 130}, {90, 100}, {96, 66}, {116, 42}, {146, 30},
      {176, 34},  {196, 50},  {204, 70}, {206, 84}, {220, 108}, {212, 112}, {210, 122}, {216, 130},
      {210, 134}, {212, 142}, {204, 150}, {190, 152}, {182, 160}, {180, 176}, {186, 200}};
  // Corners cut three times (Chaikin) for a smooth outline.
  std::vector<std::pair<float, float>> outline;
  for (const auto& p : OUTLINE) outline.push_back({p[0], p[1]});
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<std::pair<float, float>> next;
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
      auto [x0, y0] = outline[i];
      auto [x1, y1] = outline[i + 1];
      if (i == 0) next.push_back(outline[0]);
      next.push_back({0.75f * x0 + 0.25f * x1, 0.75f * y0 + 0.25f * y1});
      next.push_back({0.25f * x0 + 0.75f * x1, 0.25f * y0 + 0.75f * y1});
    }
    next.push_back(outline.back());
    outline = next;
  }
  const int n = static_cast<int>(outline.size());
  auto in_head = [&](float x, float y) {
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
      float xi = outline[i].first, yi = outline[i].second, xj = outline[j].first, yj = outline[j].second;
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
  for (int y = 0; y < c->h; ++y) {
    for (int x = 0; x < c->w; ++x) {
      // A dusk sky, light behind the face: the picture comes out of the
      // white flash from its light tones down, not as one grey field.
      float r = std::hypot(x - 230.0f, y - 150.0f);
      Colour col = grad(std::clamp(r / 260, 0.0f, 1.0f), {0xfff8e8, 0xffc090, 0xc07090, 0x504080});
      if ((y % 4) == 0) col = mix(col, hex(0x504080), 0.25f);
      float rim = std::clamp((x - 120.0f) / 95.0f, 0.0f, 1.0f);
      Colour skin = grad(0.12f + 0.8f * std::pow(rim, 1.4f), {0x000000, 0x101838, 0xc07090, 0xffc090, 0xfff8e8});
      // Hair: dark strands over the back of the head.
      if (x < 156 && y < 84 + (x - 96) * 0.15f) {
        skin = grad(0.08f + 0.14f * (0.5f + 0.5f * std::sin(x * 0.9f + y * 0.35f)), {0x000000, 0x504080});
      }
      // Coverage of the head from four samples, for a smooth edge.
      int inside = 0;
      for (int k = 0; k < 4; ++k) inside += in_head(x + 0.25f + 0.5f * (k & 1), y + 0.25f + 0.5f * (k >> 1));
      pixel(c, x, y) = mix(col, skin, inside / 4.0f);
    }
  }
  // The eye and the brow.
  for (int y = 92; y < 108; ++y) {
    for (int x = 150; x < 176; ++x) {
      float u = (x - 163.0f) / 12.0f, v = (y - 100.0f) / 5.0f;
      if (u * u + v * v < 1) pixel(c, x, y) = hex(0xfff8e8);
      if (std::hypot(x - 168.0f, y - 100.0f) < 4.0f) pixel(c, x, y) = hex(0x101838);
    }
  }
  draw_line(c, 148, 88, 178, 86, 3, hex(0x101838), 1);
}

}  // namespace vexil::tools
