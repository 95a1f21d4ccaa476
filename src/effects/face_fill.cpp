// One face of a mesh to a filler: each coordinate truncated toward zero from the stored floats.
#include "effects/face_fill.h"

#include <vector>

#include "common/buffers.h"
#include "display/shade.h"

namespace vexil {

namespace {

// One table serves every mesh and keeps its largest size, so a smaller mesh leaves old entries
// past its own count.
std::vector<Corner> corners;

}  // namespace

// A later call that needs more entries can move the table, which invalidates pointers returned
// earlier.
Corner* corner_table(int32_t count) {
  if (count > 0 && corners.size() < static_cast<size_t>(count))
    corners.resize(static_cast<size_t>(count));
  return corners.data();
}

// The result holds only until the next call, which overwrites the same entries.
const Corner* mesh_corners(const Mesh* mesh, bool env) {
  Corner* table = corner_table(mesh->vertex_count);
  for (int32_t n = 0; n < mesh->vertex_count; ++n) table[n] = face_corner(&mesh->vertices[n], env);
  return table;
}

// The edges run head to tail because the line walk skips its end point: b is left out of a-b and
// drawn as the start of b-c. Reversing one edge would brighten one corner twice and miss another.
void outline_face(const Corner* a, const Corner* b, const Corner* c) {
  brighten_line_10(a->x, a->y, b->x, b->y, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
  brighten_line_10(b->x, b->y, c->x, c->y, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
  brighten_line_10(c->x, c->y, a->x, a->y, frame_buf, 0, SCREEN_W, 0, SCREEN_H);
}

void outline_face(const Vertex* a, const Vertex* b, const Vertex* c) {
  // Local corners leave the shared table untouched.
  const Corner ka = face_corner(a, false), kb = face_corner(b, false), kc = face_corner(c, false);
  outline_face(&ka, &kb, &kc);
}

}  // namespace vexil
