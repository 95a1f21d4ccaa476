// The opening scene's own kernel, declared for its tests.
#pragma once

#include <cstdint>

namespace vexil {

// Fills every pixel of the page equal to `key` from the 256x256 texture,
// addressed through the per-pixel angle, depth and pixel_radius tables and
// slid along both texture axes by `offset` (non-negative).
void tunnel_fill_keyed(int32_t offset, const uint8_t* angle, const uint8_t* depth, uint8_t key,
                       const uint8_t* texture, uint8_t* page);

}  // namespace vexil
