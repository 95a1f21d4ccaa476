// Song position and row through the sound kit on the virtual clock, against the module's own timing and libxmp.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/xm_writer.h"
#include "common/files.h"
#include "common/timing.h"
#include "runtime/clock.h"
#include "platform/platform.h"
#include "platform/test_backend.h"
#include "platform/sound_kit.h"
#include "support/paths.h"

namespace vexil {
namespace {

using testing::make_temp_dir;
using testing::testdata_dir;

struct Step {
  uint16_t position;
  uint16_t row;  // as the show reads it: r + 1 while row r sounds
  bool operator==(const Step& o) const { return position == o.position && row == o.row; }
};

std::ostream& operator<<(std::ostream& os, const Step& s) { return os << "(" << s.position << "," << s.row << ")"; }

constexpr int RATE = 44100;

// Plays `dos_name` from the data directory on the headless clock and reads
// the words after every tick (index 0: right after sound_play_module). With
// live_at >= 0 the ticks before that one are a fast-forward.
std::vector<Step> play_ticks(const char* dos_name, int ticks, int live_at = -1) {
  test_use_backend(BACKEND_HEADLESS);
  sound_open_silent();
  SoundModule* module = sound_load_xm(dos_name);
  EXPECT_EQ(sound_error, 0) << dos_name;
  std::vector<Step> steps;
  if (module == nullptr) return steps;
  sound_set_amplification(200);
  sound_play_module(module);
  EXPECT_EQ(sound_mixing_rate(), RATE);
  timer_add_callback(tick_handler, TICK_DIVISOR);
  steps.push_back({music_position.load(), music_row.load()});
  if (live_at >= 0) platform_set_fast_forward(true);
  for (int i = 0; i < ticks; ++i) {
    if (i == live_at) platform_set_fast_forward(false);
    platform_idle();
    steps.push_back({music_position.load(), music_row.load()});
  }
  timer_remove_callback(tick_handler);
  sound_stop_output();
  sound_free_module(module);
  return steps;
}

// Frames rendered by the end of virtual tick i: rate x 17045 x i / 1193182, rounded down.
int64_t frames_after_tick(int i) { return static_cast<int64_t>(RATE) * TICK_DIVISOR * i / PIT_HZ; }

// A song with a pattern break to row 8, a position jump, and a break at the
// last order that sends the song back to its restart position at row 4.
// Speed 3 at 125 BPM: 882 frames a tick, 2646 frames a row.
std::vector<uint8_t> flow_song() {
  using namespace vexil::tools;
  const int CH = 2;
  XmSong song;
  song.name = "flow";
  song.channels = CH;
  song.speed = 3;
  song.bpm = 125;
  song.restart = 1;
  song.orders = {0, 1, 2};
  song.patterns = {xm_pattern(16, CH), xm_pattern(16, CH), xm_pattern(8, CH)};
  *xm_cell(&song.patterns[0], CH, 0, 0) = {xm_note("C-4"), 1, 0x40, 0, 0};
  *xm_cell(&song.patterns[0], CH, 5, 1) = {0, 0, 0, 0x0D, 0x08};  // break to row 8
  *xm_cell(&song.patterns[1], CH, 10, 0) = {0, 0, 0, 0x0B, 0x02};  // jump to order 2
  *xm_cell(&song.patterns[2], CH, 3, 1) = {0, 0, 0, 0x0D, 0x04};   // past the end: restart, row 4
  XmInstrument instrument;
  instrument.name = "tone";
  XmSample sample;
  for (int i = 0; i < 256; ++i) sample.data.push_back(static_cast<int16_t>((i % 32) < 16 ? 60 : -60));
  sample.loop = XM_LOOP_FORWARD;
  sample.loop_length = 256;
  instrument.samples.push_back(sample);
  song.instruments.push_back(instrument);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_EQ(xm_write(&song, &bytes, &error), 0) << error;
  return bytes;
}

std::string write_fixture(const std::vector<uint8_t>& bytes) {
  std::string dir = make_temp_dir("music");
  FILE* f = std::fopen((dir + "/groove.xm").c_str(), "wb");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return dir;
}

TEST(MusicPositions, FlowEffectsTickByTickAgainstTheSongsOwnTiming) {
  set_data_dir(write_fixture(flow_song()).c_str());
  // The rows in the order they sound, each 2646 frames long.
  std::vector<Step> rows;
  for (int r = 0; r <= 5; ++r) rows.push_back({0, static_cast<uint16_t>(r + 1)});
  for (int r = 8; r <= 10; ++r) rows.push_back({1, static_cast<uint16_t>(r + 1)});
  for (int loop = 0; loop < 8; ++loop) {
    for (int r = 0; r <= 3; ++r) rows.push_back({2, static_cast<uint16_t>(r + 1)});
    for (int r = 4; r <= 10; ++r) rows.push_back({1, static_cast<uint16_t>(r + 1)});
  }
  const int ticks = 70 * 5;
  std::vector<Step> steps = play_ticks("groove.xm", ticks);
  ASSERT_EQ(steps.size(), static_cast<size_t>(ticks + 1));
  EXPECT_EQ(steps[0], (Step{0, 0}));  // before any row has started
  for (int i = 1; i <= ticks; ++i) {
    // The row that holds the last frame rendered by the end of the tick.
    int64_t last = frames_after_tick(i) - 1;
    size_t index = static_cast<size_t>(last / 2646);
    ASSERT_LT(index, rows.size());
    ASSERT_EQ(steps[static_cast<size_t>(i)], rows[index]) << "tick " << i;
  }
}

TEST(MusicPositions, TwoRunsMeetTheSamePositionsOnTheSameTicks) {
  set_data_dir((testdata_dir() + "/xm").c_str());
  EXPECT_EQ(play_ticks("set_position_mid_pattdelay.xm", 700), play_ticks("set_position_mid_pattdelay.xm", 700));
}

// libxmp stepped frame by frame: each frame's start time, order and row.
struct RefFrame {
  double start;
  Step step;
};

std::vector<RefFrame> xmp_frames(const std::string& path, double seconds) {
  std::vector<RefFrame> frames;
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module(ctx, const_cast<char*>(path.c_str())) != 0) {
    xmp_free_context(ctx);
    return frames;
  }
  xmp_start_player(ctx, RATE, 0);
  double t = 0;
  while (t < seconds) {
    if (xmp_play_frame(ctx) != 0) break;
    xmp_frame_info fi;
    xmp_get_frame_info(ctx, &fi);
    frames.push_back({t, {static_cast<uint16_t>(fi.pos), static_cast<uint16_t>(fi.row + 1)}});
    t += fi.frame_time / 1e6;
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return frames;
}

Step ref_at(const std::vector<RefFrame>& frames, double t) {
  Step s = frames.front().step;
  for (const RefFrame& f : frames) {
    if (f.start > t) break;
    s = f.step;
  }
  return s;
}

// How far two players may part at time t: each may round every frame of the
// song to whole samples, so one sample a frame played so far, and a little.
double drift_at(const std::vector<RefFrame>& frames, double t) {
  int played = 0;
  for (const RefFrame& f : frames) {
    if (f.start > t) break;
    ++played;
  }
  return 0.001 + static_cast<double>(played) / RATE;
}

// The first index where two sequences part, for the message.
std::string first_difference(const std::vector<Step>& a, const std::vector<Step>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::ostringstream os;
  os << "at " << i << ":";
  for (size_t k = i; k < i + 4 && k < a.size(); ++k) os << " " << a[k];
  os << " against";
  for (size_t k = i; k < i + 4 && k < b.size(); ++k) os << " " << b[k];
  return os.str();
}

std::vector<Step> collapsed(const std::vector<Step>& steps) {
  std::vector<Step> out;
  for (const Step& s : steps)
    if (out.empty() || !(out.back() == s)) out.push_back(s);
  return out;
}

TEST(MusicPositions, FlowModulesGiveTheSameSequenceAsLibxmp) {
  struct Case {
    const char* file;
    double seconds;  // the song once, and the start of its second time round
  };
  const Case cases[] = {{"pattern_jump_ft2_break.xm", 1.5},
                        {"pattern_jump_mpt_break.xm", 1.5},
                        {"pattern_jump_skale_break.xm", 1.5},
                        {"set_position_mid_pattdelay.xm", 5.0},
                        {"test_test.xm", 9.0}};
  set_data_dir((testdata_dir() + "/xm").c_str());
  for (const Case& c : cases) {
    std::vector<RefFrame> frames = xmp_frames(testdata_dir() + "/xm/" + c.file, c.seconds + 0.5);
    ASSERT_FALSE(frames.empty()) << c.file;
    int ticks = static_cast<int>(c.seconds * PIT_HZ / TICK_DIVISOR);
    std::vector<Step> steps = play_ticks(c.file, ticks);
    ASSERT_EQ(steps.size(), static_cast<size_t>(ticks + 1)) << c.file;
    // Tick by tick: the row libxmp plays at the tick's last frame, allowing a
    // player's rounding of frame lengths to whole samples at a row's edge.
    std::vector<Step> ref_steps;
    for (int i = 1; i <= ticks; ++i) {
      double t = static_cast<double>(frames_after_tick(i) - 1) / RATE;
      Step got = steps[static_cast<size_t>(i)];
      Step want = ref_at(frames, t);
      ref_steps.push_back(want);
      if (!(got == want)) {
        double drift = drift_at(frames, t);
        EXPECT_TRUE(got == ref_at(frames, t - drift) || got == ref_at(frames, t + drift))
            << c.file << " tick " << i << " got " << got << " libxmp " << want;
      }
    }
    // The rows in the order they were met, the last one left out: at the end
    // of the window one player may have started a row the other has not.
    std::vector<Step> ours = collapsed(std::vector<Step>(steps.begin() + 1, steps.end()));
    std::vector<Step> theirs = collapsed(ref_steps);
    ASSERT_GT(ours.size(), 8u);
    ASSERT_GT(theirs.size(), 8u);
    ours.pop_back();
    theirs.pop_back();
    size_t n = ours.size() < theirs.size() ? ours.size() : theirs.size();
    EXPECT_LE(ours.size() > theirs.size() ? ours.size() - theirs.size() : theirs.size() - ours.size(), 1u);
    ours.resize(n);
    theirs.resize(n);
    EXPECT_EQ(ours, theirs) << c.file << " " << first_difference(ours, theirs);
  }
}

int64_t g_observed_frames = 0;
int g_observed_calls = 0;

TEST(MusicPositions, TheAudioObserverGetsExactlyEachTicksFrames) {
  set_data_dir((testdata_dir() + "/xm").c_str());
  g_observed_frames = 0;
  g_observed_calls = 0;
  test_observe_audio([](const int16_t* samples, int frames) {
    EXPECT_NE(samples, nullptr);
    g_observed_frames += frames;
    ++g_observed_calls;
  });
  play_ticks("test_test.xm", 700);
  test_observe_audio(nullptr);
  EXPECT_EQ(g_observed_calls, 700);
  EXPECT_EQ(g_observed_frames, frames_after_tick(700));
}

// The module rendered straight by the player, stereo at the kit's rate with
// no dither, with the given resampler length (0: the player's default).
std::vector<int16_t> player_render(const std::string& path, int64_t frames, int filter_length) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0);
  FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr) << path;
  if (f == nullptr) return out;
  std::vector<char> bytes(1 << 20);
  size_t size = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  openmpt_module* mod = openmpt_module_create_from_memory2(
      bytes.data(), size, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(mod, nullptr);
  if (mod == nullptr) return out;
  openmpt_module_set_repeat_count(mod, -1);
  openmpt_module_ctl_set_integer(mod, "dither", 0);
  if (filter_length != 0)
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                    filter_length);
  for (int64_t done = 0; done < frames;) {
    size_t n = static_cast<size_t>(std::min<int64_t>(frames - done, 4096));
    done += static_cast<int64_t>(
        openmpt_module_read_interleaved_stereo(mod, RATE, n, out.data() + done * 2));
  }
  openmpt_module_destroy(mod);
  return out;
}

