// Faces mapped by the view direction: the whirl and rotozoom-house scenes.
#pragma once

#include <cstdint>

#include "common/records.h"
#include "effects/face_fill.h"

namespace vexil {

// The unit direction from the eye, (sx, sy, depth) / |(sx, sy, depth)|,
// into ex, ey, ez; sx and sy are relative to the centre.
void view_direction(Vertex* v);

// A corner whose sx, sy are relative to the centre (centre_x, centre_y) and
// whose ex, ey are its view_direction: the screen position with the centre
// added, the texel u = 128 ex + 127, v = 128 ey + 127.
Corner view_env_corner(const Vertex* v, float centre_x, float centre_y);

// One face from its vertices (for the culling) and their view_env_corner:
// when faces_viewer passes in `sense` on (sx, sy), it is filled into `dest`
// from the 256x256 texture.
inline void draw_view_env_face(const Vertex* a, const Vertex* b, const Vertex* c,
                               const Corner* ka, const Corner* kb, const Corner* kc, int sense,
                               const uint8_t* texture, uint8_t* dest) {
  if (faces_viewer(a, b, c, sense)) fill_face_textured(ka, kb, kc, 256, texture, dest);
}
// The same with the corners taken from the vertices here.
void draw_view_env_face(const Vertex* a, const Vertex* b, const Vertex* c, int sense,
                        float centre_x, float centre_y, const uint8_t* texture, uint8_t* dest);

}  // namespace vexil
