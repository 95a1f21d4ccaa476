// Mesh objects to ".qvr" bytes (the inverse of the loader's transform), and loaded sets to OBJ.
#include "assets/mesh_file.h"

#include <bit>
#include <cstdio>

namespace vexil::tools {

namespace {

// Writes a mesh file as a three-byte tag, an object count, a table of vertex and face counts, the
// records and the light, with every number after the tag passing through put32 as four
// little-endian bytes. Only qvr_bytes applies the inverse layout. objects_of_set copies a loaded
// set as it stands, and obj_text prints such lists without scaling positions.
void put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_float(std::vector<uint8_t>* out, double v) { put32(out, std::bit_cast<uint32_t>(static_cast<float>(v))); }

// The divisor is ignored when halve is set, so it may be 0 there. With a divisor of 2.5, x = 10 is
// stored as 25 and the loader brings it back to 10.
double position_scale(const QvrLayout& layout) { return layout.halve ? 2.0 : layout.divisor; }

}  // namespace

std::vector<uint8_t> qvr_bytes(const std::vector<MeshObject>& objects, MeshPoint light, const QvrLayout& layout) {
  std::vector<uint8_t> out = {'q', 'v', 'r'};
  put32(&out, static_cast<uint32_t>(objects.size()));
  for (const MeshObject& o : objects) {
    // The counts of all objects precede the first record, so this loop and the next must visit the
    // objects in the same order.
    put32(&out, static_cast<uint32_t>(o.vertices.size()));
    put32(&out, static_cast<uint32_t>(o.faces.size()));
  }
  double k = position_scale(layout);
  for (const MeshObject& o : objects) {
    for (const MeshVertex& v : o.vertices) {
      put_float(&out, v.x * k);
      put_float(&out, (layout.swap_yz ? v.z : v.y) * k);
      put_float(&out, (layout.swap_yz ? v.y : v.z) * k);
      put_float(&out, v.u / layout.tex_u);
      put_float(&out, v.v / layout.tex_v);
    }
    for (const MeshTri& f : o.faces) {
      put32(&out, static_cast<uint32_t>(f.a));
      put32(&out, static_cast<uint32_t>(f.b));
      put32(&out, static_cast<uint32_t>(f.c));
    }
  }
  // The light is not multiplied by k, unlike the vertex positions.
  put_float(&out, light.x);
  put_float(&out, light.z);
  put_float(&out, light.y);
  return out;
}

std::vector<MeshObject> objects_of_set(const MeshSet& set) {
  // A negative object count gives an empty list rather than a huge size.
  std::vector<MeshObject> objects(set.object_count > 0 ? set.object_count : 0);
  for (size_t i = 0; i < objects.size(); ++i) {
    const Mesh& m = set.objects[i];
    for (int32_t j = 0; j < m.vertex_count; ++j) {
      const Vertex& v = m.vertices[j];
      objects[i].vertices.push_back({v.x, v.y, v.z, v.u, v.v});
    }
    for (int32_t j = 0; j < m.face_count; ++j) objects[i].faces.push_back({m.faces[j].i0, m.faces[j].i1, m.faces[j].i2});
  }
  return objects;
}

std::string obj_text(const std::vector<MeshObject>& objects, const char* name, double tex_w, double tex_h) {
  std::string text = "# ";
  text += name;
  text += ", in the show's axes (y up for the scripted cameras, y down for the fixed ones)\n";
  char line[160];
  // OBJ counts vertices from 1 through the whole file, not per object: after a first object of 12
  // vertices, the second starts at 13.
  size_t base = 1;
  for (size_t i = 0; i < objects.size(); ++i) {
    std::snprintf(line, sizeof line, "o object%zu\n", i);
    text += line;
    for (const MeshVertex& v : objects[i].vertices) {
      std::snprintf(line, sizeof line, "v %.6g %.6g %.6g\nvt %.6g %.6g\n", v.x, v.y, v.z, v.u / tex_w,
                    1.0 - v.v / tex_h);
      text += line;
    }
    for (const MeshTri& f : objects[i].faces) {
      size_t a = base + f.a, b = base + f.b, c = base + f.c;
      // Each vertex wrote one v and one vt line, so the same number serves for both.
      std::snprintf(line, sizeof line, "f %zu/%zu %zu/%zu %zu/%zu\n", a, a, b, b, c, c);
      text += line;
    }
    base += objects[i].vertices.size();
  }
  return text;
}

}  // namespace vexil::tools
