// Where the scene loop starts and lands: saved states in memory and in the cache, and the jump keys.
#pragma once

namespace vexil {

// Before any scene: keys the cache to the pack in `data_dir`; with
// `in_memory` (a window of the show's own) every state passed is also kept
// for the jump keys, which are handed to the platform.
void start_scene_states(const char* data_dir, bool in_memory);
// At the start of `scene`, before its first tick: the state is kept (in
// memory, in the cache) when this run's place is exact.
void pass_scene_start(int scene);
// The fast-forward is on: restores the nearest state at or before `target`
// (memory, then the cache) and returns its scene; 1 when there is none
// (a run at the show's start stays as it is).
int resume_before(int target);
// -saved-states: one line a scene, "scene N saved" when the cache holds a
// state of it for this program and the pack in `data_dir` (by its header),
// else "scene N none"; then exit code 0.
[[noreturn]] void print_saved_states(const char* data_dir);
// The scene a jump key (a SeekKey) pressed during `scene` lands on; the
// scene before when `scene` has played less than 2 s of itself.
int jump_target(int where, int scene, int live_from);

}  // namespace vexil
