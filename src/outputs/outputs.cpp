// Trace, recording and progress line on the platform's tick and audio observers; closed on every way out.
#include "outputs/outputs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/files.h"
#include "common/state.h"
#include "outputs/capture.h"
#include "show/options.h"
#include "outputs/progress.h"
#include "outputs/trace.h"
#include "platform/platform.h"
#include "scenes/scenes.h"

namespace vexil {

namespace {

int g_record_width = CAPTURE_DEFAULT_WIDTH;
int g_record_height = CAPTURE_DEFAULT_HEIGHT;
int g_first_scene = 1;
int g_last_scene = SCENE_COUNT;
FILE* g_read_log = nullptr;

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

void on_data_file(const char* path, bool opened) {
  std::fprintf(g_read_log, "scene %d %s%s\n", current_scene, path, opened ? "" : " (not opened)");
  std::fflush(g_read_log);
}

// The scene number of -scene or -stop-after-scene; 0 when it is none.
int scene_number(const std::string& text) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || n < 1 || n > SCENE_COUNT) return 0;
  return static_cast<int>(n);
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
  trace_close();
  if (g_read_log != nullptr) std::fclose(g_read_log);
  g_read_log = nullptr;
  return ok || code != 0 ? code : 1;
}

}  // namespace

void check_port_options() {
  g_first_scene = 1;
  if (!opt_scene.empty()) {
    g_first_scene = scene_number(opt_scene);
    if (g_first_scene == 0) refuse("-scene takes a scene number from 1 to 14, not \"%s\"", opt_scene.c_str());
  }
  g_last_scene = SCENE_COUNT;
  if (!opt_stop_after_scene.empty()) {
    // The scene before the first one seen stops the run once the jump to
    // it is done (0: once the start-up is done).
    g_last_scene = opt_stop_after_scene == "0" ? 0 : scene_number(opt_stop_after_scene);
    if ((g_last_scene == 0 && opt_stop_after_scene != "0") || g_last_scene < g_first_scene - 1)
      refuse("-stop-after-scene takes a scene number from the one before the first scene seen to 14, not \"%s\"",
             opt_stop_after_scene.c_str());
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
  }
  if (!opt_trace.empty() && !trace_open(opt_trace.c_str()))
    refuse("cannot create the trace file %s", opt_trace.c_str());
  if (!opt_read_log.empty()) {
    g_read_log = std::fopen(opt_read_log.c_str(), "wb");
    if (g_read_log == nullptr) refuse("cannot create the read log %s", opt_read_log.c_str());
    set_data_file_observer(on_data_file);
    platform_set_exit_hook(close_outputs);
  }
  if (trace_is_open()) {
    platform_set_exit_hook(close_outputs);
    platform_set_tick_observer(on_tick);
  }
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

int last_scene_to_play() { return g_last_scene; }

}  // namespace vexil
