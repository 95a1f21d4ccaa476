// Per-frame shading of a mesh through the pipeline's rotations and shade rule.
#include "effects/shading.h"

#include "render/pipeline.h"

namespace vexil {

// Derives a frame's mapping, shades and light direction from stored values. The normals and the
// light are rotated afresh from their unturned vectors, so the angles passed in are totals; a mesh
// without faces keeps its old shades.
void map_env_normals(Mesh* mesh, float m1, float m2, float m3) {
  for (int32_t i = 0; i < mesh->vertex_count; ++i) {
    Vertex* v = &mesh->vertices[i];
    Vec3 n = rotate_yzx(Vec3{v->nx, v->ny, v->nz}, m1, m2, m3);
    env_coords(n, 128.0f, 127.0f, v);
  }
}

void shade_vertices(Mesh* mesh, const Light* light, float K) {
  if (mesh->face_count <= 0) return;
  for (int32_t i = 0; i < mesh->vertex_count; ++i) vertex_shade(&mesh->vertices[i], light, K);
}

void turn_light(Light* light, float angle) {
  Vec3 d = rotate_zyx(Vec3{light->ux, light->uy, light->uz}, angle, angle, angle);
  light->dx = d.x;
  light->dy = d.y;
  light->dz = d.z;
}

}  // namespace vexil
