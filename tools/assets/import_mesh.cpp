// A Wavefront OBJ into a ".qvr" slot: positions, faces as triangles and texture coordinates, fitted to the slot.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <utility>

#include "assets/mesh.h"
#include "import.h"
#include "mesh_file.h"
#include "pack_io.h"

namespace vexil::tools {

namespace {

// The objects of a ".qvr" file in the show's axes and units, as the pack's
// writer takes them: the loader's transform without its jitter, so that a
// file written back is loaded as before.
bool read_qvr(const std::vector<uint8_t>& bytes, const QvrLayout& layout, std::vector<MeshObject>* objects,
              MeshPoint* light) {
  // Reading starts after a three-byte head. Both readers below move this one cursor, so the order
  // of their calls is the file's layout.
  size_t at = 3;
  // Copies with memcpy because the offset need not be aligned; at the end of the data it returns
  // false and leaves the cursor alone.
  auto u32 = [&](uint32_t* out) {
    if (at + 4 > bytes.size()) return false;
    std::memcpy(out, &bytes[at], 4);
    at += 4;
    return true;
  };
  auto f32 = [&](double* out) {
    float f;
    if (at + 4 > bytes.size()) return false;
    std::memcpy(&f, &bytes[at], 4);
    at += 4;
    *out = f;
    return true;
  };
  uint32_t n = 0;
  // Each object has 8 bytes of counts, so a larger n cannot be real and is refused before memory
  // is set aside for it.
  if (!u32(&n) || n > bytes.size() / 8) return false;
  std::vector<std::pair<uint32_t, uint32_t>> counts(n);
  for (auto& c : counts)
    if (!u32(&c.first) || !u32(&c.second)) return false;
  // The factor from file units to the show's: a divisor of 4 gives 0.25, and `halve` overrides the
  // divisor.
  const double k = layout.halve ? 0.5 : 1.0 / layout.divisor;
  objects->assign(n, {});
  for (uint32_t i = 0; i < n; ++i) {
    // A vertex takes 20 bytes (five floats) and a triangle 12 (three indexes), which bounds both
    // counts by the file's size.
    if (counts[i].first > bytes.size() / 20 || counts[i].second > bytes.size() / 12) return false;
    MeshObject& o = (*objects)[i];
    for (uint32_t v = 0; v < counts[i].first; ++v) {
      double x, y, z, u, t;
      if (!f32(&x) || !f32(&y) || !f32(&z) || !f32(&u) || !f32(&t)) return false;
      if (layout.swap_yz) std::swap(y, z);
      o.vertices.push_back({x * k, y * k, z * k, u * layout.tex_u, t * layout.tex_v});
    }
    for (uint32_t f = 0; f < counts[i].second; ++f) {
      uint32_t a, b, c;
      if (!u32(&a) || !u32(&b) || !u32(&c)) return false;
      o.faces.push_back({static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c)});
    }
  }
  // The light follows the last object. Its last two components are exchanged whatever swap_yz
  // says, and k is not applied.
  double lx, ly, lz;
  if (!f32(&lx) || !f32(&ly) || !f32(&lz)) return false;
  *light = {lx, lz, ly};
  return true;
}

// Positions and texture coordinates are kept for the whole file, because OBJ indexes run across
// groups; a group holds only its polygons.
struct ObjData {
  std::vector<MeshPoint> positions;
  std::vector<std::pair<double, double>> uvs;
  struct Group {
    std::string name;
    std::vector<std::vector<std::pair<long, long>>> polygons;  // (position, uv) indexes, zero-based, uv -1 for none
  };
  std::vector<Group> groups;
};

// One index of an "f" corner: 1-based, or negative counting back from the end.
bool obj_index(const std::string& text, size_t count, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long i = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || i == 0) return false;
  long n = static_cast<long>(count);
  // With 8 vertices read so far, "1" gives 0, "-1" gives 7 and "-8" gives 0, while "9" is refused.
  // The count is that of the lines above the face, so a face cannot name a later vertex.
  i = i > 0 ? i - 1 : n + i;
  if (i < 0 || i >= n) return false;
  *out = i;
  return true;
}

