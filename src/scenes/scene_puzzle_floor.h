// The puzzle scene's turning floor and its mirror, and the view it turns through.
#pragma once

#include <cstdint>

namespace vexil {

// The floor's view index, 1..1280 once the scene has run (0 at program
// start, the same direction as 1280).
extern int32_t floor_view_index;

// The turning floor in rows 100..199 of `dest` and its mirror in rows 99..0,
// seen from (camera_x, camera_z) at `height` with the eye `eye_distance`
// from the screen, looking along view index `view_index` (1280 steps a
// turn). The tile is the top-left 64x64 of a 320-wide picture, shaded
// through light_table by rows 100..199 of `shade_map`.
void floor_mirror(int32_t camera_x, int32_t camera_z, int32_t height, int32_t view_index,
                  int32_t eye_distance, const uint8_t* tile, const uint8_t* shade_map,
                  uint8_t* dest);

}  // namespace vexil
