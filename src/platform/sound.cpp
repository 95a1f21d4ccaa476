// The sound kit: devices, the setup screen, XM loading and playback over libopenmpt, the song position words.
#include <SDL.h>
#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>
#include <libopenmpt/libopenmpt_version.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/timing.h"
#include "common/console.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "platform/xm_check.h"

namespace vexil {

using platform::SOUND_ERR_DEVICE;
using platform::SOUND_ERR_FILE;
using platform::SOUND_ERR_MODULE;
using platform::SOUND_ERR_NO_MODULE;

// How much of the song is mixed. Audio that nobody hears (a headless run
// that records nothing, or the fast-forward before a scene) need not be the
// full mix: the player steps its rows on the same frames whatever it mixes,
// so the song positions are those of the full mix on every tick.
enum Mix {
  MIX_FULL,   // what a listener or a recording gets
  MIX_DRAFT,  // nearest-sample resampling and no volume ramps, three times as
              // fast; heard again it is the full mix within a few milliseconds
  MIX_MUTED,  // every channel muted, six times as fast: only for a song
              // that nobody will hear from here on
};

// The whole module in memory, ready to play.
struct SoundModule {
  openmpt_module_ext* ext;
  openmpt_module* mod;
  openmpt_module_ext_interface_interactive interactive;
  bool has_interactive;
  Mix mix;
  int32_t filter_length;   // the player's own resampler, restored for the full mix
  int32_t volume_ramping;  // likewise its volume ramps
  std::vector<uint8_t> bytes;  // the file as read, to load the song afresh
};

int sound_error = 0;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DEFAULT_RATE = 44100;
constexpr int DEVICE_BUFFER_FRAMES = 512;  // 11.6 ms at 44100 Hz: less than a tick
constexpr int DEVICE_CHUNK_FRAMES = 128;   // the position is noted after every chunk

enum Device { DEVICE_NONE, DEVICE_SILENT, DEVICE_SDL };

Device g_device = DEVICE_NONE;
std::string g_device_name = "No sound";
SDL_AudioDeviceID g_sdl_device = 0;
int g_rate = DEFAULT_RATE;
bool g_stereo = true;
int g_amplification = 200;
bool g_device_failed = false;  // the chosen device did not open: there is nothing to play on

std::mutex g_mutex;  // the playing module, the render remainder and the position ring
SoundModule* g_playing = nullptr;
std::atomic<bool> g_on_clock{false};
std::atomic<bool> g_on_device{false};
int64_t g_frame_remainder = 0;  // rate x clocks not yet rendered, in 1/1193182 frames
std::vector<int16_t> g_tick_audio;
std::vector<float> g_unheard;  // the muted mix's frames, dropped

// What the device has been given: after each chunk, the song position then.
struct RingEntry {
  int64_t end_frame;
  uint16_t order;
  uint16_t row;
};
constexpr int RING_SIZE = 512;
RingEntry g_ring[RING_SIZE];
int g_ring_count = 0;
int g_ring_next = 0;
int64_t g_rendered_frames = 0;
// Timer clocks the playing module has been rendered on the clock since it
// started; -1 once the device has rendered any of it (a live run's place
// depends on the machine's timing, so it stands for no run but its own).
int64_t g_song_clocks = -1;
// A replay of the song for a restored state. A recording gets the full mix
// all the way, so the notes sounding when it starts are those of a run that
// played from the start. A window's device only needs the notes that still
// sound: the song is muted (six times as fast) up to its last seconds.
bool g_replaying = false;
bool g_replay_head = false;  // the part of a replay before those seconds
constexpr int64_t REPLAY_HEARD_CLOCKS = 5LL * PIT_HZ;
int64_t g_callback_frames = 0;  // frames rendered before the last device callback
Clock::time_point g_callback_time;
bool g_callback_seen = false;
bool g_output_paused = false;  // the window's pause: silence, nothing rendered
Clock::time_point g_paused_since;
// The window's volume on what the device plays, 1/65536 steps; the mix
// itself (and so a recording) is left as it is.
std::atomic<int32_t> g_output_gain{65536};

int32_t gain_millibel(int amplification) {
  // 200 is the kit's unity gain; libopenmpt leaves its own headroom at 0 mB.
  if (amplification <= 0) return -10000;
  return static_cast<int32_t>(std::lround(2000.0 * std::log10(amplification / 200.0)));
}

void set_mix(SoundModule* module, Mix mix) {
  if (module->mix == mix) return;
  if (mix == MIX_MUTED && !module->has_interactive) mix = MIX_DRAFT;
  const bool draft = mix != MIX_FULL;
  openmpt_module_set_render_param(module->mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                  draft ? 1 : module->filter_length);
  openmpt_module_set_render_param(module->mod, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH,
                                  draft ? 0 : module->volume_ramping);
  if (module->has_interactive && (mix == MIX_MUTED || module->mix == MIX_MUTED)) {
    const int32_t channels = openmpt_module_get_num_channels(module->mod);
    for (int32_t c = 0; c < channels; ++c)
      module->interactive.set_channel_mute_status(module->ext, c, mix == MIX_MUTED ? 1 : 0);
  }
  module->mix = mix;
}

void render_frames(openmpt_module* mod, int16_t* out, int frames) {
  if (g_stereo) {
    size_t got = openmpt_module_read_interleaved_stereo(mod, g_rate, static_cast<size_t>(frames), out);
    if (got < static_cast<size_t>(frames))
      std::memset(out + got * 2, 0, (static_cast<size_t>(frames) - got) * 4);
    return;
  }
  // Mono: one channel rendered, heard on both sides.
  std::vector<int16_t> mono(static_cast<size_t>(frames), 0);
  openmpt_module_read_mono(mod, g_rate, static_cast<size_t>(frames), mono.data());
  for (int i = 0; i < frames; ++i) out[i * 2] = out[i * 2 + 1] = mono[static_cast<size_t>(i)];
}

// Frames that nobody hears (the muted mix): taken as floats, which spares
// the player its conversion to 16 bits, on as many channels as the heard
// mix has, so its mixer settings stay as they are. The song steps its rows
// on the same frames either way. The frames read, as the player counts them.
size_t render_unheard(openmpt_module* mod, int frames, std::vector<float>* scratch) {
  const auto count = static_cast<size_t>(frames);
  scratch->resize(count * 2);
  if (g_stereo) return openmpt_module_read_interleaved_float_stereo(mod, g_rate, count, scratch->data());
  return openmpt_module_read_float_mono(mod, g_rate, count, scratch->data());
}

// The player's words: the order, and the rows of the pattern already started.
void publish_position(openmpt_module* mod) {
  if (platform::test_timeline_active()) return;
  music_position.store(static_cast<uint16_t>(openmpt_module_get_current_order(mod)));
  music_row.store(static_cast<uint16_t>(openmpt_module_get_current_row(mod) + 1));
}

void audio_callback(void*, Uint8* stream, int len) {
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  int frames = len / 4;
  Clock::time_point now = Clock::now();
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_output_paused) {
    // The module stays where it stopped, and so does the heard position.
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  g_callback_time = now;
  g_callback_frames = g_rendered_frames;
  g_callback_seen = true;
  if (g_playing == nullptr) {
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  set_mix(g_playing, MIX_FULL);
  for (int done = 0; done < frames;) {
    int n = frames - done < DEVICE_CHUNK_FRAMES ? frames - done : DEVICE_CHUNK_FRAMES;
    render_frames(g_playing->mod, out + done * 2, n);
    done += n;
    g_rendered_frames += n;
    g_ring[g_ring_next] = RingEntry{g_rendered_frames,
                                    static_cast<uint16_t>(openmpt_module_get_current_order(g_playing->mod)),
                                    static_cast<uint16_t>(openmpt_module_get_current_row(g_playing->mod))};
    g_ring_next = (g_ring_next + 1) % RING_SIZE;
    if (g_ring_count < RING_SIZE) ++g_ring_count;
  }
  const int32_t gain = g_output_gain.load();
  if (gain != 65536)
    for (int i = 0; i < frames * 2; ++i) out[i] = static_cast<int16_t>(out[i] * gain / 65536);
}

bool sdl_audio_up() {
  if (!platform::backend->window) return false;
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// Opens an SDL output device (null: the system's default) at the chosen rate.
bool open_sdl_device(const char* name) {
  if (platform::test_devices_refused() || !sdl_audio_up()) return false;
  SDL_AudioSpec want = {};
  want.freq = g_rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = DEVICE_BUFFER_FRAMES;
  want.callback = audio_callback;
  SDL_AudioSpec have = {};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
  if (device == 0) return false;
  g_sdl_device = device;
  g_device = DEVICE_SDL;
  return true;
}

void open_silent() {
  g_device = DEVICE_SILENT;
  g_device_name = "No sound";
}

void close_sdl_device() {
  if (g_sdl_device == 0) return;
  // Not under g_mutex: closing waits for a callback that may be waiting for it.
  SDL_PauseAudioDevice(g_sdl_device, 1);
  SDL_CloseAudioDevice(g_sdl_device);
  g_sdl_device = 0;
}

// One line of the setup screen; an empty line, end of input or a number out
// of range takes the default (1).
int ask_choice(const char* prompt, int count) {
  console_printf(" . %s [1]: ", prompt);
  char line[64];
  if (std::fgets(line, sizeof line, stdin) == nullptr) {
    console_printf("\r\n");
    return 1;
  }
  int choice = std::atoi(line);
  return choice >= 1 && choice <= count ? choice : 1;
}

}  // namespace

void sound_init(int) {
  sound_error = 0;
  g_device_failed = false;
}

void sound_autodetect() {
  sound_error = 0;
  if (open_sdl_device(nullptr)) {
    char* name = nullptr;
    SDL_AudioSpec spec;
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name != nullptr && *name != '\0')
      g_device_name = name;
    else
      g_device_name = "SDL audio";
    SDL_free(name);
    return;
  }
  // No device answers: the silent one, which is not an error.
  open_silent();
}

void sound_setup_screen() {
  sound_error = 0;
  std::vector<std::string> devices;
  if (sdl_audio_up()) {
    int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, 0);
      devices.push_back(name != nullptr ? name : "SDL audio");
    }
    if (count <= 0) devices.push_back("SDL audio");  // the default device has no name of its own
  } else if (platform::backend->scripted) {
    devices.push_back("test device");
  }
  devices.push_back("No sound");
  int device = 1, rate = 1, output = 1;
  if (isatty(STDIN_FILENO)) {
    console_printf("\r\n> sound setup\r\n . output device:\r\n");
    for (size_t i = 0; i < devices.size(); ++i)
      console_printf("   %d. %s\r\n", static_cast<int>(i + 1), devices[i].c_str());
    device = ask_choice("device", static_cast<int>(devices.size()));
    console_printf(" . mixing rate:\r\n   1. 44100 Hz\r\n   2. 22050 Hz\r\n   3. 11025 Hz\r\n");
    rate = ask_choice("rate", 3);
    console_printf(" . output:\r\n   1. stereo\r\n   2. mono\r\n");
    output = ask_choice("output", 2);
  }
  static const int RATES[] = {44100, 22050, 11025};
  g_rate = RATES[rate - 1];
  g_stereo = output == 1;
  const std::string& chosen = devices[static_cast<size_t>(device - 1)];
  if (device == static_cast<int>(devices.size())) {
    open_silent();
    return;
  }
  g_device_name = chosen;
  bool opened = false;
  if (platform::backend->window) {
    opened = open_sdl_device(SDL_GetNumAudioDevices(0) > 0 ? chosen.c_str() : nullptr);
  } else if (!platform::test_devices_refused()) {
    open_silent();
    g_device_name = chosen;
    opened = true;
  }
  if (!opened) {
    g_device = DEVICE_NONE;
    g_device_failed = true;
    sound_error = SOUND_ERR_DEVICE;
  }
}

