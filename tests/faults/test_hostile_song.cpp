// Songs that never reach the position a scene waits for: headless, recorded and traced runs end instead of running for ever.
#include <gtest/gtest.h>

#include "faults/hostile_run.h"

namespace vexil::testing {
namespace {

struct ShortSong {
  const char* file;    // under the public test files' xm/
  const char* output;  // "", "-trace" or "-record"
};

void PrintTo(const ShortSong& c, std::ostream* os) { *os << c.file << " " << c.output; }

class ShortSongWatch : public ::testing::TestWithParam<ShortSong> {};

TEST_P(ShortSongWatch, TheRunEndsWithExitCodeOne) {
  ShortSong c = GetParam();
  std::string pack = hostile_pack("hostile_song", testdata_dir() + "/xm/" + c.file);
  std::string out = make_temp_dir("hostile_song_out");
  std::vector<std::string> args = {"-data", pack, "-headless"};
  if (std::string(c.output) == "-trace") args.insert(args.end(), {"-trace", out + "/t.jsonl"});
  if (std::string(c.output) == "-record") args = {"-data", pack, "-record", out + "/frames/", "-record-size", "16x10"};
  HostileRun run = run_hostile(args, bounded(120));
  ASSERT_FALSE(run.timed_out) << "the run went on for ever";
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(contains(run.err, "the song has gone past the show's end")) << run.err;
  // The Esc path's end: the terminal and the device are put back as after Esc.
  EXPECT_TRUE(contains(run.out, "> [esc pressed]: aborted by user\r\n")) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Songs, ShortSongWatch,
    ::testing::Values(ShortSong{"test_test.xm", ""}, ShortSong{"test_test.xm", "-trace"},
                      ShortSong{"test_test.xm", "-record"}, ShortSong{"pattern_jump_ft2_break.xm", ""},
                      ShortSong{"pattern_jump_ft2_break.xm", "-trace"}, ShortSong{"set_position_mid_pattdelay.xm", ""},
                      ShortSong{"set_position_mid_pattdelay.xm", "-record"}));

TEST(SongWatch, ThePacksOwnSongReachesTheEndUntouched) {
  std::string trace = make_temp_dir("hostile_song_pack") + "/t.jsonl";
  HostileRun run = run_hostile({"-data", pack_dir(), "-headless", "-trace", trace, "-scene", "14"}, bounded(120));
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(contains(run.err, "past the show's end")) << run.err;
}

}  // namespace
}  // namespace vexil::testing
