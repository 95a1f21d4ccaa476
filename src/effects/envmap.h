// Environment-mapped spinning meshes on a fixed camera: the star and spike scenes.
#pragma once

#include <cstdint>

#include "common/records.h"

namespace vexil {

// Six angles (radians): the object's rotation and, apart from it, the
// rotation of the normals that address the environment map.
struct SpinAngles {
  float pos_x, pos_y, pos_z;
  float normal_x, normal_y, normal_z;
};

// Draws objects 0..count-1 of `meshes` into frame_buf, seen from 128 units
// about (centre_x, 100), mapped with a 256x256 texture through the rotated
// normals; only faces turned to the viewer. On a flicker value of 28 or more
// the faces become brightened wireframes instead.
void draw_envmap_mesh(Mesh* meshes, int32_t count, const SpinAngles* angles,
                      const uint8_t* texture, float centre_x);

// The half-negative flash: on a flicker value of 30, colours 0..127 of
// palette_aux become those of palette_neg; 128..255 keep their values.
void flash_negative_half();

// Advances the six angles by their steps, position x, y, z then normal x, y, z.
void advance_spin_angles(SpinAngles* angles);

}  // namespace vexil
