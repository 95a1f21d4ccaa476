// Trace, recording and progress line on the platform's tick and audio observers; closed on every way out.
#include "outputs/outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "outputs/capture.h"
#include "show/options.h"
#include "outputs/progress.h"
#include "outputs/trace.h"
#include "platform/platform.h"
#include "runtime/music.h"
#include "scenes/scenes.h"

namespace vexil {

namespace {

int g_record_width = CAPTURE_DEFAULT_WIDTH;
int g_record_height = CAPTURE_DEFAULT_HEIGHT;
int g_first_scene = 1;

[[noreturn]] void refuse(const char* format, const char* value) {
  std::fprintf(stderr, "vexil: ");
  std::fprintf(stderr, format, value);
  std::fprintf(stderr, "\n");
  platform_exit(1);
}

// At each tick the platform hands first the audio rendered for the tick
// that has just passed, then the page and DAC the screen showed during it:
// frame N of a recording and the song's N-th 17045 timer clocks go together.
void on_tick(int32_t tick, const uint8_t* page, const uint8_t* dac) {
  trace_tick(tick, page, dac);
  capture_video_tick(page, dac);
  progress_tick(tick);
}

void on_audio(const int16_t* samples, int frames) { capture_audio(samples, frames); }

// Every way out: the encoder finishes the file before the process ends.
int close_outputs(int code) {
  progress_finish();
  bool ok = true;
  if (capture_is_open()) {
    long long frames = static_cast<long long>(capture_frames_written());
    ok = capture_close();
    if (ok) std::fprintf(stderr, "vexil: recorded %lld frames to %s\n", frames, opt_record.c_str());
  }
  bool traced = trace_is_open();
  trace_close();
  if (code == 0 && music_module == nullptr && sound_error != 0) {
    // The show never played: the music file did not load.
    std::fprintf(stderr, "vexil: %s made nothing: the music did not load\n", traced && opt_record.empty() ? "-trace" : "-record");
    return 1;
  }
  return ok || code != 0 ? code : 1;
}

}  // namespace

void check_port_options() {
  g_first_scene = 1;
  if (!opt_scene.empty()) {
    char* end = nullptr;
    long n = std::strtol(opt_scene.c_str(), &end, 10);
    if (end == opt_scene.c_str() || *end != '\0' || n < 1 || n > SCENE_COUNT)
      refuse("-scene takes a scene number from 1 to 14, not \"%s\"", opt_scene.c_str());
    g_first_scene = static_cast<int>(n);
  }
  g_record_width = CAPTURE_DEFAULT_WIDTH;
  g_record_height = CAPTURE_DEFAULT_HEIGHT;
  if (!opt_record_size.empty() &&
      !parse_capture_size(opt_record_size.c_str(), &g_record_width, &g_record_height))
    refuse("-record-size takes WIDTHxHEIGHT, such as 1280x960, not \"%s\"", opt_record_size.c_str());
  if (!opt_record.empty() && capture_is_video_name(opt_record.c_str())) {
    if (!ffmpeg_available())
      refuse("-record %s needs ffmpeg, which is not installed (a directory name records PNG frames instead)",
             opt_record.c_str());
    // The encoder's yuv420p halves the colour planes both ways.
    if (g_record_width % 2 != 0 || g_record_height % 2 != 0)
      refuse("a video needs an even width and height, not %s", opt_record_size.c_str());
    // Found now, not after every file has loaded.
    std::string folder = opt_record;
    size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0)
      refuse("cannot write %s: its folder does not exist or is not writable", opt_record.c_str());
  }
  if (!opt_trace.empty() && !trace_open(opt_trace.c_str()))
    refuse("cannot create the trace file %s", opt_trace.c_str());
  if (trace_is_open()) platform_set_tick_observer(on_tick);
  // Also a music file error ends the run through it: nothing was made then.
  if (trace_is_open() || !opt_record.empty()) platform_set_exit_hook(close_outputs);
}

void open_port_outputs() {
  if (!opt_record.empty()) {
    if (!capture_open(opt_record.c_str(), g_record_width, g_record_height, platform_audio_rate())) platform_exit(1);
    platform_set_exit_hook(close_outputs);
    platform_set_tick_observer(on_tick);
    platform_set_audio_observer(on_audio);
    progress_start();
  }
  if (g_first_scene > 1) platform_begin_fast_forward();
}

int first_live_scene() { return g_first_scene; }

}  // namespace vexil
