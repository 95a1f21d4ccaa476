// The split screen's left tunnel, filled through its key.
#pragma once

#include <cstdint>

namespace vexil {

// In columns 0..159 of `dest`, every pixel of colour `key` takes the texel
// of row (a + angle) mod 256, column (b + depth) mod 256.
void tunnel_left_keyed(int32_t a, int32_t b, const uint8_t* angle, const uint8_t* depth,
                       uint8_t key, const uint8_t* texture, uint8_t* dest);

}  // namespace vexil
