// Faces mapped by the view direction: the whirl and rotozoom-house scenes.
#include "effects/view_envmap.h"

#include <cmath>

#include "common/numeric.h"
#include "render/fill.h"
#include "render/pipeline.h"

namespace vexil {

// The reciprocal length is stored as a float before it scales the three
// coordinates. A corner at the eye itself (all three 0) gets NaN, which the
// conversion to int makes 0.
void view_direction(Vertex* v) {
  const double len2 = static_cast<double>(v->sx) * v->sx + static_cast<double>(v->sy) * v->sy +
                      static_cast<double>(v->depth) * v->depth;
  const float k = static_cast<float>(1.0 / std::sqrt(len2));
  v->ex = v->sx * k;
  v->ey = v->sy * k;
  v->ez = v->depth * k;
}

namespace {

int32_t screen(float coord, float centre) {
  return vertex_int(static_cast<double>(coord) + centre);
}

int32_t map(float e) { return vertex_int(128.0 * e + 127.0); }

}  // namespace

void draw_view_env_face(const Vertex* a, const Vertex* b, const Vertex* c, int sense,
                        float centre_x, float centre_y, const uint8_t* texture, uint8_t* dest) {
  if (!faces_viewer(a, b, c, sense)) return;
  fill_tri_textured_z(screen(a->sx, centre_x), screen(a->sy, centre_y), map(a->ex), map(a->ey),
                      screen(b->sx, centre_x), screen(b->sy, centre_y), map(b->ex), map(b->ey),
                      screen(c->sx, centre_x), screen(c->sy, centre_y), map(c->ex), map(c->ey),
                      256, texture, 0, vertex_int(a->depth), vertex_int(b->depth),
                      vertex_int(c->depth), dest);
}

}  // namespace vexil