std::vector<int16_t> g_observed_samples;

void observe_samples() {
  g_observed_samples.clear();
  test_observe_audio([](const int16_t* samples, int frames) {
    g_observed_samples.insert(g_observed_samples.end(), samples, samples + frames * 2);
  });
}

TEST(MusicPositions, HeardAudioIsTheFullMixAndUnheardAudioKeepsTheSongsSteps) {
  // With nobody listening the kit mixes a cheaper way, or not at all; the
  // song must meet the same rows on the same ticks, and what a listener gets
  // must be the player's own full mix.
  set_data_dir((testdata_dir() + "/xm").c_str());
  const char* files[] = {"pattern_jump_ft2_break.xm", "pattern_jump_mpt_break.xm",
                         "pattern_jump_skale_break.xm", "set_position_mid_pattdelay.xm",
                         "test_test.xm"};
  const int ticks = 700;
  for (const char* file : files) {
    observe_samples();
    std::vector<Step> heard = play_ticks(file, ticks);
    test_observe_audio(nullptr);
    std::vector<Step> unheard = play_ticks(file, ticks);
    EXPECT_EQ(heard, unheard) << file;

    const std::string path = testdata_dir() + "/xm/" + file;
    const int64_t frames = frames_after_tick(ticks);
    ASSERT_EQ(static_cast<int64_t>(g_observed_samples.size()), frames * 2) << file;
    EXPECT_TRUE(g_observed_samples == player_render(path, frames, 0)) << file;
  }
  // The cheaper mix is audibly another one, so the comparison above tells.
  const std::string path = testdata_dir() + "/xm/test_test.xm";
  EXPECT_FALSE(g_observed_samples == player_render(path, frames_after_tick(ticks), 1));
}

