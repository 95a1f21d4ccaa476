// -record's OUT: the format by name, refusals that leave what exists alone, one name per run, lossless frames, progress lines.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "faults/hostile_run.h"
#include "common/timing.h"
#include "outputs/capture.h"
#include "outputs/progress.h"
#include "support/png_dump.h"
#include "support/show_process.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

bool have_ffmpeg() { return ffmpeg_available(); }

// A short stretch of the show and a tiny picture: a few seconds a run.
std::vector<std::string> short_record(const std::string& out, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"-data", pack_dir(), "-record", out, "-stop-after-scene", "1"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(CaptureOut, TheFormatFollowsTheName) {
  std::string dir = make_temp_dir("capture-out-forms");
  fs::create_directory(dir + "/empty");
  fs::create_directory(dir + "/full");
  write_file(dir + "/full/old", "x");
  struct Case {
    std::string out;
    CaptureFormat format;
  } cases[] = {
      {dir + "/a.mp4", CAPTURE_MP4},     {dir + "/A.MKV", CAPTURE_MKV},      {dir + "/a.webm", CAPTURE_WEBM},
      {dir + "/frames/", CAPTURE_FRAMES}, {dir + "/empty", CAPTURE_FRAMES},  {dir + "/empty/", CAPTURE_FRAMES},
      {dir + "/x.avi", CAPTURE_REFUSED},  {dir + "/frames", CAPTURE_REFUSED}, {dir + "/full", CAPTURE_FRAMES},
      {dir + "/a.mp4.part", CAPTURE_REFUSED}, {"", CAPTURE_REFUSED},
  };
  for (const Case& c : cases) EXPECT_EQ(capture_format(c.out.c_str()), c.format) << c.out;
}

// A refusal ends the run before anything plays, with exit code 1, and what
// was at OUT stays as it was.
TEST(CaptureOut, RefusalsLeaveWhatExistsAsItWas) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  std::string dir = make_temp_dir("capture-out-refused");
  write_file(dir + "/precious.mp4", "precious\n");
  fs::create_directory(dir + "/full");
  write_file(dir + "/full/frame_000001.png", "old frame\n");
  write_file(dir + "/victim", "victim\n");
  fs::create_symlink(dir + "/victim", dir + "/link.mkv");
  fs::create_symlink(dir + "/nowhere", dir + "/dangling.webm");
  struct Case {
    std::string out;
    std::vector<std::string> more;
    const char* message;
  } cases[] = {
      {dir + "/precious.mp4", {}, "exists"},
      {dir + "/full", {}, "not empty"},
      {dir + "/full/", {}, "not empty"},
      {dir + "/link.mkv", {}, "exists"},
      {dir + "/dangling.webm", {}, "exists"},
      {dir + "/x.avi", {}, "record to NAME.mp4"},
      {dir + "/new", {}, "record to NAME.mp4"},
      {dir + "/q.mp4", {"-record-quality", "52"}, "0 to 51"},
      {dir + "/q.webm", {"-record-quality", "64"}, "-record-quality"},
      {dir + "/q.webm", {"-record-preset", "fast"}, "-record-preset is for"},
      {dir + "/q.mp4", {"-record-preset", "quick"}, "-record-preset takes"},
      {dir + "/q.mp4", {"-record-chroma", "422"}, "-record-chroma takes"},
      {dir + "/q.mp4", {"-record-size", "3842x2880"}, "up to 3840x2880"},
      {dir + "/q.mp4", {"-record-lossless", "-record-size", "640x480"}, "-record-lossless records"},
      {dir + "/q.mp4", {"-scale", "smooth"}, "-scale takes"},
      {dir + "/q.mp4", {"-shotdir", dir + "/none"}, "-shotdir"},
  };
  for (const Case& c : cases) {
    HostileRun run = run_hostile(short_record(c.out, c.more), bounded(30));
    ASSERT_FALSE(run.timed_out) << c.out;
    EXPECT_EQ(run.code, 1) << c.out << "\n" << run.err;
    EXPECT_TRUE(contains(run.err, c.message)) << c.out << "\n" << run.err;
    EXPECT_FALSE(contains(run.out, "> Loading")) << "refused after loading began: " << c.out;
  }
  EXPECT_EQ(slurp(dir + "/precious.mp4"), "precious\n");
  EXPECT_EQ(slurp(dir + "/full/frame_000001.png"), "old frame\n");
  EXPECT_EQ(slurp(dir + "/victim"), "victim\n");
  EXPECT_TRUE(fs::is_symlink(dir + "/dangling.webm"));
  EXPECT_FALSE(fs::exists(dir + "/nowhere"));
  EXPECT_FALSE(fs::exists(dir + "/q.mp4"));
  EXPECT_FALSE(fs::exists(dir + "/q.webm"));
  // Nothing of the runs' own is left beside them.
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().rfind(".vexil-record-", 0), std::string::npos) << e.path();
}

