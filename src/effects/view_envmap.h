// Faces mapped by the view direction: the whirl and rotozoom-house scenes.
#pragma once

#include <cstdint>

#include "common/records.h"

namespace vexil {

// One face whose corners' sx, sy are relative to the centre (centre_x,
// centre_y): for a, then b, then c the unit direction from the eye,
// (sx, sy, depth) / |(sx, sy, depth)|, goes into ex, ey, ez; then the face,
// when faces_viewer passes in `sense` on (sx, sy), is filled into `dest`
// from the 256x256 texture at u = 128 ex + 127, v = 128 ey + 127.
void draw_view_env_face(Vertex* a, Vertex* b, Vertex* c, int sense, float centre_x,
                        float centre_y, const uint8_t* texture, uint8_t* dest);

}  // namespace vexil
