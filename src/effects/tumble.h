// Tumbling environment-mapped objects on a fixed camera: the puzzle and split-screen scenes.
#pragma once

#include <cstdint>

#include "common/records.h"

namespace vexil {

// Six angles (radians): p1, p2, p3 turn the object about y, z and x; e1,
// e2, e3 turn the normals that address the environment map, in the same order.
struct TumbleAngles {
  float p1, p2, p3;
  float e1, e2, e3;
};

// Every vertex of one object: ex, ey from the normal turned by e1, e2, e3
// (128 * n' + 127), then the position scaled by `scale`, turned by p1, p2,
// p3 and seen from `distance` units about (centre_x, centre_y).
void tumble_mesh(Mesh* mesh, const TumbleAngles* angles, float scale, float distance,
                 float centre_x, float centre_y);

// One frame of steps: p3, p1, p2 are stepped and stored, then each stored
// value of 6.28 or more is wrapped, p3 first; then e3, e1, e2 the same way.
void advance_tumble_angles(TumbleAngles* angles, const TumbleAngles* steps);

}  // namespace vexil