bool parse_obj(const std::vector<uint8_t>& bytes, ObjData* obj, std::string* why) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  int number = 0;
  // An unnamed group takes the faces that come before any "o" or "g" line.
  obj->groups.push_back({"", {}});
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    auto fail = [&](const char* what) {
      *why = "line " + std::to_string(number) + ": " + what;
      return false;
    };
    if (word == "v") {
      double x, y, z;
      if (!(words >> x >> y >> z) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return fail("a vertex wants three numbers");
      obj->positions.push_back({x, y, z});
    } else if (word == "vt") {
      double u, v = 0;
      if (!(words >> u)) return fail("a texture coordinate wants a number");
      // The second number is optional; without it v stays 0.
      words >> v;
      if (!std::isfinite(u) || !std::isfinite(v)) return fail("a texture coordinate is not a number");
      obj->uvs.push_back({u, v});
    } else if (word == "o" || word == "g") {
      std::string name;
      std::getline(words, name);
      // A new group starts only when the current one has faces, so an "o" line followed directly
      // by a "g" line renames one group and makes no empty object.
      if (!obj->groups.back().polygons.empty()) obj->groups.push_back({"", {}});
      obj->groups.back().name = name;
    } else if (word == "f") {
      std::vector<std::pair<long, long>> polygon;
      std::string corner;
      while (words >> corner) {
        std::string p = corner.substr(0, corner.find('/')), t;
        size_t slash = corner.find('/');
        // Takes what lies between the first and second slash: "5/2/7" gives "2" and "5//7" gives
        // an empty string. Without a second slash the count is too long and substr stops at the
        // end.
        if (slash != std::string::npos) t = corner.substr(slash + 1, corner.find('/', slash + 1) - slash - 1);
        long pi, ti = -1;
        if (!obj_index(p, obj->positions.size(), &pi)) return fail("a face names a vertex that is not there");
        if (!t.empty() && !obj_index(t, obj->uvs.size(), &ti))
          return fail("a face names a texture coordinate that is not there");
        polygon.push_back({pi, ti});
      }
      if (polygon.size() < 3) return fail("a face wants at least three corners");
      obj->groups.back().polygons.push_back(polygon);
    }
    // Normals, materials and smoothing groups are not read: the loader
    // computes its own normals.
  }
  // Only the last group can be without faces, since another is opened only after the current one
  // has some.
  if (obj->groups.back().polygons.empty()) obj->groups.pop_back();
  if (obj->groups.empty()) {
    *why = "no faces";
    return false;
  }
  return true;
}

