// libFuzzer target: a loaded mesh drawn through every filler under both camera models.
// Input as for fuzz_mesh: the first byte picks the file's row, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/numeric.h"
#include "effects/envmap.h"
#include "effects/face_fill.h"
#include "effects/shading.h"
#include "effects/tables.h"
#include "effects/view_envmap.h"
#include "show/show.h"
#include "fuzz_log.h"
#include "render/fill.h"
#include "render/pipeline.h"

namespace {

// Textures of exactly the sizes the fillers assume for each row width, so a
// read past one is seen by the address checker.
std::vector<uint8_t> tex_128, tex_256, tex_320;

std::vector<uint8_t> texture_of(int32_t width) {
  std::vector<uint8_t> t(static_cast<size_t>(vexil::texture_bytes_for_width(width)));
  for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  return t;
}

// Every filler over one face whose corners hold screen positions and depths.
void fill_all(const vexil::Vertex* a, const vexil::Vertex* b, const vexil::Vertex* c) {
  using namespace vexil;
  fill_face_textured(a, b, c, false, 256, tex_256.data(), frame_buf);
  fill_face_textured(a, b, c, true, 128, tex_128.data(), frame_buf);
  fill_face_textured(a, b, c, false, 320, tex_320.data(), frame_buf);
  fill_face_blend(a, b, c, tex_256.data(), frame_buf);
  fill_face_lit(a, b, c, false, 256, tex_256.data(), frame_buf);
  fill_face_lit(a, b, c, true, 128, tex_128.data(), frame_buf);
  outline_face(a, b, c);
}

// Flat and Gouraud take the truncated corners directly.
void fill_flat_gouraud(const vexil::Vertex* a, const vexil::Vertex* b, const vexil::Vertex* c) {
  using namespace vexil;
  auto t = [](float f) { return trunc_to_int(f); };
  fill_tri_flat_z(t(a->sx), t(a->sy), t(a->depth), t(b->sx), t(b->sy), t(b->depth), t(c->sx),
                  t(c->sy), t(c->depth), a->shade, frame_buf);
  fill_tri_gouraud_z(t(a->sx), t(a->sy), t(a->depth), t(b->sx), t(b->sy), t(b->depth), t(c->sx),
                     t(c->sy), t(c->depth), a->shade, b->shade, c->shade, frame_buf);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_log_to_nowhere();
  if (!vexil::alloc_buffers()) std::abort();
  vexil::build_tables();
  vexil::compute_focal_constants();
  for (int i = 0; i < vexil::LIGHT_TABLE_BYTES; ++i)
    vexil::light_table[i] = static_cast<uint8_t>(i * 13);
  tex_128 = texture_of(128);
  tex_256 = texture_of(256);
  tex_320 = texture_of(320);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexil;
  if (size < 1) return 0;
  int id = data[0] % MESH_FILE_COUNT;
  MeshSet set{};
  if (load_mesh_memory(id, data + 1, size - 1, &set) != 0) return 0;

  // The fixed camera of the spinning scenes, as the star and spike draw it.
  SpinAngles angles{0.3f, 1.1f, 2.5f, 0.7f, 4.0f, 5.9f};
  flicker_index = 0;
  draw_envmap_mesh(set.objects, set.object_count, &angles, tex_256.data(), 160.0f);
  flicker_index = 199;  // the other flicker value: wireframes instead of faces
  draw_envmap_mesh(set.objects, set.object_count, &angles, tex_256.data(), 160.0f);

  // Two look-at cameras: an ordinary one, and one from the file's own light
  // to its first vertex (any floats, the same point, NaN).
  CameraFrame frames[2] = {};
  frames[0].px = 0.0f; frames[0].py = 40.0f; frames[0].pz = -300.0f;
  frames[1].px = set.light != nullptr ? set.light->px : 0.0f;
  frames[1].py = set.light != nullptr ? set.light->py : 0.0f;
  frames[1].pz = set.light != nullptr ? set.light->pz : 0.0f;
  if (set.object_count > 0 && set.objects[0].vertex_count > 0) {
    frames[1].tx = set.objects[0].vertices[0].x;
    frames[1].ty = set.objects[0].vertices[0].y;
    frames[1].tz = set.objects[0].vertices[0].z;
  }
  if (set.light != nullptr) turn_light(set.light, 0.9f);

  // Faces drawn per input over the three cameras: each face goes through ten
  // fillers, and a face may cover the page, so the budget keeps one input
  // within a second or so under the sanitizers.
  int budget = 768;
  for (int model = 0; model < 3; ++model) {
    clear_zbuffer();
    CameraBasis basis = camera_from_frame(&frames[model == 2 ? 1 : 0]);
    for (int k = 0; k < set.object_count; ++k) {
      Mesh* m = &set.objects[k];
      map_env_normals(m, 0.2f, 0.4f, 0.6f);
      for (int i = 0; i < m->vertex_count; ++i) {
        Vertex* v = &m->vertices[i];
        Vec3 p = rotate_zyx(Vec3{v->x, v->y, v->z}, 0.5f, 1.5f, 2.5f);
        if (model == 0)
          project_simple(p, 128.0f, 160.0f, 100.0f, v);
        else
          project_lookat(&basis, p, 160.0f, 100.0f, v);
        if (set.light != nullptr) vertex_shade(v, set.light, 127.0f);
      }
      for (int f = 0; f < m->face_count && budget > 0; ++f, --budget) {
        const Face* face = &m->faces[f];
        Vertex* a = &m->vertices[face->i0];
        Vertex* b = &m->vertices[face->i1];
        Vertex* c = &m->vertices[face->i2];
        fill_flat_gouraud(a, b, c);
        fill_all(a, b, c);
        // The view-direction mapping takes corners relative to the centre.
        draw_view_env_face(a, b, c, model == 0 ? +1 : -1, 160.0f, 100.0f, tex_256.data(),
                           frame_buf);
      }
    }
  }
  free_mesh_set(&set);
  return 0;
}