void sound_open_silent() {
  sound_error = 0;
  open_silent();
}

const char* sound_device_name() { return g_device_name.c_str(); }

const char* sound_player_banner() {
  return "> libopenmpt " OPENMPT_API_VERSION_STRING " module player, by the OpenMPT project";
}

namespace {

// The player on the file's bytes, as every load sets it up; null when
// libopenmpt does not take them as an XM module.
openmpt_module_ext* open_module(const std::vector<uint8_t>& data) {
  int error = 0;
  openmpt_module_ext* ext =
      openmpt_module_ext_create_from_memory(data.data(), data.size(), openmpt_log_func_silent, nullptr,
                                            openmpt_error_func_ignore, nullptr, &error, nullptr, nullptr);
  openmpt_module* mod = ext == nullptr ? nullptr : openmpt_module_ext_get_module(ext);
  if (mod == nullptr) {
    if (ext != nullptr) openmpt_module_ext_destroy(ext);
    return nullptr;
  }
  const char* type = openmpt_module_get_metadata(mod, "type");
  bool is_xm = type != nullptr && std::strcmp(type, "xm") == 0;
  openmpt_free_string(type);
  if (!is_xm) {
    openmpt_module_ext_destroy(ext);
    return nullptr;
  }
  // At its end the song goes on from its restart position, for ever.
  openmpt_module_set_repeat_count(mod, -1);
  // No dither noise: the same samples on every run.
  openmpt_module_ctl_set_integer(mod, "dither", 0);
  openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                  gain_millibel(g_amplification));
  return ext;
}

