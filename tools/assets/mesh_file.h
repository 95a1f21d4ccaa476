// Mesh objects as the pack designs them, and their ".qvr" and Wavefront OBJ forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/records.h"

namespace vexil::tools {

struct MeshPoint {
  double x, y, z;
};

// One vertex in the show's own axes and units (after the loader's transform):
// position, and texture coordinates in texels of the texture it addresses.
struct MeshVertex {
  double x, y, z;
  double u, v;
};

struct MeshTri {
  int32_t a, b, c;
};

struct MeshObject {
  std::vector<MeshVertex> vertices;
  std::vector<MeshTri> faces;
};

// How one mesh file is stored: the loader divides positions by `divisor`
// (or halves them when `halve` is set), exchanges y and z when `swap_yz` is
// set, and multiplies u and v by the texture scales (1 for the star path).
struct QvrLayout {
  double divisor;
  bool halve;
  bool swap_yz;
  double tex_u, tex_v;
};

// The bytes of a ".qvr" file holding `objects` and the light at `light`, both
// given in the show's axes; the writer applies the inverse of the layout. The
// light is stored with y and z exchanged, as the loader exchanges them back in
// every file.
std::vector<uint8_t> qvr_bytes(const std::vector<MeshObject>& objects, MeshPoint light, const QvrLayout& layout);

// The objects of a set as the show's loader left them (positions and texels
// after its transform), for looking at them.
std::vector<MeshObject> objects_of_set(const MeshSet& set);

// Wavefront OBJ text of a set of objects, one "o" group each; `tex_w`, `tex_h`
// turn texel coordinates into the 0..1 range of OBJ (v counted upward).
std::string obj_text(const std::vector<MeshObject>& objects, const char* name, double tex_w, double tex_h);

}  // namespace vexil::tools