TEST(CaptureOut, OverwriteReplacesAFileAndNeverWritesThroughALink) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  std::string dir = make_temp_dir("capture-out-overwrite");
  write_file(dir + "/old.mp4", "precious\n");
  write_file(dir + "/victim", "victim\n");
  fs::create_symlink(dir + "/victim", dir + "/link.mp4");
  for (const char* name : {"/old.mp4", "/link.mp4"}) {
    HostileRun run = run_hostile(short_record(dir + name, {"-record-overwrite", "-record-size", "32x20"}), bounded(120));
    ASSERT_FALSE(run.timed_out) << name;
    EXPECT_EQ(run.code, 0) << name << "\n" << run.err;
    std::string video = slurp(dir + name);
    ASSERT_GT(video.size(), 8u) << name;
    EXPECT_EQ(video.substr(4, 4), "ftyp") << name;
  }
  // The link itself was replaced by the video; its target was not touched.
  EXPECT_FALSE(fs::is_symlink(dir + "/link.mp4"));
  EXPECT_EQ(slurp(dir + "/victim"), "victim\n");
}

// Both runs start together; the name is taken exclusively by one of them.
TEST(CaptureOut, TwoRecordingsToOneNameOneIsRefused) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  for (const char* name : {"/same.mp4", "/same/"}) {
    std::string dir = make_temp_dir("capture-out-twice");
    std::string out = dir + name;
    HostileRun runs[2];
    std::thread other([&] { runs[1] = run_hostile(short_record(out, {"-record-size", "32x20"}), bounded(120)); });
    runs[0] = run_hostile(short_record(out, {"-record-size", "32x20"}), bounded(120));
    other.join();
    ASSERT_FALSE(runs[0].timed_out || runs[1].timed_out);
    int made = (runs[0].code == 0) + (runs[1].code == 0);
    int refused = (runs[0].code == 1) + (runs[1].code == 1);
    EXPECT_EQ(made, 1) << name << "\n" << runs[0].err << "\n" << runs[1].err;
    EXPECT_EQ(refused, 1) << name;
    const HostileRun& loser = runs[0].code == 1 ? runs[0] : runs[1];
    EXPECT_TRUE(contains(loser.err, "exists") || contains(loser.err, "not empty") ||
                contains(loser.err, "another recording"))
        << loser.err;
    EXPECT_FALSE(contains(loser.out, "> Loading")) << name;
  }
}

// The lossless video decoded by ffmpeg is the page under the DAC, pixel for
// pixel: the PNG frames of the same stretch are the page as it is.
TEST(CaptureOut, LosslessFramesAreThePageItself) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  std::string dir = make_temp_dir("capture-out-lossless");
  std::string video = dir + "/page.mkv", frames = dir + "/page/";
  HostileRun runs[2];
  std::thread other([&] {
    runs[1] = run_hostile(short_record(frames, {"-record-lossless", "-trace", dir + "/b.jsonl"}), bounded(120));
  });
  runs[0] = run_hostile(short_record(video, {"-record-lossless", "-trace", dir + "/a.jsonl"}), bounded(120));
  other.join();
  ASSERT_EQ(runs[0].code, 0) << runs[0].err;
  ASSERT_EQ(runs[1].code, 0) << runs[1].err;
  ASSERT_EQ(slurp(dir + "/a.jsonl"), slurp(dir + "/b.jsonl"));
  std::string probe_cmd = "ffprobe -v error -select_streams v -show_entries stream=width,height,display_aspect_ratio "
                          "-of default=noprint_wrappers=1 '" + video + "'";
  std::string probe;
  FILE* p = popen(probe_cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) probe.append(buf, n);
  pclose(p);
  EXPECT_TRUE(contains(probe, "width=320\nheight=200\ndisplay_aspect_ratio=4:3")) << probe;

  std::string decode = "ffmpeg -v error -nostdin -i '" + video + "' -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt rgb24 -";
  p = popen(decode.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<uint8_t> frame(320 * 200 * 3);
  int count = 0, differing = 0;
  while (std::fread(frame.data(), 1, frame.size(), p) == frame.size()) {
    ++count;
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", count);
    if (read_png_rgb(frames + name) != frame) ++differing;
  }
  pclose(p);
  size_t ticks = 0;
  for (char c : slurp(dir + "/a.jsonl")) ticks += c == '\n';
  EXPECT_GT(count, 500);
  EXPECT_EQ(static_cast<size_t>(count), ticks);
  EXPECT_EQ(differing, 0);
}