TEST(MusicPositions, AfterAFastForwardTheRecordingGetsTheFullMixWithItsNotesSounding) {
  // The fast-forward before a scene mixes cheaply; from the first tick a
  // recording sees, the notes already sounding go on as in the full mix,
  // which the recording meets within a few milliseconds.
  set_data_dir((testdata_dir() + "/xm").c_str());
  const char* file = "test_test.xm";
  const int live = 350, ticks = 700;
  std::vector<Step> full = play_ticks(file, ticks);
  observe_samples();
  std::vector<Step> jumped = play_ticks(file, ticks, live);
  test_observe_audio(nullptr);
  EXPECT_EQ(full, jumped);

  const int64_t skipped = frames_after_tick(live);
  const int64_t frames = frames_after_tick(ticks);
  ASSERT_EQ(static_cast<int64_t>(g_observed_samples.size()), (frames - skipped) * 2);
  std::vector<int16_t> want = player_render(testdata_dir() + "/xm/" + file, frames, 0);
  const int64_t settle = RATE / 20;  // 50 ms
  int64_t differing = 0;
  for (int64_t i = settle * 2; i < (frames - skipped) * 2; ++i)
    if (g_observed_samples[static_cast<size_t>(i)] != want[static_cast<size_t>(skipped * 2 + i)])
      ++differing;
  EXPECT_EQ(differing, 0);
}

