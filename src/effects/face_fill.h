// One face of a mesh handed to a filler or outlined: corners truncated from the vertex records.
#pragma once

#include <cstdint>

#include "common/records.h"
#include "render/fill.h"
#include "render/pipeline.h"

namespace vexil {

// A vertex as the fillers take it: screen position, texture coordinates,
// depth and shade, each coordinate truncated toward zero.
struct Corner {
  int32_t x, y, u, v, z, shade;
};

// A table of at least `count` corners, shared by every caller: it holds
// until the next call, which may move it.
Corner* corner_table(int32_t count);

// `env` takes the per-frame ex, ey as texture coordinates instead of the
// load-time u, v.
inline Corner face_corner(const Vertex* p, bool env) {
  return Corner{vertex_int(p->sx),    vertex_int(p->sy),    vertex_int(env ? p->ex : p->u),
                vertex_int(env ? p->ey : p->v), vertex_int(p->depth), p->shade};
}

// Every vertex of `mesh` once, into corner_table, after the frame's last
// write to its position, mapping and shade: a vertex is a corner of several
// faces, and each of them reads the same ints.
const Corner* mesh_corners(const Mesh* mesh, bool env);

// Whether a face of `mesh` is turned to the viewer in `sense`, on the
// vertices' float screen positions.
inline bool face_visible(const Mesh* mesh, const Face& face, int sense) {
  return faces_viewer(&mesh->vertices[face.i0], &mesh->vertices[face.i1],
                      &mesh->vertices[face.i2], sense);
}

// A face's corners in the table, in file order.
struct FaceCorners {
  const Corner *a, *b, *c;
};
inline FaceCorners face_corners(const Corner* table, const Face& face) {
  return FaceCorners{&table[face.i0], &table[face.i1], &table[face.i2]};
}

// The glowing outline of a face: brighten_line_10 a->b, b->c, c->a into
// frame_buf on the corners' screen positions, clipped to the page.
void outline_face(const Corner* a, const Corner* b, const Corner* c);
void outline_face(const Vertex* a, const Vertex* b, const Vertex* c);

// The face's corners handed to a filler.
inline void fill_face_textured(const Corner* a, const Corner* b, const Corner* c,
                               int32_t tex_width, const uint8_t* texture, uint8_t* dest) {
  fill_tri_textured_z(a->x, a->y, a->u, a->v, b->x, b->y, b->u, b->v, c->x, c->y, c->u, c->v,
                      tex_width, texture, 0, a->z, b->z, c->z, dest);
}
// The blend ignores the texture and its coordinates; they are handed over all
// the same, the environment mapping as u and v (corners taken with `env`).
inline void fill_face_blend(const Corner* a, const Corner* b, const Corner* c,
                            const uint8_t* texture, uint8_t* dest) {
  fill_tri_blend_z(a->x, a->y, a->u, a->v, b->x, b->y, b->u, b->v, c->x, c->y, c->u, c->v, 256,
                   texture, 0, a->z, b->z, c->z, dest);
}
inline void fill_face_lit(const Corner* a, const Corner* b, const Corner* c, int32_t tex_width,
                          const uint8_t* texture, uint8_t* dest) {
  fill_tri_textured_lit_z(a->x, a->y, a->u, a->v, a->shade, b->x, b->y, b->u, b->v, b->shade,
                          c->x, c->y, c->u, c->v, c->shade, tex_width, texture, a->z, b->z, c->z,
                          dest);
}

}  // namespace vexil