// The counts of a song that starts now, on the clock. Holds g_mutex.
void restart_counts_locked() {
  g_frame_remainder = 0;
  g_rendered_frames = 0;
  g_ring_count = 0;
  g_ring_next = 0;
  g_callback_seen = false;
  g_song_clocks = 0;
}

// Hangs a player made by open_module on `module`, at the full mix.
void attach_player(SoundModule* module, openmpt_module_ext* ext) {
  module->ext = ext;
  module->mod = openmpt_module_ext_get_module(ext);
  module->mix = MIX_FULL;
  module->has_interactive =
      openmpt_module_ext_get_interface(ext, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE,
                                       &module->interactive, sizeof module->interactive) != 0 &&
      module->interactive.set_channel_mute_status != nullptr;
  openmpt_module_get_render_param(module->mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                  &module->filter_length);
  openmpt_module_get_render_param(module->mod, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH,
                                  &module->volume_ramping);
}

}  // namespace

SoundModule* sound_load_xm(const char* file_name) {
  sound_error = 0;
  std::vector<uint8_t> data;
  sound_error = platform::read_xm_module(file_name, &data);
  if (sound_error != 0) return nullptr;
  openmpt_module_ext* ext = open_module(data);
  if (ext == nullptr) {
    sound_error = SOUND_ERR_MODULE;
    return nullptr;
  }
  SoundModule* module = new SoundModule{nullptr, nullptr, {}, false, MIX_FULL, 0, 0, std::move(data)};
  attach_player(module, ext);
  return module;
}

