// Pages and palettes: the geometry of the 320x200, 256-colour screen.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexil {

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 200;
constexpr int PAGE_BYTES = 64000;   // one byte per pixel, pixel (x, y) at y * 320 + x
constexpr int PALETTE_BYTES = 768;  // 256 colours of red, green, blue, each 0..63

}  // namespace vexil
