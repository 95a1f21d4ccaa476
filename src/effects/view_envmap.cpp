// Faces mapped by the view direction: the whirl and rotozoom-house scenes.
#include "effects/view_envmap.h"

#include <cmath>

#include "common/numeric.h"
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

Corner view_env_corner(const Vertex* v, float centre_x, float centre_y) {
  return Corner{screen(v->sx, centre_x), screen(v->sy, centre_y), map(v->ex), map(v->ey),
                vertex_int(v->depth), v->shade};
}

void draw_view_env_face(const Vertex* a, const Vertex* b, const Vertex* c, int sense,
                        float centre_x, float centre_y, const uint8_t* texture, uint8_t* dest) {
  const Corner ka = view_env_corner(a, centre_x, centre_y);
  const Corner kb = view_env_corner(b, centre_x, centre_y);
  const Corner kc = view_env_corner(c, centre_x, centre_y);
  draw_view_env_face(a, b, c, &ka, &kb, &kc, sense, texture, dest);
}

}  // namespace vexil
