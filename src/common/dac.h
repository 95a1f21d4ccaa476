// The DAC's 6-bit components as the screen shows them in 8 bits.
#pragma once

#include <cstdint>

namespace vexil {

// The DAC keeps 6 bits a component; they spread over 8 with the top bits
// repeated, so 63 becomes 255 and 0 stays 0.
inline uint8_t dac_to_8bit(uint8_t v) {
  v &= 63;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

}  // namespace vexil
