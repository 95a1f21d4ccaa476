// The audio device removed while the song plays: the silent device takes over and the song keeps real time.
#include <gtest/gtest.h>
#include <SDL.h>
#include <libopenmpt/libopenmpt.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/files.h"
#include "common/timing.h"
#include "runtime/clock.h"
#include "platform/platform.h"
#include "support/paths.h"

namespace vexil::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Song time of the words the player publishes, by the module itself.
struct SongClock {
  openmpt_module* mod = nullptr;
  double seconds(uint16_t position, uint16_t row_word) {
    // While row r sounds the row word reads r + 1.
    int row = row_word > 0 ? row_word - 1 : 0;
    return openmpt_module_set_position_order_row(mod, position, row);
  }
};

struct Sample {
  double wall;
  double song;
  int32_t ticks;
};

// Waits as the show does for `seconds`, then notes where the song and the clock are.
Sample run_for(double seconds, SongClock* song, Clock::time_point origin) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) platform_idle();
  return {std::chrono::duration<double>(Clock::now() - origin).count(),
          song->seconds(music_position.load(), music_row.load()), tick_count.load()};
}

// The output device the sound kit opened: the one SDL says is playing.
SDL_AudioDeviceID playing_device() {
  for (SDL_AudioDeviceID id = 1; id < 64; ++id)
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
  return 0;
}

void push_removal(SDL_AudioDeviceID id) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_AUDIODEVICEREMOVED;
  e.adevice.which = id;
  e.adevice.iscapture = 0;
  SDL_PushEvent(&e);
}

class FaultsDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string song = pack_dir() + "/groove.xm";
    if (!std::filesystem::exists(song)) GTEST_SKIP() << "the data pack in " << pack_dir() << " is not made yet";
    // SDL's dummy drivers: a window and an audio device that play in real
    // time with nothing to see or hear.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform_init(BACKEND_WINDOW);
    ASSERT_TRUE(screen_open(false));
    set_data_dir(pack_dir().c_str());
    sound_init(0);
    sound_autodetect();
    ASSERT_EQ(sound_error, 0);
    ASSERT_STRNE(sound_device_name(), "No sound") << "the dummy audio device did not open";
    module_ = sound_load_xm("groove.xm");
    ASSERT_NE(module_, nullptr);
    std::ifstream in(song, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    song_.mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(song_.mod, nullptr);
    sound_play_module(module_);
    tick_count.store(0);
    timer_add_callback(tick_handler, TICK_DIVISOR);
    origin_ = Clock::now();
  }
  void TearDown() override {
    timer_remove_callback(tick_handler);
    if (module_ != nullptr) {
      sound_stop_output();
      sound_free_module(module_);
    }
    if (song_.mod != nullptr) openmpt_module_destroy(song_.mod);
    screen_close();
    set_data_dir(".");
  }
  SoundModule* module_ = nullptr;
  SongClock song_;
  Clock::time_point origin_;
};

// A row of the song lasts about 0.12 s; the words may lag the device by a
// buffer. Over three seconds the song must keep pace within a few rows.
constexpr double SONG_SLACK_S = 0.35;
constexpr double TICKS_PER_S = 1193182.0 / 17045.0;

TEST_F(FaultsDevice, TheSilentDeviceTakesOverAndTheSongKeepsRealTime) {
  Sample warm = run_for(1.0, &song_, origin_);
  Sample before = run_for(3.0, &song_, origin_);
  EXPECT_NEAR(before.song - warm.song, before.wall - warm.wall, SONG_SLACK_S) << "on the device";
  SDL_AudioDeviceID id = playing_device();
  ASSERT_NE(id, 0u);

  // A device that is gone plays nothing more: its callbacks stop with it.
  SDL_PauseAudioDevice(id, 1);
  push_removal(id);
  Sample at = run_for(0.1, &song_, origin_);
  EXPECT_STREQ(sound_device_name(), "No sound");
  EXPECT_NE(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PLAYING) << "the removed device is still played";
  // No jump at the change, neither back nor ahead.
  EXPECT_NEAR(at.song - before.song, at.wall - before.wall, SONG_SLACK_S);

  Sample after = run_for(3.0, &song_, origin_);
  EXPECT_NEAR(after.song - at.song, after.wall - at.wall, SONG_SLACK_S) << "on the silent device";
  EXPECT_GT(after.song, at.song);
  // The frame clock never depended on the device.
  EXPECT_NEAR(after.ticks - warm.ticks, (after.wall - warm.wall) * TICKS_PER_S, 3.0);
}

TEST_F(FaultsDevice, AnotherDeviceRemovedChangesNothing) {
  run_for(0.5, &song_, origin_);
  SDL_AudioDeviceID id = playing_device();
  ASSERT_NE(id, 0u);
  std::string name = sound_device_name();
  push_removal(id + 1);
  Sample at = run_for(1.0, &song_, origin_);
  EXPECT_EQ(sound_device_name(), name);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PLAYING);
  Sample later = run_for(1.0, &song_, origin_);
  EXPECT_NEAR(later.song - at.song, later.wall - at.wall, SONG_SLACK_S);
}

}  // namespace
}  // namespace vexil::testing