void sound_print_error(int code) { platform::print_sound_error(code); }

void sound_set_amplification(int amplification) {
  g_amplification = amplification;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_playing != nullptr)
    openmpt_module_set_render_param(g_playing->mod, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                    gain_millibel(amplification));
}

void sound_play_module(SoundModule* module) {
  sound_error = 0;
  if (platform::backend->play_started != nullptr) platform::backend->play_started();
  if (module == nullptr) {
    // The test backend plays its scripted timeline instead of a module, as
    // long as no device failed to open.
    if (!platform::backend->scripted || g_device_failed) sound_error = SOUND_ERR_NO_MODULE;
    return;
  }
  if (g_device == DEVICE_NONE) open_silent();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    openmpt_module_set_position_order_row(module->mod, 0, 0);
    openmpt_module_set_render_param(module->mod, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                    gain_millibel(g_amplification));
    g_playing = module;
    restart_counts_locked();
    if (!platform::test_timeline_active()) {
      music_position.store(0);
      music_row.store(0);
    }
  }
  if (g_device == DEVICE_SDL && !platform::clock_is_virtual()) {
    g_song_clocks = -1;
    g_on_device.store(true);
    SDL_PauseAudioDevice(g_sdl_device, 0);
  } else {
    g_on_clock.store(true);
  }
  platform::timer_wake();
}

