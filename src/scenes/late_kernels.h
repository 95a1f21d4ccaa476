// Kernels and running state of scenes 10 to 13 that the tests call directly.
#pragma once

#include <cstdint>

namespace vexil {

// Scene 10: the floor's view index, 1..1280 once the scene has run (0 at
// program start, the same direction as 1280).
extern int32_t floor_view_index;

// Scene 10: the turning floor in rows 100..199 of `dest` and its mirror in
// rows 99..0, seen from (camera_x, camera_z) at `height` with the eye
// `eye_distance` from the screen, looking along view index `view_index`
// (1280 steps a turn). The tile is the top-left 64x64 of a 320-wide
// picture, shaded through light_table by rows 100..199 of `shade_map`.
void floor_mirror(int32_t camera_x, int32_t camera_z, int32_t height, int32_t view_index,
                  int32_t eye_distance, const uint8_t* tile, const uint8_t* shade_map,
                  uint8_t* dest);

// Scene 11: in columns 0..159 of `dest`, every pixel of colour `key` takes
// the texel of row (a + angle) mod 256, column (b + depth) mod 256.
void tunnel_left_keyed(int32_t a, int32_t b, const uint8_t* angle, const uint8_t* depth,
                       uint8_t key, const uint8_t* texture, uint8_t* dest);

// Scene 13: a rotating, zooming 256x256 texture layer (8.8 fixed-point
// steps from the rotation tables, `angle` 256 steps a turn) over the whole
// page. The first writes the texel where dest is 0; the second, where
// `mask` is 0, replaces the pixel by light_table[pixel * 256 + texel].
void rotozoom_fill_zero(int32_t origin_u, int32_t origin_v, int32_t zoom, uint8_t angle,
                        const uint8_t* texture, uint8_t* dest);
void rotozoom_blend_masked(int32_t origin_u, int32_t origin_v, int32_t zoom, uint8_t angle,
                           const uint8_t* texture, const uint8_t* mask, uint8_t* dest);

// One layer of rotozoom_two_layers: the arguments of the kernels above.
struct RotozoomLayer {
  int32_t origin_u, origin_v, zoom;
  uint8_t angle;
  const uint8_t* texture;
};

// Both layers in one pass, as the scene draws them: `dest` becomes
// `picture`, whose 0 pixels take light_table[texel_1 * 256 + texel_2]. The
// same page as copying the picture, then rotozoom_fill_zero with the first
// layer and rotozoom_blend_masked with the second, masked by the picture.
void rotozoom_two_layers(const uint8_t* picture, const RotozoomLayer* first,
                         const RotozoomLayer* second, uint8_t* dest);

}  // namespace vexil
