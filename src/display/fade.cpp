// The two fade idioms of the scenes: scale by a level, and step down to a target.
#include <cstdint>

#include "common/page.h"
#include "display/screen.h"

namespace vexil {

void palette_scale(uint8_t* dst, const uint8_t* src, int level) {
  // Integer product shifted right by 5: level 32 gives the source, 0 black.
  for (int k = 0; k < PALETTE_BYTES; ++k)
    dst[k] = static_cast<uint8_t>((static_cast<int64_t>(src[k]) * level) >> 5);
}

void palette_step_down(uint8_t* work, const uint8_t* target) {
  // One step per pass: from white every component is home after at most 63 passes.
  palette_step_down_first(work, target, PALETTE_BYTES);
}

void palette_step_down_first(uint8_t* work, const uint8_t* target, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    if (work[k] > target[k]) --work[k];
  }
}

}  // namespace vexil
