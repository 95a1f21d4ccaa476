// The regions of a scene's starting state, and their capture and restore.
#include "show/scene_state.h"

#include <cstring>

#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/digest.h"
#include "common/rand.h"
#include "common/timing.h"
#include "effects/tables.h"
#include "platform/platform.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "scenes/scene_puzzle_floor.h"

namespace vexil {

namespace {

struct Region {
  void* data;
  size_t bytes;
};

// Every mutable global a scene may read before it writes it. Left out, as
// constant once start-up is done: the trigonometric, rotation, wobble,
// tunnel and flicker tables, the meshes' faces and texture coordinates
// (only their vertices' per-frame fields and the lights move), the camera
// scripts, the data directory and the options; the blank palette's scratch
// is zeroed before every use. The scenes' own file-level
// variables are set by each scene as it starts.
std::vector<Region> state_regions() {
  std::vector<Region> regions;
  auto add = [&](void* data, size_t bytes) {
    if (data != nullptr && bytes > 0) regions.push_back(Region{data, bytes});
  };
  for (int i = 0; i < buffer_count(); ++i) {
    int bytes = 0;
    uint8_t* buffer = buffer_at(i, &bytes);
    add(buffer, static_cast<size_t>(bytes));
  }
  auto add_all = [&](auto&... globals) { (add(&globals, sizeof globals), ...); };
  add_all(light_table, zbuffer_bytes, vga_dac, demo_rand_state, demo_rand_draws, flicker_index,
          wobble_phase_x, wobble_phase_y, wobble_x, wobble_y, focal_x, focal_y, clip_left, clip_right,
          clip_top, clip_bottom, angle_cache, WARP_PHASE, warp_u, warp_v, floor_view_index);
  add(vga_memory, PAGE_BYTES);
  MeshSet* sets[] = {&vexil_set, &spike_set, &star_set,  &prince_set, &brain_set,
                     &starpth_set, &ball_set, &radio_set, &puzzle_set, &dual_set,
                     &amorph_set, &house_set, &whirl_set};
  for (MeshSet* set : sets) {
    for (int32_t k = 0; set->objects != nullptr && k < set->object_count; ++k)
      add(set->objects[k].vertices, static_cast<size_t>(set->objects[k].vertex_count) * sizeof(Vertex));
    add(set->light, sizeof(Light));
  }
  return regions;
}

}  // namespace

size_t scene_state_size() {
  size_t total = 0;
  for (const Region& r : state_regions()) total += r.bytes;
  return total;
}

uint64_t scene_state_layout() {
  std::vector<uint64_t> sizes;
  for (const Region& r : state_regions()) sizes.push_back(r.bytes);
  return digest64(reinterpret_cast<const uint8_t*>(sizes.data()), sizes.size() * sizeof(uint64_t));
}

bool capture_scene_state(int scene, SceneState* out) {
  int64_t clocks = platform_song_clocks();
  const int32_t tick = tick_count.load();
  // The first scene starts where the song starts, also in a window whose
  // device has played its first milliseconds already.
  if (clocks < 0 && scene == 1 && tick == 0) clocks = 0;
  if (clocks < 0) return false;
  out->scene = scene;
  out->tick = tick;
  out->song_clocks = clocks;
  std::vector<Region> regions = state_regions();
  size_t total = 0;
  for (const Region& r : regions) total += r.bytes;
  out->bytes.resize(total);
  size_t at = 0;
  for (const Region& r : regions) {
    std::memcpy(out->bytes.data() + at, r.data, r.bytes);
    at += r.bytes;
  }
  return true;
}

bool restore_scene_state(const SceneState& state) {
  std::vector<Region> regions = state_regions();
  size_t total = 0;
  for (const Region& r : regions) total += r.bytes;
  if (total != state.bytes.size() || state.tick < 0 || state.song_clocks < 0) return false;
  if (!platform_restore_clock(state.song_clocks)) return false;
  size_t at = 0;
  for (const Region& r : regions) {
    std::memcpy(r.data, state.bytes.data() + at, r.bytes);
    at += r.bytes;
  }
  zbuffer_written_whole();
  tick_count.store(state.tick);
  return true;
}

}  // namespace vexil
