// Scene tests' assets: pictures and tables as read from the pack, crafted mesh sets in place of the show's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "assets/gif.h"
#include "assets/table.h"
#include "common/page.h"
#include "common/rand.h"
#include "common/records.h"
#include "support/frames.h"
#include "support/paths.h"
#include "platform/test_backend.h"

namespace vexil::testing {

struct Picture {
  Page pixels;
  Palette palette;
};

// A picture of the pack read into a 64000-byte page.
inline Picture read_picture(const char* dos_name) {
  Picture p;
  p.pixels.assign(PAGE_BYTES, 0);
  EXPECT_EQ(load_gif(dos_name, 0, p.pixels.data(), p.palette.data(), nullptr, nullptr, PAGE_BYTES), 1)
      << dos_name;
  return p;
}

// The first 65536 bytes of a colour table of the pack.
inline Page read_table(const char* name) {
  std::string path = pack_dir() + "/chunks/" + name;
  Page bytes(65536, 0);
  FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr) << path;
  if (f != nullptr) {
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  return bytes;
}

// A mesh set made in the test, swapped in for one of the show's sets for
// the life of the object.
struct CraftedSet {
  std::vector<std::vector<Vertex>> vertices;
  std::vector<std::vector<Face>> faces;
  std::vector<Mesh> meshes;
  Light light{};
  MeshSet* target = nullptr;
  MeshSet saved{};

  // A flat object: corners at (x, y, z) with the normal (0, 0, 1), and faces
  // as index triples.
  void add_object(const std::vector<Vec3>& corners, const std::vector<Face>& object_faces) {
    std::vector<Vertex> v(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
      v[i] = Vertex{};
      v[i].x = corners[i].x;
      v[i].y = corners[i].y;
      v[i].z = corners[i].z;
      v[i].nz = 1.0f;
    }
    vertices.push_back(v);
    faces.push_back(object_faces);
  }
  void install(MeshSet* set) {
    meshes.clear();
    for (size_t i = 0; i < vertices.size(); ++i)
      meshes.push_back(Mesh{faces[i].empty() ? nullptr : faces[i].data(), vertices[i].data(),
                            static_cast<int32_t>(faces[i].size()),
                            static_cast<int32_t>(vertices[i].size())});
    target = set;
    saved = *set;
    set->objects = meshes.empty() ? nullptr : meshes.data();
    set->light = &light;
    set->object_count = static_cast<int32_t>(meshes.size());
  }
  ~CraftedSet() {
    if (target != nullptr) *target = saved;
  }
};

// The first frame of `scene` over the timeline with `set` in place of
// `target`, and the same frame again from the same start (`restart`) with
// an empty set: what the objects alone changed is their difference.
struct FirstFrames {
  Page with_objects;
  Page without;
};
inline FirstFrames first_frames_with_and_without(void (*scene)(), MeshSet* target, CraftedSet* set,
                                                 const SongTimeline& timeline,
                                                 const std::function<void()>& restart) {
  FirstFrames out;
  set->install(target);
  timeline.install();
  EXPECT_TRUE(run_scene(scene));
  EXPECT_GE(test_frame_count(), 1);
  if (test_frame_count() >= 1) out.with_objects = page_of(test_frame_page(0));
  *target = set->saved;
  set->target = nullptr;
  restart();
  CraftedSet none;
  none.install(target);
  timeline.install();
  EXPECT_TRUE(run_scene(scene));
  EXPECT_GE(test_frame_count(), 1);
  if (test_frame_count() >= 1) out.without = page_of(test_frame_page(0));
  return out;
}

}  // namespace vexil::testing
