// Steps shared by the 3D scenes 5 to 9: captions, face drawing, script and angle stepping.
#include "effects/scene_steps.h"

#include "assets/gif.h"
#include "common/buffers.h"
#include "common/numeric.h"
#include "common/rand.h"
#include "display/primitives.h"
#include "display/shade.h"
#include "effects/tables.h"
#include "render/fill.h"
#include "render/pipeline.h"

namespace vexil {

// Moves values between the per-frame state on vertices, lights and indexes and the loaders,
// fillers and blitters that do the drawing. map_env_normals supplies the ex, ey that the fill
// helpers read when `env` is set, and shade_vertices supplies the shade that fill_face_lit reads,
// so both run before a frame's faces are filled. The script, flicker and angle helpers each
// advance by one step per call and keep their value in range for the next frame.
void load_pictures(const PictureLoad* loads, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const PictureLoad& load = loads[i];
    uint8_t* pixels = load.pixels != nullptr ? *load.pixels + load.offset : nullptr;
    size_t size = load.pixels != nullptr ? static_cast<size_t>(PAGE_BYTES - load.offset) : 0;
    load_gif(load.name, 0, pixels, load.palette != nullptr ? *load.palette : nullptr, nullptr,
             nullptr, size);
  }
}

void draw_caption(const uint8_t* sprite, int32_t width, int32_t height, int32_t base_col,
                  int32_t base_row) {
  // Two statements: the column's draw is taken before the row's.
  int32_t col = base_col - demo_rand() % 10;
  // Both draws come from the shared generator, so adding or skipping a caption shifts later random
  // numbers. With base_row 100 and a draw of 37 the row is 93.
  int32_t row = base_row - demo_rand() % 10;
  blit_keyed(frame_buf, row, col, sprite, width, height, 0, SCREEN_W, 0, SCREEN_H, 0);
}

void outline_face(const Vertex* a, const Vertex* b, const Vertex* c) {
  // Each corner is truncated once and reused, so neighbouring edges meet on the same pixel.
  int32_t ax = trunc_to_int(a->sx), ay = trunc_to_int(a->sy);
  int32_t bx = trunc_to_int(b->sx), by = trunc_to_int(b->sy);
  int32_t cx = trunc_to_int(c->sx), cy = trunc_to_int(c->sy);
  brighten_line_10(ax, ay, bx, by, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
  brighten_line_10(bx, by, cx, cy, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
  brighten_line_10(cx, cy, ax, ay, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
}

namespace {

int32_t tex_u(const Vertex* p, bool env) { return vertex_int(env ? p->ex : p->u); }
int32_t tex_v(const Vertex* p, bool env) { return vertex_int(env ? p->ey : p->v); }
int32_t screen_x(const Vertex* p) { return vertex_int(p->sx); }
int32_t screen_y(const Vertex* p) { return vertex_int(p->sy); }
int32_t depth_of(const Vertex* p) { return vertex_int(p->depth); }

}  // namespace

void fill_face_textured(const Vertex* a, const Vertex* b, const Vertex* c, bool env,
                        int32_t tex_width, const uint8_t* texture, uint8_t* dest) {
  // The arguments are nearly all plain integers, so a swapped pair still compiles: x, y, u, v for
  // each corner, then the depths after the texture in the same a, b, c order.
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
  // The shade travels with its corner and is not truncated here.
  fill_tri_textured_lit_z(screen_x(a), screen_y(a), tex_u(a, env), tex_v(a, env), a->shade,
                          screen_x(b), screen_y(b), tex_u(b, env), tex_v(b, env), b->shade,
                          screen_x(c), screen_y(c), tex_u(c, env), tex_v(c, env), c->shade,
                          tex_width, texture, depth_of(a), depth_of(b), depth_of(c), dest);
}

void map_env_normals(Mesh* mesh, float m1, float m2, float m3) {
  for (int32_t i = 0; i < mesh->vertex_count; ++i) {
    Vertex* v = &mesh->vertices[i];
    // The rotation works on a copy of the stored normal, so m1 to m3 are whole angles, not
    // increments.
    Vec3 n = rotate_yzx(Vec3{v->nx, v->ny, v->nz}, m1, m2, m3);
    env_coords(n, 128.0f, 127.0f, v);
  }
}

void shade_vertices(Mesh* mesh, const Light* light, float K) {
  // Leaving here keeps whatever shades the vertices already had.
  if (mesh->face_count <= 0) return;
  for (int32_t i = 0; i < mesh->vertex_count; ++i) vertex_shade(&mesh->vertices[i], light, K);
}

void turn_light(Light* light, float angle) {
  // Starts from ux, uy, uz each time, so repeated calls do not add up.
  Vec3 d = rotate_zyx(Vec3{light->ux, light->uy, light->uz}, angle, angle, angle);
  light->dx = d.x;
  light->dy = d.y;
  light->dz = d.z;
}

const CameraFrame* script_frame(const CameraScript* script, int32_t index) {
  if (script == nullptr || script->frames == nullptr || script->frame_count <= 0) return nullptr;
  // Negative indexes go to 0 first because % would keep their sign; index 5 of 3 frames reads
  // frame 2.
  if (index < 0 || index >= script->frame_count) index = (index < 0 ? 0 : index % script->frame_count);
  return &script->frames[index];
}

int32_t next_script_index(int32_t index, const CameraScript* script) {
  ++index;
  // A script of two frames or more meets its count exactly; ">=" also brings
  // a one-frame script back to 0.
  if (script != nullptr && index >= script->frame_count) index = 0;
  return index;
}

void advance_flicker_index() {
  ++flicker_index;
  // Keeps the index within the 200 entries of flicker_table.
  if (flicker_index >= 200) flicker_index = 0;
}

float add_angle_step(float a, float step) { return a + step; }

float wrap_stored_angle(float a) {
  // Takes off one turn at most and leaves negative angles alone: 6.30 becomes about 0.02.
  if (static_cast<double>(a) >= 6.28) a = a + -6.28f;
  return a;
}

void palette_step_down_first(uint8_t* work, const uint8_t* target, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    // Testing before the decrement stops each component at its target, so none passes below 0; 10
    // with target 7 settles after three calls, and lower components are not raised.
    if (work[k] > target[k]) --work[k];
  }
}

}  // namespace vexil
