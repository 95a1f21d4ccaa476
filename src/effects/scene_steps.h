// Steps shared by the 3D scenes 5 to 9: captions, face drawing, script and angle stepping.
#pragma once

#include <cstdint>

#include "common/records.h"

namespace vexil {

// One picture a scene loads on entry: its pixels go to the page *pixels at
// byte `offset` (none when pixels is null), its palette to *palette (none
// when null). Every destination is a 64000-byte page.
struct PictureLoad {
  const char* name;
  uint8_t* const* pixels;
  int32_t offset;
  uint8_t* const* palette;
};
// load_gif of each row in order, from file offset 0; results are not looked at.
void load_pictures(const PictureLoad* loads, int32_t count);

// A caption that shakes: the column draws its random number first, then the
// row, each (demo_rand() mod 10) below its base. Keyed on 0 into frame_buf,
// clipped to the page.
void draw_caption(const uint8_t* sprite, int32_t width, int32_t height, int32_t base_col,
                  int32_t base_row);

// The glowing outline of a face: brighten_line_10 a->b, b->c, c->a into
// frame_buf on the truncated screen corners, clipped to the page.
void outline_face(const Vertex* a, const Vertex* b, const Vertex* c);

// The face's corners handed to a filler, each coordinate truncated toward
// zero. `env` selects the per-frame ex, ey as texture coordinates instead of
// the load-time u, v.
void fill_face_textured(const Vertex* a, const Vertex* b, const Vertex* c, bool env,
                        int32_t tex_width, const uint8_t* texture, uint8_t* dest);
void fill_face_blend(const Vertex* a, const Vertex* b, const Vertex* c, const uint8_t* texture,
                     uint8_t* dest);
void fill_face_lit(const Vertex* a, const Vertex* b, const Vertex* c, bool env, int32_t tex_width,
                   const uint8_t* texture, uint8_t* dest);

// Environment coordinates of every vertex of one object: the normal rotated
// about y by m1, about z by m2, about x by m3, then 128 * n' + 127.
void map_env_normals(Mesh* mesh, float m1, float m2, float m3);

// vertex_shade of every vertex of one object under the light, once per
// frame: a vertex shared by several faces gets the same shade each time, so
// the faces read it from the vertex. Nothing is written for an object
// without faces.
void shade_vertices(Mesh* mesh, const Light* light, float K);

// The light's current direction: its unit direction turned by one angle
// about z, y and x.
void turn_light(Light* light, float angle);

// Frame `index` of a camera script; null when the script has no frames. An
// index past the end (a script of one frame) reads frame index mod count.
const CameraFrame* script_frame(const CameraScript* script, int32_t index);
// The next script index: +1, back to 0 on reaching the frame count.
int32_t next_script_index(int32_t index, const CameraScript* script);

// The next flicker_index: +1, from 199 back to 0.
void advance_flicker_index();

// The angle steps of scenes that store every sum first and test the stored
// float afterwards (unlike advance_angle, which tests the unrounded sum).
float add_angle_step(float a, float step);  // the float sum
float wrap_stored_angle(float a);           // + -6.2800002 once a >= 6.28

// The first `count` palette components of work above their target step down by 1.
void palette_step_down_first(uint8_t* work, const uint8_t* target, int32_t count);

}  // namespace vexil
