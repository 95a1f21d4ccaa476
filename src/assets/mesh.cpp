// Mesh files: the thirteen ".qvr" loaders, one routine driven by one table of rows.
#include "assets/mesh.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/data_file.h"
#include "common/rand.h"
#include "common/state.h"

namespace vexil {

MeshSet vexil_set;
MeshSet spike_set;
MeshSet star_set;
MeshSet prince_set;
MeshSet brain_set;
MeshSet starpth_set;
MeshSet ball_set;
MeshSet radio_set;
MeshSet puzzle_set;
MeshSet dual_set;
MeshSet amorph_set;
MeshSet house_set;
MeshSet whirl_set;

namespace {

// What differs between the thirteen files. Positions are divided by
// `divisor` (a double; the quotient rounded to float), or halved when the
// divisor is 0.
struct MeshFileRow {
  const char* file;
  const char* found_name;    // in the log line of a found file
  const char* missing_name;  // in the not-found line
  double divisor;
  double u_scale;
  double v_scale;
  bool scale_texture;
  bool swap_yz;        // vertices stored with y and z exchanged
  bool path_only;      // a path of points: no normals, no light direction
  int jitter_object;   // object whose vertices are shaken at load, or -1
  MeshSet* set;
};

const MeshFileRow MESH_FILES[MESH_FILE_COUNT] = {
    {"meshes\\vexil00.qvr", "vexil00.qvr", "vexil00.qvr", 2.5, 128, 128, true, true, false, 6, &vexil_set},
    {"meshes\\spike.qvr", "Spike.qvr", "spike.qvr", 1.5, 256, 256, true, false, false, -1, &spike_set},
    {"meshes\\Star.qvr", "Star.qvr", "star.qvr", 2.5, 256, 256, true, false, false, -1, &star_set},
    {"meshes\\prince.qvr", "Prince.qvr", "prince.qvr", 0.0, 256, 256, true, true, false, -1, &prince_set},
    {"meshes\\brain.qvr", "Brain.qvr", "brain.qvr", 6.8, 256, 256, true, false, false, -1, &brain_set},
    {"meshes\\starpth.qvr", "starpth.qvr", "starpth.qvr", 3.0, 1, 1, false, false, true, -1, &starpth_set},
    {"meshes\\3dball.qvr", "3dball.qvr", "3dball.qvr", 2.2, 256, 256, true, false, false, -1, &ball_set},
    {"meshes\\radio.qvr", "radio.qvr", "radio.qvr", 1.8, 128, 128, true, true, false, -1, &radio_set},
    {"meshes\\puzzle.qvr", "puzzle.qvr", "puzzle.qvr", 0.0, 256, 256, true, false, false, -1, &puzzle_set},
    {"meshes\\dual.qvr", "Dual.qvr", "dual.qvr", 6.0, 256, 256, true, false, false, -1, &dual_set},
    {"meshes\\amorph.qvr", "Amorph.qvr", "amorph.qvr", 6.0, 320, 200, true, false, false, -1, &amorph_set},
    {"meshes\\house.qvr", "House.qvr", "House.qvr", 0.0, 256, 256, true, false, false, -1, &house_set},
    {"meshes\\whirl.qvr", "whirl.qvr", "whirl.qvr", 0.0, 256, 256, true, false, false, -1, &whirl_set},
};

constexpr size_t HEADER_BYTES = 3;
constexpr size_t VERTEX_BYTES = 20;
constexpr size_t FACE_BYTES = 12;
constexpr size_t LIGHT_BYTES = 12;

int32_t read_i32(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  return static_cast<int32_t>(v);
}

float read_f32(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(read_i32(p));
  float f;
  std::memcpy(&f, &v, sizeof f);
  return f;
}

float scale_position(const MeshFileRow& row, float c) {
  if (row.divisor == 0.0) return static_cast<float>(static_cast<double>(c) * 0.5);
  return static_cast<float>(static_cast<double>(c) / row.divisor);
}

// 1 / sqrt(y*y + x*x + z*z) in double, rounded to float; each product of a
// component with it rounded to float. A zero-length vector gives (0, 0, 0).
void unit_vector(float x, float y, float z, float* ux, float* uy, float* uz) {
  double length_sq = static_cast<double>(y) * y + static_cast<double>(x) * x + static_cast<double>(z) * z;
  if (!(length_sq > 0.0)) {
    *ux = *uy = *uz = 0.0f;
    return;
  }
  float s = static_cast<float>(1.0 / std::sqrt(length_sq));
  *ux = static_cast<float>(static_cast<double>(x) * s);
  *uy = static_cast<float>(static_cast<double>(y) * s);
  *uz = static_cast<float>(static_cast<double>(z) * s);
}

void log_line(const char* format, int a = 0, int b = 0, int c = 0, int d = 0) {
  if (opt_log == 1) log_printf(format, a, b, c, d);
}

void free_objects(Mesh* objects, int32_t count, Light* light) {
  if (objects != nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      std::free(objects[i].vertices);
      std::free(objects[i].faces);
    }
  }
  std::free(objects);
  std::free(light);
}

// The load proper, from the bytes after the base offset. The set is written
// only when the whole file loaded.
int load_mesh_bytes(const MeshFileRow& row, const uint8_t* data, size_t size, MeshSet* out) {
  if (opt_log == 1) log_printf(" - %s\n", row.found_name);
  if (size < HEADER_BYTES + 4) {
    log_line(" . Fatal Error: file ends before its object count.\n");
    return -1;
  }
  const int32_t object_count = read_i32(data + HEADER_BYTES);
  size_t pos = HEADER_BYTES + 4;
  if (object_count < 0 || static_cast<uint64_t>(object_count) * 8 > size - pos) {
    log_line(" . Fatal Error: object count %d does not fit the file.\n", object_count);
    return -1;
  }
  const size_t n = static_cast<size_t>(object_count);
  std::vector<int32_t> vertex_counts(n);
  std::vector<int32_t> face_counts(n);
  for (size_t i = 0; i < n; ++i) {
    vertex_counts[i] = read_i32(data + pos);
    face_counts[i] = read_i32(data + pos + 4);
    pos += 8;
  }

  log_line(" . %d objects\n", object_count);
  for (size_t i = 0; i < n; ++i) {
    log_line(" # Object %d: %d vertices, %d faces\n", static_cast<int>(i), vertex_counts[i], face_counts[i]);
  }

  // Every count must be non-negative and the data it announces in the file.
  uint64_t needed = pos + LIGHT_BYTES;
  for (size_t i = 0; i < n; ++i) {
    if (vertex_counts[i] < 0 || face_counts[i] < 0) {
      log_line(" . Fatal Error: object %d has a negative count.\n", static_cast<int>(i));
      return -1;
    }
    // Checked object by object, so the sum stays far from overflowing.
    needed += static_cast<uint64_t>(vertex_counts[i]) * VERTEX_BYTES +
              static_cast<uint64_t>(face_counts[i]) * FACE_BYTES;
    if (needed > size) break;
  }
  if (needed > size) {
    log_line(" . Fatal Error: file ends early.\n");
    return -1;
  }

  // Fields the load leaves unset are 0.
  Mesh* objects = static_cast<Mesh*>(std::calloc(n > 0 ? n : 1, sizeof(Mesh)));
  Light* light = static_cast<Light*>(std::calloc(1, sizeof(Light)));
  if (objects == nullptr || light == nullptr) {
    free_objects(objects, 0, light);
    return -1;
  }
  for (size_t i = 0; i < n; ++i) {
    objects[i].vertex_count = vertex_counts[i];
    objects[i].face_count = face_counts[i];
    objects[i].vertices = static_cast<Vertex*>(
        std::calloc(vertex_counts[i] > 0 ? static_cast<size_t>(vertex_counts[i]) : 1, sizeof(Vertex)));
    objects[i].faces = static_cast<Face*>(
        std::calloc(face_counts[i] > 0 ? static_cast<size_t>(face_counts[i]) : 1, sizeof(Face)));
    if (objects[i].vertices == nullptr || objects[i].faces == nullptr) {
      free_objects(objects, object_count, light);
      return -1;
    }
  }

  for (size_t i = 0; i < n; ++i) {
    Mesh* mesh = &objects[i];
    const bool jitter = static_cast<int>(i) == row.jitter_object;
    for (int32_t j = 0; j < mesh->vertex_count; ++j) {
      Vertex* v = &mesh->vertices[j];
      const uint8_t* p = data + pos;
      v->x = scale_position(row, read_f32(p));
      v->y = scale_position(row, read_f32(p + 4));
      v->z = scale_position(row, read_f32(p + 8));
      v->u = read_f32(p + 12);
      v->v = read_f32(p + 16);
      pos += VERTEX_BYTES;
      if (row.swap_yz) {
        float t = v->y;
        v->y = v->z;
        v->z = t;
      }
      if (row.scale_texture) {
        v->u = static_cast<float>(static_cast<double>(v->u) * row.u_scale);
        v->v = static_cast<float>(static_cast<double>(v->v) * row.v_scale);
      }
      if (jitter) {
        // Four draws per vertex, in this order: x, y, z offsets of -50..49,
        // then a shade of 31..93.
        v->x = static_cast<float>(static_cast<double>(v->x) + (demo_rand() % 100 - 50));
        v->y = static_cast<float>(static_cast<double>(v->y) + (demo_rand() % 100 - 50));
        v->z = static_cast<float>(static_cast<double>(v->z) + (demo_rand() % 100 - 50));
        v->shade = demo_rand() % 63 + 31;
      }
    }
    for (int32_t j = 0; j < mesh->face_count; ++j) {
      Face* f = &mesh->faces[j];
      f->i0 = read_i32(data + pos);
      f->i1 = read_i32(data + pos + 4);
      f->i2 = read_i32(data + pos + 8);
      pos += FACE_BYTES;
      const int32_t corners[3] = {f->i0, f->i1, f->i2};
      for (int32_t corner : corners) {
        if (corner < 0 || corner >= mesh->vertex_count) {
          log_line(" . Fatal Error: face %d of object %d uses vertex %d of %d.\n", j, static_cast<int>(i),
                   corner, mesh->vertex_count);
          free_objects(objects, object_count, light);
          return -1;
        }
      }
    }
  }

  // The light's y and z are exchanged in every file.
  light->px = read_f32(data + pos);
  light->pz = read_f32(data + pos + 4);
  light->py = read_f32(data + pos + 8);

  if (!row.path_only) {
    // The normal of a vertex is the unit vector from the object's origin to
    // it; a vertex that no face uses keeps (0, 0, 0).
    for (size_t i = 0; i < n; ++i) {
      Mesh* mesh = &objects[i];
      for (int32_t j = 0; j < mesh->face_count; ++j) {
        const Face* f = &mesh->faces[j];
        const int32_t corners[3] = {f->i0, f->i1, f->i2};
        for (int32_t corner : corners) {
          Vertex* v = &mesh->vertices[corner];
          unit_vector(v->x, v->y, v->z, &v->nx, &v->ny, &v->nz);
        }
      }
    }
    unit_vector(light->px, light->py, light->pz, &light->ux, &light->uy, &light->uz);
    log_line(" # Normals calculated\n\n");
  }

  out->objects = objects;
  out->light = light;
  out->object_count = object_count;
  return 0;
}

}  // namespace

void free_mesh_set(MeshSet* set) {
  if (set == nullptr) return;
  free_objects(set->objects, set->object_count, set->light);
  *set = MeshSet{};
}

const char* mesh_file_name(int id) {
  if (id < 0 || id >= MESH_FILE_COUNT) return "";
  return MESH_FILES[id].file;
}

int load_mesh_memory(int id, const uint8_t* data, size_t size, MeshSet* out) {
  if (id < 0 || id >= MESH_FILE_COUNT || out == nullptr) return -1;
  if (data == nullptr) size = 0;
  return load_mesh_bytes(MESH_FILES[id], data, size, out);
}

int load_mesh_file(int id, int base_offset) {
  if (id < 0 || id >= MESH_FILE_COUNT) return -1;
  const MeshFileRow& row = MESH_FILES[id];
  std::vector<uint8_t> bytes;
  if (!read_data_file(row.file, base_offset, &bytes)) {
    if (opt_log == 1) log_printf(" - %s not found!\n", row.missing_name);
    return -1;
  }
  return load_mesh_bytes(row, bytes.data(), bytes.size(), row.set);
}

}  // namespace vexil