TEST(MusicPositions, TheSilentDeviceAdvancesTheSongInRealTime) {
  // The real clock without a device: the song is rendered and dropped on
  // the clock, so its rows pass at the song's pace (125 ms a row here).
  set_data_dir((testdata_dir() + "/xm").c_str());
  test_use_backend(BACKEND_WINDOW);
  sound_open_silent();
  SoundModule* module = sound_load_xm("test_test.xm");
  ASSERT_NE(module, nullptr);
  tick_count.store(0);
  sound_play_module(module);
  timer_add_callback(tick_handler, TICK_DIVISOR);
  for (int i = 0; i < 70; ++i) wait_tick();
  int32_t ticks = tick_count.load();
  int row = music_row.load();
  timer_remove_callback(tick_handler);
  sound_stop_output();
  sound_free_module(module);
  double seconds = ticks * 17045.0 / 1193182.0;
  EXPECT_EQ(music_position.load(), 0);
  EXPECT_NEAR(row, static_cast<int>(seconds / 0.125) + 1, 1) << ticks << " ticks";
}

TEST(MusicPositions, MalformedModulesAreRefusedWithoutACrash) {
  set_data_dir((testdata_dir() + "/xm").c_str());
  test_use_backend(BACKEND_HEADLESS);
  for (const char* file : {"f_load_xm_invalid_instsize.xm", "f_load_xm_invalid_pattern_length.xm",
                           "f_load_xm_orders_mismatch.xm", "f_load_xm_zero_samples.xm",
                           "format_xm_pattrunc.xm", "no_such_file.xm"}) {
    sound_init(0);
    EXPECT_EQ(sound_load_xm(file), nullptr) << file;
    EXPECT_NE(sound_error, 0) << file;
  }
  // A module cut short at every length is refused or played, never a crash.
  std::vector<uint8_t> song = flow_song();
  for (size_t cut = 0; cut < song.size(); cut += 7) {
    std::vector<uint8_t> part(song.begin(), song.begin() + static_cast<long>(cut));
    set_data_dir(write_fixture(part).c_str());
    SoundModule* m = sound_load_xm("groove.xm");
    if (m == nullptr) {
      EXPECT_NE(sound_error, 0);
      continue;
    }
    sound_play_module(m);
    for (int i = 0; i < 3; ++i) platform_idle();
    sound_stop_output();
    sound_free_module(m);
  }
}

}  // namespace
}  // namespace vexil
