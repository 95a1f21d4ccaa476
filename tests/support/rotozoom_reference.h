// The two layers of the house scene's rotozoom drawn one at a time, as the
// reference that the one-pass kernel is checked and timed against.
#pragma once

#include <cstdint>

namespace vexil {

// Writes the texel where dest is 0.
void rotozoom_fill_zero(int32_t origin_u, int32_t origin_v, int32_t zoom, uint8_t angle,
                        const uint8_t* texture, uint8_t* dest);
// Where `mask` is 0, replaces the pixel by light_table[pixel * 256 + texel].
void rotozoom_blend_masked(int32_t origin_u, int32_t origin_v, int32_t zoom, uint8_t angle,
                           const uint8_t* texture, const uint8_t* mask, uint8_t* dest);

}  // namespace vexil
