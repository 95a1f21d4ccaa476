// One face of a mesh to a filler: each coordinate truncated toward zero from the stored floats.
#include "effects/face_fill.h"

#include "common/buffers.h"
#include "common/numeric.h"
#include "display/shade.h"
#include "render/fill.h"
#include "render/pipeline.h"

namespace vexil {

// Turns the projected corners of one mesh face into whole numbers and passes them on, either as
// three brightened edges or to one of three depth-taking triangle fillers. The corners must
// already be projected, since sx, sy and depth are read as stored. The outline goes to frame_buf
// and uses no depth, while the fills write to the caller's dest.
void outline_face(const Vertex* a, const Vertex* b, const Vertex* c) {
  int32_t ax = trunc_to_int(a->sx), ay = trunc_to_int(a->sy);
  int32_t bx = trunc_to_int(b->sx), by = trunc_to_int(b->sy);
  int32_t cx = trunc_to_int(c->sx), cy = trunc_to_int(c->sy);
  // The line walk leaves out its end point, so each edge leaves its last corner to the next one.
  // From (0,0) to (5,0) it brightens x 0 to 4, and b->c then starts on (5,0). Keep the a, b, c, a
  // order, or corners are brightened twice or missed.
  brighten_line_10(ax, ay, bx, by, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
  brighten_line_10(bx, by, cx, cy, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
  brighten_line_10(cx, cy, ax, ay, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
}

namespace {

// With env set, ex and ey must hold this frame's values before the fill.
int32_t tex_u(const Vertex* p, bool env) { return vertex_int(env ? p->ex : p->u); }
int32_t tex_v(const Vertex* p, bool env) { return vertex_int(env ? p->ey : p->v); }
int32_t screen_x(const Vertex* p) { return vertex_int(p->sx); }
int32_t screen_y(const Vertex* p) { return vertex_int(p->sy); }
int32_t depth_of(const Vertex* p) { return vertex_int(p->depth); }

}  // namespace

void fill_face_textured(const Vertex* a, const Vertex* b, const Vertex* c, bool env,
                        int32_t tex_width, const uint8_t* texture, uint8_t* dest) {
  fill_tri_textured_z(screen_x(a), screen_y(a), tex_u(a, env), tex_v(a, env), screen_x(b),
                      screen_y(b), tex_u(b, env), tex_v(b, env), screen_x(c), screen_y(c),
                      tex_u(c, env), tex_v(c, env), tex_width, texture, 0, depth_of(a),
                      depth_of(b), depth_of(c), dest);
}

void fill_face_blend(const Vertex* a, const Vertex* b, const Vertex* c, const uint8_t* texture,
                     uint8_t* dest) {
  // The blend ignores the texture and its coordinates; they are handed over
  // all the same, the environment mapping as u and v.
  fill_tri_blend_z(screen_x(a), screen_y(a), tex_u(a, true), tex_v(a, true), screen_x(b),
                   screen_y(b), tex_u(b, true), tex_v(b, true), screen_x(c), screen_y(c),
                   tex_u(c, true), tex_v(c, true), 256, texture, 0, depth_of(a), depth_of(b),
                   depth_of(c), dest);
}

void fill_face_lit(const Vertex* a, const Vertex* b, const Vertex* c, bool env, int32_t tex_width,
                   const uint8_t* texture, uint8_t* dest) {
  // Unlike the coordinates, shade is passed as stored, after each corner's u and v.
  fill_tri_textured_lit_z(screen_x(a), screen_y(a), tex_u(a, env), tex_v(a, env), a->shade,
                          screen_x(b), screen_y(b), tex_u(b, env), tex_v(b, env), b->shade,
                          screen_x(c), screen_y(c), tex_u(c, env), tex_v(c, env), c->shade,
                          tex_width, texture, depth_of(a), depth_of(b), depth_of(c), dest);
}

}  // namespace vexil
