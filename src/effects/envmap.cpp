// Environment-mapped spinning meshes on a fixed camera: the star and spike scenes.
#include "effects/envmap.h"

#include <cstring>

#include "common/buffers.h"
#include "effects/face_fill.h"
#include "effects/shading.h"
#include "effects/tables.h"
#include "render/pipeline.h"

namespace vexil {

namespace {

constexpr float ENV_DISTANCE = 128.0f;
constexpr float ENV_CENTRE_Y = 100.0f;
constexpr int32_t WIREFRAME_FLICKER = 28;
constexpr int32_t NEGATIVE_FLICKER = 30;
constexpr int32_t NEGATIVE_BYTES = 384;  // colours 0..127 only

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
    // The normals turn by their own angles, about y, then z, then x.
    map_env_normals(mesh, angles->normal_y, angles->normal_z, angles->normal_x);
    for (int32_t i = 0; i < mesh->vertex_count; ++i) {
      Vertex* v = &verts[i];
      Vec3 p = rotate_zyx(Vec3{v->x, v->y, v->z}, angles->pos_z, angles->pos_y, angles->pos_x);
      project_simple(p, ENV_DISTANCE, centre_x, ENV_CENTRE_Y, v);
    }
    const Corner* corners = mesh_corners(mesh, true);
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      const Face* face = &mesh->faces[f];
      if (!face_visible(mesh, *face, +1)) continue;
      const auto [a, b, c] = face_corners(corners, *face);
      if (wireframe)
        outline_face(a, b, c);
      else
        fill_face_textured(a, b, c, 256, texture, frame_buf);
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
