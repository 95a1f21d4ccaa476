// The sound kit in a web page: the page's module player (libopenmpt built for the web) plays
// the song through the browser's audio, and the song words come from what is heard. On the
// virtual clock the same player renders each tick's audio in step and drops it.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/files.h"
#include "common/timing.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "platform/xm_check.h"

// The page's side, in web/vexil.js: Module.vexilSound.
// clock_*: a player on the page's main thread, rendered on the virtual clock.
// live_*:  the audio worklet's player, heard through the speakers.
EM_JS(int, js_sound_clock_load, (const uint8_t* data, int size), {
  return Module.vexilSound.clockLoad(HEAPU8.subarray(data, data + size));
});
EM_JS(int, js_sound_clock_render, (int handle, int rate, int frames), {
  return Module.vexilSound.clockRender(handle, rate, frames);
});
EM_JS(void, js_sound_clock_free, (int handle), { Module.vexilSound.clockFree(handle); });
EM_JS(int, js_sound_live_available, (), { return Module.vexilSound.liveAvailable() ? 1 : 0; });
EM_JS(void, js_sound_live_play, (const uint8_t* data, int size, double gain), {
  Module.vexilSound.livePlay(HEAPU8.slice(data, data + size), gain);
});
EM_JS(void, js_sound_live_gain, (double gain), { Module.vexilSound.liveGain(gain); });
EM_JS(void, js_sound_live_stop, (), { Module.vexilSound.liveStop(); });
EM_JS(int, js_sound_live_heard, (), { return Module.vexilSound.liveHeard(); });
EM_JS(const char*, js_sound_player_version, (), {
  var text = Module.vexilSound.version();
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

namespace vexil {

using platform::SOUND_ERR_MODULE;
using platform::SOUND_ERR_NO_MODULE;

// The whole module in memory: its bytes for the worklet, and a player on
// the page's main thread for the virtual clock (created when first needed).
struct SoundModule {
  std::vector<uint8_t> bytes;
  int clock_handle;
};

int sound_error = 0;

namespace {

constexpr int RATE = 44100;

enum Device { DEVICE_NONE, DEVICE_SILENT, DEVICE_PAGE };

Device g_device = DEVICE_NONE;
std::string g_device_name = "No sound";
int g_amplification = 200;
SoundModule* g_playing = nullptr;
bool g_on_clock = false;
bool g_on_device = false;
int64_t g_frame_remainder = 0;

double gain_of(int amplification) {
  // 200 is the kit's unity gain.
  if (amplification <= 0) return 0.0;
  return amplification / 200.0;
}

// The player's words after `packed` (order << 16 | row), or nothing for -1.
void publish(int packed) {
  if (packed < 0 || platform::test_timeline_active()) return;
  music_position.store(static_cast<uint16_t>(packed >> 16));
  music_row.store(static_cast<uint16_t>((packed & 0xFFFF) + 1));
}

bool ensure_clock_player(SoundModule* module) {
  if (module->clock_handle > 0) return true;
  module->clock_handle = js_sound_clock_load(module->bytes.data(), static_cast<int>(module->bytes.size()));
  return module->clock_handle > 0;
}

}  // namespace

void sound_init(int) { sound_error = 0; }

void sound_autodetect() {
  sound_error = 0;
  if (platform::backend->window && js_sound_live_available() != 0) {
    g_device = DEVICE_PAGE;
    g_device_name = "Web Audio";
    return;
  }
  g_device = DEVICE_SILENT;
  g_device_name = "No sound";
}

// A page has no console to ask on: the defaults, as with no terminal.
void sound_setup_screen() { sound_autodetect(); }

void sound_open_silent() {
  sound_error = 0;
  g_device = DEVICE_SILENT;
  g_device_name = "No sound";
}

const char* sound_device_name() { return g_device_name.c_str(); }

const char* sound_player_banner() {
  static std::string banner;
  if (banner.empty()) {
    const char* version = js_sound_player_version();
    banner = std::string("> libopenmpt ") + version + " module player (web), by the OpenMPT project";
    std::free(const_cast<char*>(version));
  }
  return banner.c_str();
}

int sound_mixing_rate() { return RATE; }

SoundModule* sound_load_xm(const char* file_name) {
  sound_error = 0;
  std::vector<uint8_t> data;
  sound_error = platform::read_xm_module(file_name, &data);
  if (sound_error != 0) return nullptr;
  SoundModule* module = new SoundModule{std::move(data), 0};
  // The player must take it too; the main thread's player says so at once.
  if (!ensure_clock_player(module)) {
    delete module;
    sound_error = SOUND_ERR_MODULE;
    return nullptr;
  }
  return module;
}

// The page's player reports no song length to the kit; a page's viewer has Esc.
double sound_module_seconds(SoundModule*) { return -1; }

void sound_print_error(int code) { platform::print_sound_error(code); }

void sound_set_amplification(int amplification) {
  g_amplification = amplification;
  if (g_on_device) js_sound_live_gain(gain_of(amplification));
}

void sound_play_module(SoundModule* module) {
  sound_error = 0;
  if (platform::backend->play_started != nullptr) platform::backend->play_started();
  if (module == nullptr) {
    if (!platform::backend->scripted) sound_error = SOUND_ERR_NO_MODULE;
    return;
  }
  if (g_device == DEVICE_NONE) sound_open_silent();
  // Always from the start: a fresh player on the main thread.
  if (module->clock_handle > 0) js_sound_clock_free(module->clock_handle);
  module->clock_handle = 0;
  ensure_clock_player(module);
  g_playing = module;
  g_frame_remainder = 0;
  if (!platform::test_timeline_active()) {
    music_position.store(0);
    music_row.store(0);
  }
  if (g_device == DEVICE_PAGE && !platform::clock_is_virtual()) {
    g_on_device = true;
    js_sound_live_play(module->bytes.data(), static_cast<int>(module->bytes.size()), gain_of(g_amplification));
  } else {
    g_on_clock = true;
  }
  platform::timer_wake();
}

void sound_stop_output() {
  g_on_clock = false;
  if (g_on_device) js_sound_live_stop();
  g_on_device = false;
  g_playing = nullptr;
  if (g_device != DEVICE_NONE) g_device = DEVICE_SILENT;
  platform::timer_wake();
}

void sound_free_module(SoundModule* module) {
  if (module == nullptr) return;
  if (g_playing == module) {
    if (g_on_device) js_sound_live_stop();
    g_playing = nullptr;
    g_on_clock = false;
    g_on_device = false;
  }
  if (module->clock_handle > 0) js_sound_clock_free(module->clock_handle);
  delete module;
}

int sound_walk_song(const char* file_name, int max_ticks, uint16_t* positions, uint16_t* rows) {
  SoundModule* module = sound_load_xm(file_name);
  if (module == nullptr) return -1;
  int64_t remainder = 0;
  int ticks = 0;
  while (ticks < max_ticks) {
    remainder += static_cast<int64_t>(RATE) * TICK_DIVISOR;
    const int frames = static_cast<int>(remainder / PIT_HZ);
    remainder %= PIT_HZ;
    int packed = js_sound_clock_render(module->clock_handle, RATE, frames);
    if (packed < 0) break;
    positions[ticks] = static_cast<uint16_t>(packed >> 16);
    rows[ticks] = static_cast<uint16_t>((packed & 0xFFFF) + 1);
    ++ticks;
  }
  sound_free_module(module);
  return ticks;
}

namespace platform {

bool sound_runs_on_clock() { return g_on_clock; }
bool sound_follows_device() { return g_on_device; }

void sound_advance_clocks(int32_t clocks) {
  if (g_playing == nullptr || clocks <= 0) return;
  // rate x clocks / 1193182 frames, the fraction carried, so every run meets
  // the same positions on the same ticks as the native kit.
  g_frame_remainder += static_cast<int64_t>(RATE) * clocks;
  int frames = static_cast<int>(g_frame_remainder / PIT_HZ);
  g_frame_remainder %= PIT_HZ;
  if (frames <= 0) return;
  int packed = js_sound_clock_render(g_playing->clock_handle, RATE, frames);
  // The audio rendered here is dropped: a page has no recording.
  publish(packed);
}

void sound_update_heard_position() {
  if (g_playing == nullptr) return;
  publish(js_sound_live_heard());
}

void sound_go_live() {
  if (g_device != DEVICE_PAGE || !g_on_clock || clock_is_virtual() || g_playing == nullptr) return;
  // The worklet starts from the song's start; a page never fast-forwards
  // (no -scene), so this is the start of the show.
  g_on_clock = false;
  g_on_device = true;
  js_sound_live_play(g_playing->bytes.data(), static_cast<int>(g_playing->bytes.size()), gain_of(g_amplification));
}

void sound_device_removed(uint32_t) {}

// A page has no saved scene states: it never leaves its device, and its
// song cannot be replayed on the clock.
void sound_leave_device() {}
int64_t sound_song_clocks() { return -1; }
bool sound_replay_song(int64_t, int32_t) { return false; }

void sound_shutdown() { sound_stop_output(); }

}  // namespace platform

}  // namespace vexil
