// Faces mapped by the view direction: the whirl and rotozoom-house scenes.
#pragma once

#include <cstdint>

#include "common/records.h"

namespace vexil {

// The unit direction from the eye, (sx, sy, depth) / |(sx, sy, depth)|,
// into ex, ey, ez; sx and sy are relative to the centre.
void view_direction(Vertex* v);

// One face whose corners' sx, sy are relative to the centre (centre_x,
// centre_y) and whose ex, ey are their view_direction: when faces_viewer
// passes in `sense` on (sx, sy), it is filled into `dest` from the 256x256
// texture at u = 128 ex + 127, v = 128 ey + 127.
void draw_view_env_face(const Vertex* a, const Vertex* b, const Vertex* c, int sense,
                        float centre_x, float centre_y, const uint8_t* texture, uint8_t* dest);

}  // namespace vexil
