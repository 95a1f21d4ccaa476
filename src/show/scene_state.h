// The state a scene starts from: captured when a run reaches a scene's first tick, restored for a jump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexil {

// Everything a scene reads that the start-up or an earlier scene may have
// changed. What start-up alone makes (tables, meshes' faces, camera
// scripts, the song's bytes) is not in it: a restore runs the start-up first.
struct SceneState {
  int scene = 0;
  int32_t tick = 0;
  int64_t song_clocks = 0;     // timer clocks of song rendered since it started
  std::vector<uint8_t> bytes;  // the regions of the state's table, in order
};

// Takes the state of this run as it stands at the start of `scene`; false
// when the run's place is not one a run on the virtual clock reaches (a live
// window's song, or no song on the clock).
bool capture_scene_state(int scene, SceneState* out);
// Puts the show back to `state` (the fast-forward must be on); false, with
// nothing changed, when the state does not fit this run's regions.
bool restore_scene_state(const SceneState& state);
// The bytes a state holds, and a digest of the regions' sizes and order:
// a program whose state layout differs reads none of another's states.
size_t scene_state_size();
uint64_t scene_state_layout();

// Saved states in the user's cache: `$XDG_CACHE_HOME/vexil`, else
// `~/.cache/vexil`. VEXIL_STATE_CACHE=off (or 0, no) turns them off; a
// cache that cannot be made or written means no saved states.
bool state_cache_enabled();
// Keys the cache to this program and to the pack in `data_dir` (every file
// under it); until then nothing is read or written.
void state_cache_open(const char* data_dir);
// Another program built from the show (the review) keeps its states under
// names of its own, `prefix` before the show's: each program's states fit
// only itself, and two programs sharing the names would replace each
// other's files at every run. Before state_cache_open.
void state_cache_name_prefix(const char* prefix);
// Whether states are read and written at all.
bool state_cache_ready();
// A saved state of `scene` for this program and pack; false for none, and
// for a damaged, truncated, foreign or stale file (which a save replaces).
bool state_cache_load(int scene, SceneState* out);
// Whether a valid-looking file of `scene` is already there (header only).
bool state_cache_has(int scene);
// The same before the start-up: a file of `scene` that this program wrote
// for this pack, the layout of its regions not yet known.
bool state_cache_present(int scene);
// Writes `state` atomically (a temporary file renamed over the old one).
void state_cache_save(const SceneState& state);

}  // namespace vexil