void sound_stop_output() {
  g_on_clock.store(false);
  g_on_device.store(false);
  close_sdl_device();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_playing = nullptr;
  }
  if (g_device != DEVICE_NONE) g_device = DEVICE_SILENT;
  platform::timer_wake();
}

double sound_module_seconds(SoundModule* module) {
  if (module == nullptr) return 0;
  double seconds = openmpt_module_get_duration_seconds(module->mod);
  return seconds > 0 ? seconds : 0;
}

void sound_free_module(SoundModule* module) {
  if (module == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_playing == module) {
      g_playing = nullptr;
      g_on_clock.store(false);
    }
  }
  if (g_on_device.load() && g_playing == nullptr) {
    g_on_device.store(false);
    close_sdl_device();
  }
  openmpt_module_ext_destroy(module->ext);
  delete module;
}

int sound_walk_song(const char* file_name, int max_ticks, uint16_t* positions, uint16_t* rows) {
  SoundModule* module = sound_load_xm(file_name);
  if (module == nullptr) return -1;
  // The first pass only: a song that ends comes back at its restart
  // position, which the words of the pass already hold.
  openmpt_module_set_repeat_count(module->mod, 0);
  set_mix(module, MIX_MUTED);
  std::vector<float> audio;
  int64_t remainder = 0;
  int ticks = 0;
  while (ticks < max_ticks) {
    remainder += static_cast<int64_t>(g_rate) * TICK_DIVISOR;
    const auto frames = static_cast<int>(remainder / PIT_HZ);
    remainder %= PIT_HZ;
    if (frames > 0 && render_unheard(module->mod, frames, &audio) == 0) break;
    positions[ticks] = static_cast<uint16_t>(openmpt_module_get_current_order(module->mod));
    rows[ticks] = static_cast<uint16_t>(openmpt_module_get_current_row(module->mod) + 1);
    ++ticks;
  }
  openmpt_module_ext_destroy(module->ext);
  delete module;
  return ticks;
}

int sound_mixing_rate() { return g_rate; }

namespace platform {

bool sound_runs_on_clock() { return g_on_clock.load(); }
bool sound_follows_device() { return g_on_device.load(); }

void sound_advance_clocks(int32_t clocks) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_playing == nullptr || clocks <= 0) return;
  if (g_song_clocks >= 0) g_song_clocks += clocks;
  // rate x clocks / 1193182 frames, the fraction carried to the next call, so
  // every run meets the same positions on the same ticks.
  g_frame_remainder += static_cast<int64_t>(g_rate) * clocks;
  int frames = static_cast<int>(g_frame_remainder / PIT_HZ);
  g_frame_remainder %= PIT_HZ;
  if (frames <= 0) return;
  g_tick_audio.resize(static_cast<size_t>(frames) * 2);
  // A song that may yet be heard (a recording after the fast-forward, or the
  // device once the show goes live) must keep its notes sounding.
  if (g_replaying)
    set_mix(g_playing, audio_observed() || (g_device == DEVICE_SDL && !g_replay_head) ? MIX_FULL : MIX_MUTED);
  else if (clock_is_virtual() && audio_is_heard())
    set_mix(g_playing, MIX_FULL);
  else if (audio_observed() || g_device == DEVICE_SDL)
    set_mix(g_playing, MIX_DRAFT);
  else
    set_mix(g_playing, MIX_MUTED);
  if (g_playing->mix == MIX_MUTED) {
    render_unheard(g_playing->mod, frames, &g_unheard);
    publish_position(g_playing->mod);
    return;
  }
  render_frames(g_playing->mod, g_tick_audio.data(), frames);
  publish_position(g_playing->mod);
  if (clock_is_virtual()) deliver_audio(g_tick_audio.data(), frames);
}

