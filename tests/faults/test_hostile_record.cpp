// Recordings whose encoder misbehaves (stops reading, exits, is stopped), whose target is full, or whose frames are links.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "faults/hostile_run.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A folder with a fake `ffmpeg` of the given shell body; it writes its pid
// to `pidfile` first, so a test can see that it has not been left behind.
std::string fake_ffmpeg(const std::string& body, std::string* pidfile) {
  std::string dir = make_temp_dir("hostile_fake_ffmpeg");
  *pidfile = dir + "/pid";
  write_file(dir + "/ffmpeg", "#!/bin/sh\necho $$ > " + *pidfile + "\n" + body + "\n");
  fs::permissions(dir + "/ffmpeg", fs::perms::owner_all);
  return dir;
}

void expect_gone(const std::string& pidfile) {
  std::string text = slurp(pidfile);
  ASSERT_FALSE(text.empty()) << "the fake encoder never ran";
  pid_t pid = static_cast<pid_t>(std::atol(text.c_str()));
  for (int i = 0; i < 40 && kill(pid, 0) == 0; ++i) usleep(50000);
  bool alive = kill(pid, 0) == 0;
  if (alive) kill(pid, SIGKILL);
  EXPECT_FALSE(alive) << "the encoder was left running";
}

struct Encoder {
  const char* tag;
  const char* body;     // the fake encoder's script
  const char* message;  // what the show's own message names
};

void PrintTo(const Encoder& c, std::ostream* os) { *os << c.tag; }

class BrokenEncoder : public ::testing::TestWithParam<Encoder> {};

TEST_P(BrokenEncoder, StopsTheShowAtOnceWithExitCodeOne) {
  Encoder c = GetParam();
  std::string pidfile;
  std::string path = fake_ffmpeg(c.body, &pidfile);
  std::string out = make_temp_dir("hostile_rec") + "/x.mp4";
  HostileOptions options;
  options.env = {"PATH=" + path + ":" + std::getenv("PATH")};
  options.bound_s = 60;
  HostileRun run = run_hostile({"-data", pack_dir(), "-record", out, "-record-size", "32x20"}, options);
  ASSERT_FALSE(run.timed_out) << "the recording hung";
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(contains(run.err, "vexil: capture failed: ")) << run.err;
  EXPECT_TRUE(contains(run.err, c.message)) << run.err;
  // At once: not the rest of the show (about five minutes of ticks).
  EXPECT_LT(run.seconds, 30.0);
  expect_gone(pidfile);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, BrokenEncoder,
    ::testing::Values(Encoder{"stops reading", "echo 'fake: No space left on device' >&2\nexec sleep 600",
                              "no data for 5 s: \"fake: No space left on device\""},
                      Encoder{"exits", "head -c 100000 >/dev/null\necho 'fake: Conversion failed!' >&2\nexit 1",
                              "ffmpeg ended with exit code 1: \"fake: Conversion failed!\""},
                      Encoder{"is stopped", "echo 'fake: stopping' >&2\nkill -STOP $$", "no data for 5 s"}),
    [](const ::testing::TestParamInfo<Encoder>& info) {
      std::string name = info.param.tag;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(HostileRecord, ASignalEndsTheWaitForAnEncoderThatTakesNothing) {
  std::string pidfile;
  std::string path = fake_ffmpeg("exec sleep 600", &pidfile);
  std::string out = make_temp_dir("hostile_rec_sig") + "/x.mp4";
  HostileOptions options;
  options.env = {"PATH=" + path + ":" + std::getenv("PATH")};
  options.bound_s = 60;
  double signalled = -1, started = -1;
  // One 320x200 frame is more than a pipe holds: the show waits on the
  // first one. The signal comes while it waits, before the stall would end it.
  options.while_running = [&](pid_t pid, double t, const std::string& out_so_far, int) {
    size_t at = out_so_far.find("Initializing qvRender");
    if (started < 0 && at != std::string::npos && out_so_far.find(".ok", at) != std::string::npos) started = t;
    if (signalled < 0 && started >= 0 && t > started + 1.0) {
      kill(pid, SIGTERM);
      signalled = t;
    }
  };
  HostileRun run = run_hostile({"-data", pack_dir(), "-record", out, "-record-size", "320x200"}, options);
  ASSERT_FALSE(run.timed_out) << "the first SIGTERM was swallowed";
  ASSERT_GT(signalled, 0);
  EXPECT_LT(run.seconds - signalled, 9.0);
  EXPECT_FALSE(contains(run.err, "no data for")) << run.err;
  EXPECT_TRUE(contains(run.out, "> [esc pressed]: aborted by user\r\n")) << run.out;
  EXPECT_EQ(run.code, 1);
  expect_gone(pidfile);
}

// The video is made in a folder of the run's own and moved onto OUT: a link
// at OUT to a device is refused, and with -record-overwrite replaced by
// the file, the device never written.
TEST(HostileRecord, ALinkToADeviceAtOutIsNeverWrittenThrough) {
  if (!have("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  std::string out = make_temp_dir("hostile_rec_full") + "/full.mp4";
  fs::create_symlink("/dev/full", out);
  HostileRun run = run_hostile({"-data", pack_dir(), "-record", out, "-record-size", "32x20", "-stop-after-scene", "1"},
                               bounded(90));
  ASSERT_FALSE(run.timed_out) << "the recording hung";
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(contains(run.err, "exists")) << run.err;
  EXPECT_TRUE(fs::is_symlink(out));
  run = run_hostile({"-data", pack_dir(), "-record", out, "-record-overwrite", "-record-size", "32x20",
                     "-stop-after-scene", "1"},
                    bounded(90));
  ASSERT_FALSE(run.timed_out) << "the recording hung";
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out))) << "the link is still there";
}

TEST(HostileRecord, AnOutputWhoseFolderIsMissingIsRefusedBeforeLoading) {
  std::string out = make_temp_dir("hostile_rec_nodir") + "/nodir/x.mp4";
  if (!have("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  HostileRun run = run_hostile({"-data", pack_dir(), "-record", out}, bounded(30));
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(contains(run.err, out)) << run.err;
  EXPECT_FALSE(contains(run.out, "> Loading")) << run.out;
  EXPECT_FALSE(fs::exists(out));
}

// Names inside a PNG recording's folder are the program's own: a link there
// is never written through, not even when the folder may be written into.
class LinkedFrameFile : public ::testing::TestWithParam<const char*> {};

TEST_P(LinkedFrameFile, IsNotWrittenThroughAndFailsTheRun) {
  std::string dir = make_temp_dir("hostile_rec_link");
  std::string frames = dir + "/frames";
  std::string victim = dir + "/victim";
  fs::create_directory(frames);
  write_file(victim, "keep me\n");
  fs::create_symlink(victim, frames + "/" + GetParam());
  HostileRun run = run_hostile({"-data", pack_dir(), "-record", frames, "-record-overwrite", "-record-size", "16x10", "-scene", "14"},
                               bounded(90));
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(slurp(victim), "keep me\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(contains(run.err, GetParam())) << run.err;
  // The first failure ends the recording.
  EXPECT_FALSE(fs::exists(frames + "/frame_000002.png"));
}

INSTANTIATE_TEST_SUITE_P(Names, LinkedFrameFile, ::testing::Values("audio.wav", "frame_000001.png"));

}  // namespace
}  // namespace vexil::testing
