// The whole show on the test backend, driven by the pack's song: fourteen scenes in order, each ending at its song position.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/state.h"
#include "common/timing.h"
#include "show/show.h"
#include "platform/platform.h"
#include "support/paths.h"

namespace vexil {
namespace {

struct TickRecord {
  int scene;
  int position;
  int row;
};
std::vector<TickRecord> g_ticks;

void record_tick(int32_t, const uint8_t*, const uint8_t*) {
  g_ticks.push_back({current_scene, music_position.load(), music_row.load()});
  test_clear_frames();  // only the trace is kept, not thousands of pages
}

struct SceneSpan {
  int first = -1, last = -1;
};

TEST(ShowSequence, PlaysTheFourteenScenesInOrderEachToItsSongPositionAndEndsWithCode0) {
  platform_init(BACKEND_TEST);
  platform_set_tick_observer(record_tick);
  std::string data = testing::pack_dir();
  char prog[] = "vexil", data_opt[] = "-data";
  char* args[] = {prog, data_opt, data.data(), nullptr};
  int code = -1;
  try {
    run_show(3, args);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  platform_set_tick_observer(nullptr);
  ASSERT_EQ(code, 0);
  ASSERT_FALSE(g_ticks.empty());

  SceneSpan spans[15];
  int previous = 0;
  for (size_t i = 0; i < g_ticks.size(); ++i) {
    const int s = g_ticks[i].scene;
    ASSERT_GE(s, previous) << "scene " << s << " after scene " << previous << " at tick " << i;
    ASSERT_LE(s, 14);
    if (s == 0) continue;
    if (spans[s].first < 0) spans[s].first = static_cast<int>(i);
    spans[s].last = static_cast<int>(i);
    previous = s;
  }
  for (int s = 1; s <= 14; ++s) {
    ASSERT_GE(spans[s].first, 0) << "scene " << s << " showed no frame";
    const TickRecord& a = g_ticks[spans[s].first];
    const TickRecord& b = g_ticks[spans[s].last];
    std::printf("scene %2d: ticks %6d..%6d  from %2d/%2d to %2d/%2d\n", s, spans[s].first, spans[s].last,
                a.position, a.row, b.position, b.row);
  }
  // The ends of scenes 10 to 13: each is past the position its last phase
  // waits for, and none returns before.
  EXPECT_GE(g_ticks[spans[10].last].position, 22);
  EXPECT_LE(g_ticks[spans[10].first].position, 21);  // the floor waits for 21 exactly
  EXPECT_GE(g_ticks[spans[11].last].position, 26);
  EXPECT_GE(g_ticks[spans[12].last].position, 29);
  EXPECT_GE(g_ticks[spans[13].last].position, 34);
  // Scene 11 fades out over at least 32 ticks past the emergence's 63.
  EXPECT_GE(spans[11].last - spans[11].first, 63 + 31);
  // The closing scene runs up to the song's position 39.
  EXPECT_LE(g_ticks[spans[14].last].position, 40);
}

}  // namespace
}  // namespace vexil
