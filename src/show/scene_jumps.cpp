// Saved scene states in the scene loop: kept as a run passes each scene's start, restored for a jump.
#include "show/scene_jumps.h"

#include "common/console.h"
#include "common/timing.h"
#include "platform/platform.h"
#include "runtime/clock.h"
#include "scenes/scenes.h"
#include "show/scene_state.h"

namespace vexil {

namespace {

constexpr int32_t BACK_TO_PREVIOUS_TICKS = 140;  // 2 s: Left within them goes to the scene before

bool g_in_memory = false;
SceneState g_kept[SCENE_COUNT + 1];  // by scene; scene 0 unused, an empty one is none
int32_t g_scene_start_tick = 0;

void on_seek_key(int where) { request_scene_jump(where); }

}  // namespace

void start_scene_states(const char* data_dir, bool in_memory) {
  state_cache_open(data_dir);
  g_in_memory = in_memory;
  if (in_memory) platform_set_seek_handler(on_seek_key);
}

void pass_scene_start(int scene) {
  g_scene_start_tick = tick_count.load();
  if (scene < 1 || scene > SCENE_COUNT) return;
  const bool keep = g_in_memory && g_kept[scene].bytes.empty();
  const bool save = state_cache_ready() && !state_cache_has(scene);
  if (!keep && !save) return;
  SceneState state;
  if (!capture_scene_state(scene, &state)) return;
  if (save) state_cache_save(state);
  if (keep) g_kept[scene] = std::move(state);
}

int resume_before(int target) {
  if (target > SCENE_COUNT) target = SCENE_COUNT;
  for (int k = target; k >= 1; --k) {
    if (!g_kept[k].bytes.empty() && restore_scene_state(g_kept[k])) return k;
    // The first scene's state is where every run stands after start-up.
    if (k == 1) break;
    SceneState state;
    if (state_cache_load(k, &state) && restore_scene_state(state)) {
      if (g_in_memory) g_kept[k] = std::move(state);
      return k;
    }
  }
  return 1;
}

void print_saved_states(const char* data_dir) {
  state_cache_open(data_dir);
  for (int k = 1; k <= SCENE_COUNT; ++k) console_printf("scene %d %s\n", k, state_cache_present(k) ? "saved" : "none");
  platform_exit(0);
}

int jump_target(int where, int scene, int live_from) {
  // Keys pressed during a jump's fast-forward count from where it goes.
  const bool landing = live_from > scene;
  const int here = landing ? live_from : scene;
  int target = here;
  if (where == SEEK_NEXT) target = here + 1;
  if (where == SEEK_HOME) target = 1;
  if (where == SEEK_BACK && !landing && tick_count.load() - g_scene_start_tick < BACK_TO_PREVIOUS_TICKS)
    target = here - 1;
  if (target < 1) target = 1;
  if (target > SCENE_COUNT) target = SCENE_COUNT;
  return target;
}

}  // namespace vexil
