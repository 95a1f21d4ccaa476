// -record of the whole show: PNG directories alike to the byte, an MP4 that ffprobe reads at the tick rate, refusals and the Esc path.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include "common/digest.h"
#include "common/timing.h"
#include "outputs/capture.h"
#include "support/show_runs.h"
#include "support/asset_fixtures.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body; inside a helper it would leave only the helper and the test would run on.
#define NEED_PACK() \
  if (!pack_is_whole()) GTEST_SKIP() << "the data pack has no song, pictures or meshes yet"

// Standard output and standard error together, and the exit code.
struct Shell {
  std::string out;
  // Stays -1 when the command could not be started or was ended by a signal, so no expected exit
  // code matches it by accident.
  int code = -1;
};

// The redirections are appended to the text, so they bind to its last command only. Pass a single
// command, not a list or a pipeline.
Shell shell(const std::string& command) {
  Shell r;
  FILE* p = popen((command + " </dev/null 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // The pipe has been read to its end by now, so the child cannot be stuck on a full pipe while
  // pclose waits for it.
  int status = pclose(p);
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  return r;
}

// Within single quotes the shell takes spaces and $ literally; the string itself must hold no
// single quote.
std::string shell_quoted(const std::string& s) { return "'" + s + "'"; }

// The s16le stereo frames the show renders over `ticks` ticks: 17045 timer
// clocks each, the fraction of a frame carried from tick to tick.
int64_t audio_frames_for_ticks(int64_t ticks, int rate) {
  // Multiplying first and dividing once drops only the last fraction. At 44100 Hz, 70 ticks give
  // 44098 frames, while 70 times the whole frames of one tick (629) would give just 44030.
  return static_cast<int64_t>(rate) * TICK_DIVISOR * ticks / PIT_HZ;
}

// Whether two runs give the same frames is the golden run's question
// (ShowTrace.TwoRunsWriteTheSameBytes and the per-tick digests); here one
// recording holds a PNG per traced tick and the audio of exactly those ticks.
TEST(ShowRecord, PngDirectoryHoldsAFramePerTickAndTheirAudio) {
  NEED_PACK();
  std::string dir = make_temp_dir("record-png");
  // The trace is written by the same run, so its line count is the yardstick for both the pictures
  // and the audio.
  std::string a = dir + "/a/", trace = dir + "/a.jsonl";
  std::vector<RunResult> runs = run_shows_side_by_side({{"-record", a, "-record-size", "80x60", "-trace", trace}});
  ASSERT_EQ(runs[0].code, 0) << runs[0].out;

  std::set<std::string> names_a;
  for (const auto& e : fs::directory_iterator(a)) names_a.insert(e.path().filename().string());
  size_t ticks = read_trace(trace).size();
  // About 143 seconds of show. Without this floor, a run that stopped early would still agree with
  // its own short trace.
  ASSERT_GT(ticks, 10000u);
  // One frame per traced tick, and the song's audio beside them.
  EXPECT_EQ(names_a.size(), ticks + 1);
  EXPECT_EQ(names_a.count("audio.wav"), 1u);
  // Numbering starts at 1 and is padded to six digits, so the last file carries the tick count
  // itself.
  char first[32], last[32];
  std::snprintf(first, sizeof first, "frame_%06d.png", 1);
  std::snprintf(last, sizeof last, "frame_%06zu.png", ticks);
  EXPECT_EQ(names_a.count(first), 1u);
  EXPECT_EQ(names_a.count(last), 1u);

  // The WAV holds exactly the audio of those ticks, to the frame.
  std::vector<uint8_t> wav = read_file(a + "/audio.wav");
  ASSERT_GE(wav.size(), 44u);
  // Little-endian header fields: the sample rate at byte 24 and the size of the sample data at
  // byte 40. The top byte is cast first because shifting it as an int could reach the sign bit.
  uint32_t rate = wav[24] | wav[25] << 8 | wav[26] << 16 | static_cast<uint32_t>(wav[27]) << 24;
  uint32_t data = wav[40] | wav[41] << 8 | wav[42] << 16 | static_cast<uint32_t>(wav[43]) << 24;
  EXPECT_EQ(data, wav.size() - 44);
  // A frame is 4 bytes, two channels of 16 bits.
  EXPECT_EQ(static_cast<int64_t>(data / 4), audio_frames_for_ticks(static_cast<int64_t>(ticks), static_cast<int>(rate)));
}

// ffprobe's value of `key` in the section of stream `index`, as text.
std::string probe_value(const std::string& probe, int index, const std::string& key) {
  // The newline after the number keeps index 1 from matching index 10. This relies on index being
  // the first entry printed in a section.
  std::string head = "[STREAM]\nindex=" + std::to_string(index) + "\n";
  size_t at = probe.find(head);
  if (at == std::string::npos) return "";
  size_t end = probe.find("[/STREAM]", at);
  // The leading newline ties the key to the start of a line, so width cannot match inside
  // coded_width. A hit beyond this section's end belongs to another stream and counts as absent.
  size_t k = probe.find("\n" + key + "=", at);
  if (k == std::string::npos || k > end) return "";
  // Steps over the newline, the key and the equals sign: for width that is 7 characters, leaving
  // 160 from width=160.
  k += key.size() + 2;
  return probe.substr(k, probe.find('\n', k) - k);
}

TEST(ShowRecord, Mp4HasOneVideoStreamAtTheTickRateAndOneAudioStreamAsLongAsTheShow) {
  NEED_PACK();
  if (!ffmpeg_available()) GTEST_SKIP() << "ffmpeg is not installed";
  std::string dir = make_temp_dir("record-mp4");
  std::string out = dir + "/show.mp4", trace = dir + "/show.jsonl";
  std::vector<RunResult> runs = run_shows_side_by_side({{"-record", out, "-record-size", "160x120", "-trace", trace}});
  ASSERT_EQ(runs[0].code, 0) << runs[0].out;
  int64_t ticks = static_cast<int64_t>(read_trace(trace).size());
  ASSERT_GT(ticks, 10000);
  double show_seconds = static_cast<double>(ticks) * TICK_DIVISOR / PIT_HZ;
  // One tick, about 14.3 ms, is the tolerance for both stream lengths below.
  double tick_seconds = static_cast<double>(TICK_DIVISOR) / PIT_HZ;

  Shell probe = shell("ffprobe -v error -count_packets -show_entries "
                      "stream=index,codec_type,codec_name,r_frame_rate,pix_fmt,width,height,nb_read_packets,duration " +
                      shell_quoted(out));
  ASSERT_EQ(probe.code, 0) << probe.out;
  EXPECT_EQ(probe.out.find("[STREAM]\nindex=2"), std::string::npos) << "more than two streams:\n" << probe.out;
  EXPECT_EQ(probe_value(probe.out, 0, "codec_type"), "video") << probe.out;
  EXPECT_EQ(probe_value(probe.out, 0, "codec_name"), "h264");
  // Compared as an exact fraction, already in lowest terms; a rate rounded to 70 or 70.09 would
  // fail.
  EXPECT_EQ(probe_value(probe.out, 0, "r_frame_rate"), "1193182/17045");
  EXPECT_EQ(probe_value(probe.out, 0, "pix_fmt"), "yuv420p");
  EXPECT_EQ(probe_value(probe.out, 0, "width"), "160");
  EXPECT_EQ(probe_value(probe.out, 0, "height"), "120");
  EXPECT_EQ(probe_value(probe.out, 0, "nb_read_packets"), std::to_string(ticks));
  EXPECT_EQ(probe_value(probe.out, 1, "codec_type"), "audio") << probe.out;
  EXPECT_EQ(probe_value(probe.out, 1, "codec_name"), "aac");
  // A missing duration comes back as empty text, which atof turns into 0, and the comparison with
  // the show's length then fails.
  double video = std::atof(probe_value(probe.out, 0, "duration").c_str());
  double audio = std::atof(probe_value(probe.out, 1, "duration").c_str());
  EXPECT_NEAR(video, show_seconds, tick_seconds);
  EXPECT_NEAR(audio, show_seconds, tick_seconds);
}

// No NEED_PACK here: the refusals come before any loading, so they can be checked without a whole
// pack.
TEST(ShowRecord, BadValuesAndAMissingEncoderAreRefusedBeforeLoading) {
  std::string dir = make_temp_dir("record-refuse");
  std::string bin = shell_quoted(vexil_binary()) + " -data " + shell_quoted(pack_dir()) + " ";
  // The message is a fragment looked for anywhere in the output. The cases include trailing junk
  // (7x), a zero width (0x10), a missing height (960) and an odd width, which the video's halved
  // colour planes cannot take.
  struct Case {
    std::string command;
    const char* message;
  } cases[] = {
      {"env PATH=/nonexistent " + bin + "-record " + shell_quoted(dir + "/x.mp4"), "needs ffmpeg"},
      {"env PATH=/nonexistent " + bin + "-record " + shell_quoted(dir + "/x.MKV"), "needs ffmpeg"},
      {bin + "-headless -scene 0", "-scene takes a scene number from 1 to 14"},
      {bin + "-headless -scene 15", "-scene takes a scene number from 1 to 14"},
      {bin + "-headless -scene 7x", "-scene takes a scene number from 1 to 14"},
      {bin + "-record " + shell_quoted(dir + "/d") + " -record-size 960", "-record-size takes WIDTHxHEIGHT"},
      {bin + "-record " + shell_quoted(dir + "/d") + " -record-size 0x10", "-record-size takes WIDTHxHEIGHT"},
      {bin + "-record " + shell_quoted(dir + "/x.mp4") + " -record-size 321x240", "even width and height"},
      {bin + "-headless -trace " + shell_quoted(dir + "/no/such/dir/t.jsonl"), "cannot create the trace file"},
  };
  for (const Case& c : cases) {
    Shell r = shell(c.command);
    EXPECT_EQ(r.code, 1) << c.command << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.command << "\n" << r.out;
    EXPECT_EQ(r.out.find("Loading"), std::string::npos) << "refused after loading began: " << c.command;
  }
  EXPECT_FALSE(fs::exists(dir + "/x.mp4"));
}

TEST(ShowRecord, SignalDuringARecordingEndsThroughTheEscPathWithAFinishedVideo) {
  NEED_PACK();
  if (!ffmpeg_available()) GTEST_SKIP() << "ffmpeg is not installed";
  std::string dir = make_temp_dir("record-signal");
  std::string out = dir + "/part.mp4", trace = dir + "/part.jsonl";
  std::atomic<pid_t> child{0};
  std::atomic<bool> done{false};
  // Needs its own thread because run_program blocks until the show exits. It polls for about a
  // minute at most, and sooner if done is set.
  std::thread stopper([&] {
    // Once the first ticks are traced, as an interrupted user would.
    for (int i = 0; i < 6000 && !done.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // The pid is 0 until the start callback stores it. The existence test comes first because
      // file_size throws on a missing file, and an exception leaving this thread would end the
      // whole test program.
      if (child.load() != 0 && fs::exists(trace) && fs::file_size(trace) > 20000) {
        kill(child.load(), SIGTERM);
        return;
      }
    }
  });
  RunResult r = run_program({vexil_binary(), "-data", pack_dir(), "-record", out, "-record-size", "320x240", "-trace", trace},
                            "", {}, WHOLE_SHOW_TIMEOUT_S, [&](pid_t pid, const std::string&) { child.store(pid); });
  done.store(true);
  // Join before any ASSERT: a failed one returns at once, and destroying a thread that is still
  // joinable terminates the process.
  stopper.join();
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(ends_with(r.out, abort_lines())) << r.out;
  int64_t ticks = static_cast<int64_t>(read_trace(trace).size());
  ASSERT_GT(ticks, 0);
  Shell probe = shell("ffprobe -v error -count_packets -show_entries stream=index,codec_type,nb_read_packets " + shell_quoted(out));
  ASSERT_EQ(probe.code, 0) << probe.out;
  // Even when cut short, the video holds one packet per traced tick, so no frame was lost on the
  // way out.
  EXPECT_EQ(probe_value(probe.out, 0, "nb_read_packets"), std::to_string(ticks)) << probe.out;
  EXPECT_EQ(probe_value(probe.out, 1, "codec_type"), "audio") << probe.out;
}

TEST(ShowRecord, FatalStartUpStillClosesTheRecording) {
  NEED_PACK();
  std::string dir = show_fixture("record-fatal", false);
  // With one mesh gone, start-up fails after the recording has been opened, which is the case
  // wanted here.
  fs::remove(dir + "/meshes/Star.qvr");
  std::string frames = dir + "/frames";
  RunResult r = run_program({vexil_binary(), "-data", dir, "-record", frames + "/"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("[04]"), std::string::npos) << r.out;
  // The WAV's header is written out: no audio, no frames.
  std::vector<uint8_t> wav = read_file(frames + "/audio.wav");
  ASSERT_EQ(wav.size(), 44u);
  // The OR is zero only if all four size bytes are, whatever their order.
  EXPECT_EQ(wav[40] | wav[41] | wav[42] | wav[43], 0);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
}

}  // namespace
}  // namespace vexil::testing
