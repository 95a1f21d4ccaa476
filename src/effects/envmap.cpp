// Environment-mapped spinning meshes on a fixed camera: the star and spike scenes.
#include "effects/envmap.h"

#include <cstring>

#include "common/buffers.h"
#include "common/numeric.h"
#include "display/shade.h"
#include "effects/tables.h"
#include "render/fill.h"
#include "render/pipeline.h"

namespace vexil {

namespace {

constexpr float ENV_DISTANCE = 128.0f;
constexpr float ENV_CENTRE_Y = 100.0f;
constexpr float ENV_SCALE = 128.0f;   // the normal's -1..1 spans the map...
constexpr float ENV_CENTRE = 127.0f;  // ...from -1 to 255
constexpr int32_t WIREFRAME_FLICKER = 28;
constexpr int32_t NEGATIVE_FLICKER = 30;
constexpr int32_t NEGATIVE_BYTES = 384;  // colours 0..127 only

bool face_in_object(const Face* f, int32_t vertex_count) {
  return f->i0 >= 0 && f->i0 < vertex_count && f->i1 >= 0 && f->i1 < vertex_count &&
         f->i2 >= 0 && f->i2 < vertex_count;
}

}  // namespace

void draw_envmap_mesh(Mesh* meshes, int32_t count, const SpinAngles* angles,
                      const uint8_t* texture, float centre_x) {
  if (meshes == nullptr) return;
  // One flicker value for the whole frame: high values turn every face to wire.
  bool wireframe = flicker_table[flicker_index] >= WIREFRAME_FLICKER;
  for (int32_t k = 0; k < count; ++k) {
    Mesh* mesh = &meshes[k];
    Vertex* verts = mesh->vertices;
    if (verts == nullptr) continue;
    for (int32_t i = 0; i < mesh->vertex_count; ++i) {
      Vertex* v = &verts[i];
      // The normals turn by their own angles, about y, then z, then x.
      Vec3 n = rotate_yzx(Vec3{v->nx, v->ny, v->nz}, angles->normal_y, angles->normal_z,
                          angles->normal_x);
      env_coords(n, ENV_SCALE, ENV_CENTRE, v);
      Vec3 p = rotate_zyx(Vec3{v->x, v->y, v->z}, angles->pos_z, angles->pos_y, angles->pos_x);
      project_simple(p, ENV_DISTANCE, centre_x, ENV_CENTRE_Y, v);
    }
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      const Face* face = &mesh->faces[f];
      if (!face_in_object(face, mesh->vertex_count)) continue;
      const Vertex* a = &verts[face->i0];
      const Vertex* b = &verts[face->i1];
      const Vertex* c = &verts[face->i2];
      if (!faces_viewer(a, b, c, +1)) continue;
      if (!wireframe) {
        fill_tri_textured_z(trunc_to_int(a->sx), trunc_to_int(a->sy), trunc_to_int(a->ex),
                            trunc_to_int(a->ey), trunc_to_int(b->sx), trunc_to_int(b->sy),
                            trunc_to_int(b->ex), trunc_to_int(b->ey), trunc_to_int(c->sx),
                            trunc_to_int(c->sy), trunc_to_int(c->ex), trunc_to_int(c->ey), 256,
                            texture, 0, trunc_to_int(a->depth), trunc_to_int(b->depth),
                            trunc_to_int(c->depth), frame_buf);
      } else {
        int32_t ax = trunc_to_int(a->sx), ay = trunc_to_int(a->sy);
        int32_t bx = trunc_to_int(b->sx), by = trunc_to_int(b->sy);
        int32_t cx = trunc_to_int(c->sx), cy = trunc_to_int(c->sy);
        brighten_line_10(ax, ay, bx, by, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
        brighten_line_10(bx, by, cx, cy, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
        brighten_line_10(cx, cy, ax, ay, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
      }
    }
  }
}

void flash_negative_half() {
  if (flicker_table[flicker_index] >= NEGATIVE_FLICKER)
    std::memcpy(palette_aux, palette_neg, NEGATIVE_BYTES);
}

void advance_spin_angles(SpinAngles* angles) {
  angles->pos_x = advance_angle(angles->pos_x, 0.05f);
  angles->pos_y = advance_angle(angles->pos_y, 0.03f);
  angles->pos_z = advance_angle(angles->pos_z, 0.07f);
  angles->normal_x = advance_angle(angles->normal_x, 0.03f);
  angles->normal_y = advance_angle(angles->normal_y, 0.08f);
  angles->normal_z = advance_angle(angles->normal_z, 0.04f);
}

}  // namespace vexil