void sound_update_heard_position() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_playing == nullptr || !g_callback_seen || g_ring_count == 0 ||
      test_timeline_active())
    return;
  // At a callback the device starts on the buffer given before, so the frame
  // heard lags the frames rendered by one buffer, then moves on in real time.
  double elapsed = std::chrono::duration<double>(Clock::now() - g_callback_time).count();
  int64_t heard = g_callback_frames - DEVICE_BUFFER_FRAMES + static_cast<int64_t>(elapsed * g_rate);
  if (heard > g_callback_frames) heard = g_callback_frames;
  if (heard < 0) return;  // the first row is not heard yet
  // The chunk that holds the frame heard: the first noted end beyond it.
  const RingEntry* found = nullptr;
  for (int i = 0; i < g_ring_count; ++i) {
    const RingEntry& entry = g_ring[(g_ring_next - g_ring_count + i + RING_SIZE) % RING_SIZE];
    if (entry.end_frame > heard) {
      found = &entry;
      break;
    }
  }
  if (found == nullptr) found = &g_ring[(g_ring_next - 1 + RING_SIZE) % RING_SIZE];
  music_position.store(found->order);
  music_row.store(static_cast<uint16_t>(found->row + 1));
}

void sound_go_live() {
  if (g_device != DEVICE_SDL || !g_on_clock.load() || clock_is_virtual()) return;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The device renders from the module's current place; its frames and
    // positions are counted afresh from here.
    g_frame_remainder = 0;
    g_rendered_frames = 0;
    g_ring_count = 0;
    g_ring_next = 0;
    g_callback_seen = false;
    g_song_clocks = -1;
  }
  g_on_clock.store(false);
  g_on_device.store(true);
  SDL_PauseAudioDevice(g_sdl_device, 0);
}

void sound_set_paused(bool paused) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (paused == g_output_paused) return;
  g_output_paused = paused;
  if (paused) {
    g_paused_since = Clock::now();
    return;
  }
  // The frame heard is counted on from the last callback in real time: the
  // pause is taken off, so the position goes on from where it stood.
  g_callback_time += Clock::now() - g_paused_since;
}

void sound_set_output_volume(int percent) {
  // Squared, so that the steps sound about even: 50 % is a quarter of the
  // amplitude (-12 dB), 10 % a hundredth (-40 dB).
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  g_output_gain.store(percent * percent * 65536 / 10000);
}

void sound_device_removed(uint32_t device) {
  if (g_device != DEVICE_SDL || device == 0 || device != g_sdl_device) return;
  // A device that is gone calls back no more, so the words it drove would
  // stand still: the clock renders the module from here, as for the silent
  // device, and the song goes on in real time within a buffer of where it was.
  bool playing = g_on_device.exchange(false);
  close_sdl_device();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_frame_remainder = 0;
    g_song_clocks = -1;
  }
  open_silent();
  if (playing) g_on_clock.store(true);
  timer_wake();
}

void sound_leave_device() {
  if (!g_on_device.load()) return;
  // Paused, not closed: going live again resumes the same device.
  SDL_PauseAudioDevice(g_sdl_device, 1);
  g_on_device.store(false);
  g_on_clock.store(true);
}

int64_t sound_song_clocks() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_playing == nullptr || test_timeline_active() ? -1 : g_song_clocks;
}

bool sound_replay_song(int64_t clocks, int32_t step) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_playing == nullptr || g_on_device.load() || clocks < 0 || step <= 0) return false;
  // A player put back to order 0 keeps what the song's effects changed
  // (globals, effect memory): only a fresh load starts as the first did.
  openmpt_module_ext* ext = open_module(g_playing->bytes);
  if (ext == nullptr) return false;
  openmpt_module_ext_destroy(g_playing->ext);
  attach_player(g_playing, ext);
  restart_counts_locked();
  music_position.store(0);
  music_row.store(0);
  g_mutex.unlock();
  // In the clock's own steps, so the renders and the fractions carried are
  // those of the run that first got here.
  g_replaying = true;
  for (int64_t done = 0; done < clocks; done += step) {
    g_replay_head = done + REPLAY_HEARD_CLOCKS < clocks;
    sound_advance_clocks(static_cast<int32_t>(clocks - done < step ? clocks - done : step));
  }
  g_replaying = false;
  g_mutex.lock();
  return true;
}

void sound_shutdown() {
  sound_stop_output();
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform

}  // namespace vexil
