// The whole show on the data pack with its own song: scene order, the ends of scenes 1-4, the closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/state.h"
#include "common/timing.h"
#include "show/show.h"
#include "platform/platform.h"
#include "support/paths.h"

namespace vexil::testing {
namespace {

// Per scene: the ticks shown and the song words on its first and last tick.
struct SceneSpan {
  int scene = 0;
  int ticks = 0;
  uint16_t first_position = 0, last_position = 0, last_row = 0;
};

std::vector<SceneSpan> g_spans;

void on_tick(int32_t, const uint8_t*, const uint8_t*) {
  if (g_spans.empty() || g_spans.back().scene != current_scene) {
    SceneSpan s;
    s.scene = current_scene;
    s.first_position = music_position.load();
    g_spans.push_back(s);
  }
  SceneSpan& s = g_spans.back();
  ++s.ticks;
  s.last_position = music_position.load();
  s.last_row = music_row.load();
  test_clear_frames();  // the test backend would keep every screen of the show
}

TEST(WholeShow, PlaysTheScenesInOrderAndEndsWithTheClosingLines) {
  platform_init(BACKEND_TEST);
  platform_set_tick_observer(on_tick);
  std::string data = pack_dir();
  char prog[] = "vexil", headless[] = "-headless", data_opt[] = "-data";
  char* args[] = {prog, headless, data_opt, data.data(), nullptr};
  ::testing::internal::CaptureStdout();
  int code = -1;
  try {
    run_show(4, args);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  std::string out = ::testing::internal::GetCapturedStdout();
  platform_set_tick_observer(nullptr);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(g_spans.size(), 14u);
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(g_spans[i].scene, i + 1);
    EXPECT_GT(g_spans[i].ticks, 0) << "scene " << i + 1;
  }
  // Each scene ends on its own song position; the next one's first tick is
  // the first after it.
  EXPECT_EQ(g_spans[0].first_position, 0);
  EXPECT_LE(g_spans[0].last_position, 2);
  EXPECT_GE(g_spans[1].first_position, 2);
  EXPECT_EQ(g_spans[1].last_position, 3) << "scene 2 ends once position 3 is seen";
  EXPECT_EQ(g_spans[2].last_position, 5);
  EXPECT_GE(g_spans[2].last_row, 31);
  EXPECT_EQ(g_spans[3].last_position, 6) << "scene 4 fades out in 16 ticks at position 6";
  EXPECT_GE(g_spans[13].first_position, 34);
  EXPECT_GE(g_spans[13].last_position, 39);
  const std::string tail = "> party version 1.0 [may14 1999]\r\n> please read vexil.nfo\r\n";
  size_t at = out.rfind(tail);
  ASSERT_NE(at, std::string::npos);
  std::string contact = out.substr(at + tail.size());
  EXPECT_EQ(contact.find("\r\n"), contact.size() - 2) << "the contact line ends the text";
  EXPECT_EQ(out.find("aborted"), std::string::npos);
}

}  // namespace
}  // namespace vexil::testing
