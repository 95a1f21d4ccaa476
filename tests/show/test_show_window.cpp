// The show in a window under a virtual X server: -scene goes live at the full run's tick, the title names it, F12 writes two PNGs, Esc ends it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/show_runs.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

TEST(ShowWindow, SceneThirteenGoesLiveOnTheFullRunsTickAndF12WritesTwoScreenshots) {
  if (!pack_is_whole()) GTEST_SKIP() << "no data pack yet";
  if (!have_tool("xvfb-run") || !have_tool("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool missing";
  std::string dir = make_temp_dir("show-window");
  std::vector<RunResult> headless = run_shows_side_by_side({{"-headless", "-scene", "13", "-trace", dir + "/headless.jsonl"}});
  ASSERT_EQ(headless[0].code, 0);

  // In the window: let a few dozen live ticks pass (the window is up by
  // then, however slow the start on a loaded machine), F12, then Esc.
  std::string script =
      "cd '" + dir + "' || exit 1; SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" + vexil_binary() + "' -data '" +
      pack_dir() + "' -scene 13 -trace live.jsonl >stdout.txt 2>/dev/null & show=$!; "
      "for i in $(seq 1 6000); do [ -s live.jsonl ] && [ $(wc -l < live.jsonl) -gt 40 ] && break; sleep 0.05; done; "
      "id=$(timeout 60 xdotool search --sync --name '^vexil( |$)' | head -n 1); "
      "xdotool getwindowname \"$id\" > title.txt; "
      "xdotool windowfocus --sync \"$id\" key F12; sleep 1; "
      "xdotool windowfocus --sync \"$id\" key Escape; wait $show; echo \"code=$?\"";
  std::string out = run_under_virtual_x(script);
  EXPECT_NE(out.find("code=0"), std::string::npos) << out;
  EXPECT_TRUE(ends_with(read_text(dir + "/stdout.txt"), abort_lines()));
  EXPECT_EQ(read_text(dir + "/title.txt"), "vexil \u00b7 13 rotozoom house\n");

  std::vector<TraceLine> live = read_trace(dir + "/live.jsonl");
  std::vector<TraceLine> full = read_trace(dir + "/headless.jsonl");
  ASSERT_GT(live.size(), 40u);
  ASSERT_FALSE(full.empty());
  // The unseen scenes before ran as in a full run: the first live tick is
  // the full run's first tick of scene 13, with the same first frame.
  EXPECT_EQ(live.front().tick, full.front().tick);
  EXPECT_EQ(live.front().scene, 13);
  EXPECT_EQ(live.front().page, full.front().page);
  for (size_t i = 1; i < live.size(); ++i) ASSERT_GT(live[i].tick, live[i - 1].tick) << "line " << i;

  EXPECT_TRUE(fs::exists(dir + "/vexil-0001.png"));
  EXPECT_TRUE(fs::exists(dir + "/vexil-0001-320x200.png"));
  EXPECT_FALSE(fs::exists(dir + "/vexil-0002.png"));
}

}  // namespace
}  // namespace vexil::testing
