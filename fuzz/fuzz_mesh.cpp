// libFuzzer target: the mesh loader over any bytes; the first byte picks the file's row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "assets/mesh.h"
#include "fuzz_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_log_to_nowhere();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int id = data[0] % vexil::MESH_FILE_COUNT;
  vexil::MeshSet set{};
  if (vexil::load_mesh_memory(id, data + 1, size - 1, &set) != 0) return 0;
  // Every face index of a loaded set lies in its object.
  for (int i = 0; i < set.object_count; ++i) {
    vexil::Mesh* m = &set.objects[i];
    for (int j = 0; j < m->face_count; ++j) {
      const vexil::Face& f = m->faces[j];
      if (f.i0 < 0 || f.i0 >= m->vertex_count || f.i1 < 0 || f.i1 >= m->vertex_count || f.i2 < 0 ||
          f.i2 >= m->vertex_count)
        std::abort();
    }
  }
  vexil::free_mesh_set(&set);
  return 0;
}