// The OBJ's groups as objects in OBJ axes (y up), faces fanned into
// triangles, each (position, uv) pair one vertex; u, v as in the file.
std::vector<MeshObject> obj_objects(const ObjData& obj, int* missing_uv) {
  std::vector<MeshObject> out;
  *missing_uv = 0;
  for (const ObjData::Group& g : obj.groups) {
    MeshObject o;
    // The map is made afresh for each group, so objects do not share vertices, and one position
    // with two texture coordinates becomes two vertices.
    std::map<std::pair<long, long>, int32_t> index;
    auto vertex = [&](std::pair<long, long> key) {
      auto it = index.find(key);
      if (it != index.end()) return it->second;
      const MeshPoint& p = obj.positions[static_cast<size_t>(key.first)];
      // NaN marks a vertex without texture coordinates; import_mesh finds it by that mark and
      // projects it.
      double u = std::nan(""), v = std::nan("");
      if (key.second >= 0) {
        u = obj.uvs[static_cast<size_t>(key.second)].first;
        v = obj.uvs[static_cast<size_t>(key.second)].second;
      } else {
        ++*missing_uv;
      }
      o.vertices.push_back({p.x, p.y, p.z, u, v});
      int32_t i = static_cast<int32_t>(o.vertices.size() - 1);
      index[key] = i;
      return i;
    };
    for (const auto& polygon : g.polygons) {
      int32_t a = vertex(polygon[0]);
      // A polygon of n corners gives n - 2 triangles around its first corner: a, b, c, d becomes
      // (a, b, c) and (a, c, d). That covers convex polygons properly.
      for (size_t k = 1; k + 1 < polygon.size(); ++k) o.faces.push_back({a, vertex(polygon[k]), vertex(polygon[k + 1])});
    }
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace

int import_mesh(const std::string& pack, const SlotRow& slot, const std::string& file, const ImportOptions& opt) {
  const ModelFile* model = slot_model(slot);
  if (model == nullptr) return 2;
  const QvrLayout& layout = model->layout;
  std::vector<uint8_t> bytes, current;
  std::string why;
  ObjData obj;
  if (!read_bytes(file, &bytes, &why) || !parse_obj(bytes, &obj, &why)) {
    std::fprintf(stderr, "vexil-assets: %s: %s\n", file.c_str(), why.c_str());
    return 1;
  }
  int missing_uv = 0;
  std::vector<MeshObject> incoming = obj_objects(obj, &missing_uv);

  // Bounds in OBJ units, for the fit and for texture coordinates of
  // vertices that have none (a projection onto the x-y plane).
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  // parse_obj refuses a file without faces, so there is at least one vertex and the bounds are
  // real numbers after this loop.
  for (const MeshObject& o : incoming)
    for (const MeshVertex& v : o.vertices) {
      const double p[3] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    }
  const MeshPoint mid = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  // The radius is the distance from the middle of the box to the farthest vertex.
  double radius = 0;
  for (const MeshObject& o : incoming)
    for (const MeshVertex& v : o.vertices)
      radius = std::max(radius, std::hypot(v.x - mid.x, v.y - mid.y, v.z - mid.z));

  MeshPoint centre = {0, 0, 0};
  // Gives the radius to fit and, through `centre`, the place to put the mesh.
  const double target = model_radius(*model, opt.object, &centre);
  // A mesh whose vertices all coincide has radius 0 and keeps scale 1, which avoids the division.
  // A target of 30 for a radius of 1.5 gives 20.
  const double s = opt.scale && radius > 0 ? target / radius : 1.0;
  int clamped = 0;
  for (MeshObject& o : incoming) {
    for (MeshVertex& v : o.vertices) {
      // This has to come before the position is scaled, as the bounds are in OBJ units. An axis
      // without extent gets the middle, 0.5.
      if (std::isnan(v.u)) {
        v.u = hi[0] > lo[0] ? (v.x - lo[0]) / (hi[0] - lo[0]) : 0.5;
        v.v = hi[1] > lo[1] ? (v.y - lo[1]) / (hi[1] - lo[1]) : 0.5;
      }
      // Counted once per vertex, even when both coordinates are outside.
      if (v.u < 0 || v.u > 1 || v.v < 0 || v.v > 1) ++clamped;
      // OBJ counts v upward, the textures' rows go down.
      const double u = std::clamp(v.u, 0.0, 1.0), t = 1.0 - std::clamp(v.v, 0.0, 1.0);
      // Brings 0..1 to the units read_qvr returns for the pack's own vertices: with tex_u = 256,
      // 0.25 becomes 64.
      v.u = layout.tex_u == 1 ? u : u * layout.tex_u;
      v.v = layout.tex_v == 1 ? t : t * layout.tex_v;
      if (opt.scale) {
        v.x = (v.x - mid.x) * s;
        v.y = (v.y - mid.y) * s;
        v.z = (v.z - mid.z) * s;
      }
      // The turn stands between scaling about the middle and moving to the slot's centre, so the
      // mesh turns over in place. A point 5 above the middle, with scale 2 and centre.y 40, goes
      // 10, -10, 30. With -noscale, y is turned about the origin.
      if (slot.mesh_axes & MESH_Y_DOWN) v.y = -v.y;
      if (opt.scale) {
        v.x += centre.x;
        v.y += centre.y;
        v.z += centre.z;
      }
    }
    // Turning y over mirrors the shape, and some scenes keep the faces of
    // the other sense: either reverses the winding.
    const bool flip = ((slot.mesh_axes & MESH_Y_DOWN) != 0) != ((slot.mesh_axes & MESH_INWARD) != 0);
    // With both flags set the two reversals cancel and the winding stays. Swapping b and c turns a
    // triangle round while keeping its first corner.
    if (flip)
      for (MeshTri& f : o.faces) std::swap(f.b, f.c);
  }

  std::vector<MeshObject> objects;
  // Stays in force when the slot's present file cannot be read to its end; otherwise that file's
  // light is kept, since an OBJ brings none.
  MeshPoint light = {0, 0, -1};
  std::string target_file = slot_file(pack, slot);
  if (read_bytes(target_file, &current, &why)) read_qvr(current, layout, &objects, &light);
  if (opt.object >= 0) {
    // Covers an unreadable pack file too: there are then no objects to replace.
    if (opt.object >= static_cast<int>(objects.size())) {
      std::fprintf(stderr, "vexil-assets: %s has %zu objects; -object %d is not one of them\n", slot.path,
                   objects.size(), opt.object);
      return 1;
    }
    MeshObject merged;
    for (const MeshObject& o : incoming) {
      // Taken before the insert, as it is the number of vertices already merged: after a first
      // group of 8, the face (0, 1, 2) becomes (8, 9, 10). All groups of the OBJ end up in the one
      // replaced object.
      const int32_t base = static_cast<int32_t>(merged.vertices.size());
      merged.vertices.insert(merged.vertices.end(), o.vertices.begin(), o.vertices.end());
      for (const MeshTri& f : o.faces) merged.faces.push_back({f.a + base, f.b + base, f.c + base});
    }
    objects[static_cast<size_t>(opt.object)] = merged;
  } else {
    // The whole file is replaced, so its object count becomes that of the OBJ's groups with faces.
    objects = incoming;
  }
  std::vector<uint8_t> out = qvr_bytes(objects, light, layout);
  std::string candidate = candidate_path(pack, slot);
  // `false` is passed whatever opt.force holds, so a mesh that breaks the slot's rules is refused
  // even with -force.
  if (!replace_file(candidate, out.data(), out.size(), &why) || !commit_candidate(pack, slot, candidate, false, &why)) {
    std::fprintf(stderr, "vexil-assets: %s\n", why.c_str());
    return 1;
  }
  size_t faces = 0, vertices = 0;
  // Counts only what came from the OBJ; with -object the kept objects are not included.
  for (const MeshObject& o : incoming) faces += o.faces.size(), vertices += o.vertices.size();
  std::printf("%s: %zu object%s, %zu faces, %zu vertices from %s", slot.path, incoming.size(),
              incoming.size() == 1 ? "" : "s", faces, vertices, file.c_str());
  if (opt.object >= 0) std::printf(" as object %d", opt.object);
  if (opt.scale) std::printf(", fitted to radius %.1f about (%.1f, %.1f, %.1f)", target, centre.x, centre.y, centre.z);
  std::printf("; normals are the loader's\n");
  if (missing_uv > 0) std::printf("  %d vertices had no texture coordinates: projected onto x-y\n", missing_uv);
  if (clamped > 0) std::printf("  %d texture coordinates outside 0..1 clamped\n", clamped);
  return 0;
}

}  // namespace vexil::tools
