// Start-up for scene tests on the test backend.
#include "support/scene_harness.h"

#include "common/buffers.h"
#include "common/files.h"
#include "common/rand.h"
#include "common/timing.h"
#include "effects/tables.h"
#include "show/preload.h"
#include "show/show.h"
#include "platform/platform.h"
#include "platform/test_backend.h"
#include "render/pipeline.h"
#include "support/paths.h"
#include "support/render_state.h"

namespace vexil::testing {

namespace {
// Start-up is split in two: the costly part runs once per process behind g_started, and the rest
// runs on each call to put shared state back. The random generator's state is saved in between, so
// tests start from the same draws.
bool g_started = false;
uint32_t g_rand_state_after_startup = 1;
uint64_t g_rand_draws_after_startup = 0;
}  // namespace

void start_show_for_test(const std::string& data_dir) {
  if (!g_started) {
    test_use_backend(BACKEND_TEST);
    // Counts on the first call only; later calls keep the data already loaded.
    set_data_dir(data_dir.empty() ? pack_dir().c_str() : data_dir.c_str());
    alloc_buffers();
    build_tables();
    init_show_data();
    g_rand_state_after_startup = demo_rand_state;
    g_rand_draws_after_startup = demo_rand_draws;
    start_display_and_clock();
    g_started = true;
  }
  demo_rand_state = g_rand_state_after_startup;
  demo_rand_draws = g_rand_draws_after_startup;
  flicker_index = 0;
  wobble_phase_x = wobble_phase_y = wobble_x = wobble_y = 0;
  clip_to_page();
  esc_pressed = 0;
  test_press_esc_at_tick(-1);
  test_clear_frames();
}

void SongTimeline::hold(uint16_t position, int ticks, int ticks_per_row, int first_row) {
  for (int i = 0; i < ticks; ++i) {
    positions.push_back(position);
    // With 6 ticks a row from row 0, ticks 0 to 5 give row 1 and tick 6 gives row 2; past the
    // pattern's end it stays at 64.
    int row = first_row + i / (ticks_per_row > 0 ? ticks_per_row : 1) + 1;
    rows.push_back(static_cast<uint16_t>(row > 64 ? 64 : row));
  }
}

void SongTimeline::install() const {
  test_set_song_timeline(positions.data(), rows.data(), static_cast<int>(positions.size()));
}

}  // namespace vexil::testing