// Without a terminal: a whole line each time the show passes a tenth, and
// one at the end; the speed counts from -scene's first tick.
TEST(CaptureOut, ProgressWithoutATerminalIsALineEachTenth) {
  std::string dir = make_temp_dir("capture-out-progress");
  // Scene 2 starts at 5 % of the show and scene 3 ends at 14 %.
  HostileRun run = run_hostile({"-data", pack_dir(), "-record", dir + "/f/", "-record-size", "16x10", "-scene", "2",
                                "-stop-after-scene", "3"},
                               bounded(120));
  ASSERT_FALSE(run.timed_out);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_FALSE(contains(run.err, "\r")) << run.err;
  std::vector<std::string> lines;
  size_t at = 0;
  while ((at = run.err.find("vexil: [", at)) != std::string::npos) {
    size_t end = run.err.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(run.err.substr(at, end - at));
    at = end;
  }
  ASSERT_EQ(lines.size(), 2u) << run.err;
  EXPECT_TRUE(contains(lines[0], " 10%  scene  3")) << lines[0];
  EXPECT_TRUE(contains(lines[1], " 13%  scene  3")) << lines[1];
  // The speed figure is there and positive.
  EXPECT_GT(std::atof(lines[1].substr(lines[1].find(" x") + 2).c_str()), 0) << lines[1];
}

// What progress_tick prints on standard error, read back from a file.
struct StderrToFile {
  std::string path;
  int saved = -1;
  explicit StderrToFile(const std::string& file) : path(file) {
    std::fflush(stderr);
    saved = dup(2);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    close(fd);
  }
  std::string done() {
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return slurp(path);
  }
};

// The speed is the show's time since the first tick seen over the wall
// time since then: ticks that ran unseen before it (-scene) do not count.
TEST(CaptureOut, ProgressSpeedCountsFromTheFirstTickSeen) {
  struct Case {
    int32_t first_tick;  // where the run's seen part starts
  } cases[] = {{0}, {20000}};
  for (const Case& c : cases) {
    StderrToFile err(make_temp_dir("capture-out-speed") + "/err");
    music_position.store(3);
    music_row.store(0);
    progress_start();
    progress_tick(c.first_tick);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    music_position.store(4);  // past a tenth of the show's rows
    progress_tick(c.first_tick + 70);  // one second of show
    progress_finish();
    std::string text = err.done();
    size_t x = text.find(" x");
    ASSERT_NE(x, std::string::npos) << text;
    double speed = std::atof(text.c_str() + x + 2);
    // One second of show in a little over half a second.
    EXPECT_GT(speed, 0.5) << text;
    EXPECT_LT(speed, 2.1) << text;
  }
  music_position.store(0);
}

}  // namespace
}  // namespace vexil::testing

namespace vexil::testing {
namespace {

// The value after `option` in the encoder's command line, or "".
std::string after(const std::vector<std::string>& args, const std::string& option) {
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == option) return args[i + 1];
  return "";
}

// What reaches ffmpeg: never an overwrite, and a frame queue bounded in bytes.
TEST(CaptureOut, TheEncoderNeverOverwritesAndQueuesBoundedFrames) {
  struct Case {
    const char* out;
    int width, height;
    bool lossless, chroma444;
    const char* codec;
    const char* pix_fmt;
    const char* queue;
  } cases[] = {
      {"a.mp4", 960, 720, false, false, "libx264", "yuv420p", "64"},
      {"a.mkv", 1920, 1440, false, true, "libx264", "yuv444p", "32"},
      {"a.mp4", 3840, 2880, false, false, "libx264", "yuv420p", "8"},
      {"a.mkv", 320, 200, true, false, "libx264rgb", "rgb24", "64"},
      {"a.webm", 960, 720, false, false, "libvpx-vp9", "yuv420p", "64"},
      {"a.webm", 320, 200, true, false, "libvpx-vp9", "gbrp", "64"},
  };
  for (const Case& c : cases) {
    CaptureSettings settings;
    settings.width = c.width;
    settings.height = c.height;
    settings.lossless = c.lossless;
    settings.chroma444 = c.chroma444;
    std::vector<std::string> args = capture_ffmpeg_args(c.out, "target", settings, 44100, "pipe:0", "pipe:3");
    EXPECT_EQ(std::count(args.begin(), args.end(), "-y"), 0) << c.out;
    EXPECT_EQ(std::count(args.begin(), args.end(), "-n"), 1) << c.out;
    EXPECT_EQ(args.back(), "target");
    EXPECT_EQ(after(args, "-c:v"), c.codec) << c.out;
    EXPECT_EQ(after(args, "-pix_fmt"), "rgb24") << "the raw input";
    EXPECT_EQ(std::count(args.begin(), args.end(), c.pix_fmt), c.lossless && c.pix_fmt == std::string("rgb24") ? 2 : 1)
        << c.out << " " << c.pix_fmt;
    EXPECT_EQ(after(args, "-thread_queue_size"), c.queue) << c.width << "x" << c.height;
    if (c.lossless) {
      EXPECT_EQ(after(args, "-aspect"), "4:3") << c.out;
    }
  }
}

}  // namespace
}  // namespace vexil::testing
