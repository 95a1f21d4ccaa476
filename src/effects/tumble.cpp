// Tumbling environment-mapped objects on a fixed camera: the puzzle and split-screen scenes.
#include "effects/tumble.h"

#include "effects/shading.h"
#include "effects/flicker.h"
#include "render/pipeline.h"

namespace vexil {

void tumble_mesh(Mesh* mesh, const TumbleAngles* angles, float scale, float distance,
                 float centre_x, float centre_y) {
  if (mesh == nullptr || mesh->vertices == nullptr) return;
  // The mapping of every vertex comes first, then every position.
  map_env_normals(mesh, angles->e1, angles->e2, angles->e3);
  for (int32_t i = 0; i < mesh->vertex_count; ++i) {
    Vertex* v = &mesh->vertices[i];
    // The size factor is applied before the turn, each product stored.
    Vec3 p{scale * v->x, scale * v->y, scale * v->z};
    p = rotate_yzx(p, angles->p1, angles->p2, angles->p3);
    project_simple(p, distance, centre_x, centre_y, v);
  }
}

namespace {

void step_three(float* first, float* second, float* third, float s1, float s2, float s3) {
  *first = add_angle_step(*first, s1);
  *second = add_angle_step(*second, s2);
  *third = add_angle_step(*third, s3);
  *first = wrap_stored_angle(*first);
  *second = wrap_stored_angle(*second);
  *third = wrap_stored_angle(*third);
}

}  // namespace

void advance_tumble_angles(TumbleAngles* angles, const TumbleAngles* steps) {
  step_three(&angles->p3, &angles->p1, &angles->p2, steps->p3, steps->p1, steps->p2);
  step_three(&angles->e3, &angles->e1, &angles->e2, steps->e3, steps->e1, steps->e2);
}

}  // namespace vexil
