// One face of a mesh handed to a filler or outlined: corners truncated from the vertex records.
#pragma once

#include <cstdint>

#include "common/records.h"

namespace vexil {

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

}  // namespace vexil
