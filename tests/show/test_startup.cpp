// Start-up pieces, wait_tick and the exit paths in-process on the test backend, where an exit throws.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/page.h"
#include "common/timing.h"
#include "display/screen.h"
#include "runtime/clock.h"
#include "common/console.h"
#include "show/options.h"
#include "show/show.h"
#include "runtime/music.h"
#include "platform/platform.h"
#include "support/show_process.h"
#include "platform/sound_kit.h"
#include "platform/test_backend.h"

namespace vexil {
namespace {

using testing::abort_lines;
using testing::title_block;

// Runs `body` until the program would exit; returns the exit code and the console text.
template <typename Body>
int exit_code_of(Body body, std::string* printed) {
  int code = -1;
  ::testing::internal::CaptureStdout();
  try {
    body();
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  *printed = ::testing::internal::GetCapturedStdout();
  return code;
}

class SpineStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The setup screen must not wait for a person.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    test_use_backend(BACKEND_TEST);
    reset_options();
    test_refuse_sound_devices(false);
    test_press_esc_at_tick(-1);
    test_set_song_timeline(nullptr, nullptr, 0);
    esc_pressed.store(0);
    sound_init(0);
  }
  void TearDown() override {
    timer_remove_callback(tick_handler);
    remove_keyboard();
  }
};

TEST_F(SpineStartup, NoDeviceMeansNoModuleAndTheFatalMusicLine) {
  test_refuse_sound_devices(true);
  std::string printed;
  ::testing::internal::CaptureStdout();
  music_start(MUSIC_SETUP);
  printed = ::testing::internal::GetCapturedStdout();
  // No banner, no loading line: the start-up goes on to the playback step.
  EXPECT_EQ(printed, "");
  EXPECT_NE(sound_error, 0);
  EXPECT_EQ(music_module, nullptr);
  int code = exit_code_of([] { start_display_and_clock(); }, &printed);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(printed, "> Fatal: Could not play music! [USM]\r\n");
}

TEST_F(SpineStartup, EscEndsTheShowAtTheTickItIsPressedOn) {
  start_display_and_clock();
  test_press_esc_at_tick(5);
  int waits = 0;
  std::string printed;
  int code = exit_code_of(
      [&] {
        for (;;) {
          wait_tick();
          ++waits;
        }
      },
      &printed);
  EXPECT_EQ(code, 0);
  // The fifth wait returns on the tick change it waited for; the next one
  // finds Esc before any further tick.
  EXPECT_EQ(waits, 5);
  EXPECT_EQ(tick_count.load(), 5);
  EXPECT_EQ(printed, abort_lines());
  // The frame clock has been stopped by the Esc path.
  EXPECT_THROW(platform_idle(), std::logic_error);
}

TEST_F(SpineStartup, EscBeforeTheKeyboardHookHasNoEffect) {
  timer_add_callback(tick_handler, TICK_DIVISOR);
  test_set_song_timeline(nullptr, nullptr, 0);
  test_press_esc_at_tick(2);
  for (int i = 0; i < 4; ++i) platform_idle();
  EXPECT_EQ(esc_pressed.load(), 0);
  // Hooked, the same key press counts.
  install_keyboard();
  test_set_song_timeline(nullptr, nullptr, 0);
  for (int i = 0; i < 4; ++i) platform_idle();
  EXPECT_EQ(esc_pressed.load(), 1);
}

TEST_F(SpineStartup, WaitTickReturnsAtTheFirstBoundaryAfterItsEntry) {
  start_display_and_clock();
  wait_tick();
  int32_t before = tick_count.load();
  // A frame that takes 2.5 ticks: two boundaries pass while it is drawn.
  platform_idle();
  platform_idle();
  wait_tick();
  // They are not made up: the wait ends at the third boundary.
  EXPECT_EQ(tick_count.load(), before + 3);
}

TEST_F(SpineStartup, EveryTickBoundaryKeepsThePageAndTheDacShown) {
  start_display_and_clock();
  test_clear_frames();
  std::vector<uint8_t> page(PAGE_BYTES), palette(PALETTE_BYTES);
  for (int i = 0; i < PAGE_BYTES; ++i) page[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < PALETTE_BYTES; ++i) palette[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 200);
  show_page(page.data());
  wait_tick();
  upload_palette(palette.data());
  wait_tick();
  ASSERT_EQ(test_frame_count(), 2);
  EXPECT_EQ(std::memcmp(test_frame_page(0), page.data(), PAGE_BYTES), 0);
  std::vector<uint8_t> black(PALETTE_BYTES, 0);
  EXPECT_EQ(std::memcmp(test_frame_dac(0), black.data(), PALETTE_BYTES), 0);
  // The DAC keeps the low 6 bits of each component.
  for (int k = 0; k < PALETTE_BYTES; ++k) ASSERT_EQ(test_frame_dac(1)[k], (k + 200) & 63) << k;
}

TEST_F(SpineStartup, TheFatalPathPrintsOnlyTheFatalLine) {
  struct Case {
    const char* message;
    const char* printed;
  };
  // Messages with their own line break are followed by an empty line.
  const Case cases[] = {
      {"Error while initializing qvRender [04]\r\n", "> Fatal: Error while initializing qvRender [04]\r\n\r\n"},
      {"Obscure error while initializing qvRender! [c01]\r\n",
       "> Fatal: Obscure error while initializing qvRender! [c01]\r\n\r\n"},
      {"Could not play music! [USM]", "> Fatal: Could not play music! [USM]\r\n"},
  };
  for (const Case& c : cases) {
    std::string printed;
    int code = exit_code_of([&] { fatal_error(c.message); }, &printed);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(printed, c.printed);
  }
}

TEST_F(SpineStartup, TheClosingEndPrintsTheTitleBlockWithoutTheAbortLines) {
  start_display_and_clock();
  std::string printed;
  int code = exit_code_of([] { close_show(); }, &printed);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(printed, title_block(false));
  EXPECT_THROW(platform_idle(), std::logic_error);
}

TEST_F(SpineStartup, TickObserverSeesEveryBoundary) {
  static std::vector<int32_t> seen;
  seen.clear();
  test_observe_ticks([](int32_t tick, const uint8_t* page, const uint8_t* dac) {
    if (page == vga_memory && dac == vga_dac) seen.push_back(tick);
  });
  start_display_and_clock();
  for (int i = 0; i < 3; ++i) wait_tick();
  test_observe_ticks(nullptr);
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace vexil
