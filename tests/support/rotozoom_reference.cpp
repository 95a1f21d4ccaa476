// The house scene's rotozoom layers one at a time.
#include "support/rotozoom_reference.h"

#include "common/buffers.h"
#include "common/page.h"
#include "effects/rotozoom.h"

namespace vexil {

// Both layers walk the texture alike: rotozoom_steps gives the start and steps,
// rotozoom_row_offsets turns each row's start into texel offsets, and the start then moves down a
// row. They differ in which pixels they touch and what they store there.
void rotozoom_fill_zero(int32_t origin_u, int32_t origin_v, int32_t zoom, uint8_t angle,
                        const uint8_t* texture, uint8_t* dest) {
  const RotozoomSteps s = rotozoom_steps(origin_u, origin_v, zoom, angle);
  uint32_t ur = s.u_start, vr = s.v_start;
  uint16_t offsets[SCREEN_W];
  for (int32_t y = 0; y < SCREEN_H; ++y, ur += s.du_y, vr += s.dv_y) {
    uint8_t* row = dest + y * SCREEN_W;
    rotozoom_row_offsets(ur, vr, s.du_x, s.dv_x, offsets);
    for (int32_t x = 0; x < SCREEN_W; ++x)
      if (row[x] == 0) row[x] = texture[offsets[x]];
  }
}

void rotozoom_blend_masked(int32_t origin_u, int32_t origin_v, int32_t zoom, uint8_t angle,
                           const uint8_t* texture, const uint8_t* mask, uint8_t* dest) {
  const RotozoomSteps s = rotozoom_steps(origin_u, origin_v, zoom, angle);
  // Unsigned, so the row steps wrap at 2^32 instead of overflowing.
  uint32_t ur = s.u_start, vr = s.v_start;
  uint16_t offsets[SCREEN_W];
  for (int32_t y = 0; y < SCREEN_H; ++y, ur += s.du_y, vr += s.dv_y) {
    uint8_t* row = dest + y * SCREEN_W;
    const uint8_t* mask_row = mask + y * SCREEN_W;
    rotozoom_row_offsets(ur, vr, s.du_x, s.dv_x, offsets);
    // Pixel 3 under texel 5 reads entry 3 * 256 + 5 = 773; the highest index is 65535.
    for (int32_t x = 0; x < SCREEN_W; ++x)
      if (mask_row[x] == 0) row[x] = light_table[row[x] * 256 + texture[offsets[x]]];
  }
}

}  // namespace vexil
