// Esc during scenes 1-4 and the closing scene: the show ends within the frame, exit code 0.
#include <gtest/gtest.h>

#include "common/timing.h"
#include "display/screen.h"
#include "runtime/clock.h"
#include "platform/platform.h"
#include "platform/test_backend.h"
#include "scenes/scenes.h"
#include "support/scene_harness.h"

namespace vexil::testing {
namespace {

struct EscCase {
  const char* name;
  SceneFunction scene;
  uint16_t position;  // a position at which the scene keeps running
  uint16_t row;
};

// Runs `scene` with Esc pressed on tick `esc_tick`; the exit code, or -1,
// and whether Esc had been seen when the show ended.
int run_until_esc(const EscCase& c, int32_t esc_tick, bool* esc_seen) {
  start_show_for_test();
  SongTimeline t;
  t.hold(c.position, 200, 6, c.row);
  t.install();
  test_press_esc_at_tick(esc_tick);
  int code = -1;
  try {
    c.scene();
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  *esc_seen = esc_pressed.load() != 0;
  // The abort stopped the clock and closed the screen: put them back.
  set_video_mode(0x13);
  install_keyboard();
  timer_add_callback(tick_handler, TICK_DIVISOR);
  return code;
}

void closing_scene() { scene_closing(); }

TEST(SceneEsc, EndsTheShowWithinTheFrame) {
  const EscCase cases[] = {
      {"opening", scene_opening, 1, 0},        {"star", scene_star, 2, 0},
      {"spike", scene_spike, 3, 0},            {"picture fade", scene_picture_fade, 5, 0},
      {"closing title", closing_scene, 34, 0},
  };
  for (const EscCase& c : cases) {
    const int32_t esc_tick = 5;
    bool esc_seen = false;
    int code = run_until_esc(c, esc_tick, &esc_seen);
    EXPECT_EQ(code, 0) << c.name;
    // The tick Esc arrives on is the last one shown, give or take the frame in flight.
    EXPECT_GE(test_frame_count(), esc_tick) << c.name;
    EXPECT_LE(test_frame_count(), esc_tick + 1) << c.name;
    EXPECT_TRUE(esc_seen) << c.name;
  }
}

}  // namespace
}  // namespace vexil::testing
