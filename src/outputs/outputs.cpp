// Trace, recording, progress line and screenshots on the platform's observers; closed on every way out.
#include "outputs/outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/files.h"
#include "common/state.h"
#include "outputs/capture.h"
#include "outputs/progress.h"
#include "outputs/safe_view.h"
#include "outputs/screenshot.h"
#include "outputs/trace.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "runtime/music.h"

namespace vexil {

namespace {

CaptureSettings g_capture;
std::string g_record;  // -record OUT, empty when not recording
std::string g_shotdir;     // -shotdir DIR, else the current folder
bool g_screenshots = false;  // F12 in a window of the show's own
bool g_safe = false;         // -safe
const uint8_t* g_presented = nullptr;  // the DAC -safe last presented
FILE* g_read_log = nullptr;

// At each tick the platform hands first the audio rendered for the tick
// that has just passed, then the page and DAC the screen showed during it:
// frame N of a recording and the song's N-th 17045 timer clocks go together.
void on_tick(int32_t tick, const uint8_t* page, const uint8_t* dac) {
  trace_tick(tick, page, dac);
  // What the window would present: under -safe, the held-back DAC.
  capture_video_tick(page, g_safe && g_presented != nullptr ? g_presented : dac);
  progress_tick(tick);
}

void on_audio(const int16_t* samples, int frames) { capture_audio(samples, frames); }

void on_data_file(const char* path, bool opened) {
  std::fprintf(g_read_log, "scene %d %s%s\n", current_scene, path, opened ? "" : " (not opened)");
  std::fflush(g_read_log);
}

// F12: into -shotdir or the current folder, under the first free number.
void on_screenshot(const uint8_t* page, const uint8_t* dac) {
  std::string path = save_screenshot(page, dac, g_shotdir.empty() ? nullptr : g_shotdir.c_str(), g_capture.scale);
  if (path.empty()) {
    std::fprintf(stderr, "vexil: cannot write a screenshot in %s\n",
                 g_shotdir.empty() ? "the current folder" : g_shotdir.c_str());
    screen_message("screenshot failed");
    return;
  }
  std::fprintf(stderr, "vexil: screenshot %s and %s\n", path.c_str(), screenshot_small_name(path).c_str());
  // The window names the large file, without its folder.
  screen_message(("screenshot: " + path.substr(path.find_last_of('/') + 1)).c_str());
}

// Every way out: the encoder finishes the file before the process ends.
int close_outputs(int code) {
  progress_finish();
  bool ok = true;
  if (capture_is_open()) {
    long long frames = static_cast<long long>(capture_frames_written());
    ok = capture_close();
    if (ok) std::fprintf(stderr, "vexil: recorded %lld frames to %s\n", frames, g_record.c_str());
  }
  capture_release();
  bool traced = trace_is_open();
  trace_close();
  if (g_read_log != nullptr) std::fclose(g_read_log);
  g_read_log = nullptr;
  if (code == 0 && (traced || !g_record.empty()) && music_module == nullptr && sound_error != 0) {
    // The show never played: the music file did not load, so the trace or
    // the recording asked for holds nothing.
    std::fprintf(stderr, "vexil: %s made nothing: the music did not load\n", traced && g_record.empty() ? "-trace" : "-record");
    return 1;
  }
  return ok || code != 0 ? code : 1;
}

// -safe: the presented picture keeps below the flash limit.
const uint8_t* present_safe(const uint8_t* page, const uint8_t* dac) {
  g_presented = safe_view_present(page, dac);
  return g_presented;
}

// The observers of what is open: the audio observer only while recording,
// since audio that nobody takes is mixed muted. With nothing to observe the
// platform keeps the observers it has (a test's or a benchmark's).
void attach_observers() {
  // Also a music file error ends a recording's run through close_outputs:
  // nothing was made then.
  const bool closing = trace_is_open() || capture_is_open() || g_read_log != nullptr || !g_record.empty();
  if (!g_screenshots && !g_safe && !closing) return;
  PlatformObservers observers = {};
  observers.screenshot = on_screenshot;
  if (g_safe) observers.present = present_safe;
  if (trace_is_open() || capture_is_open()) observers.tick = on_tick;
  if (closing) observers.exit = close_outputs;
  if (capture_is_open()) observers.audio = on_audio;
  platform_set_observers(&observers);
}

}  // namespace

void refuse(const char* format, const char* value) {
  std::fprintf(stderr, "vexil: ");
  std::fprintf(stderr, format, value);
  std::fprintf(stderr, "\n");
  platform_exit(1);
}

namespace {

// A whole number from `low` to `high`, or false.
bool parse_bounded(const std::string& text, int low, int high, int* value) {
  if (text.empty() || text.size() > 4) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

bool is_x264_preset(const std::string& name) {
  for (const char* p : {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow"})
    if (name == p) return true;
  return false;
}

// The recording's settings from the command line; a bad value ends the run.
void read_capture_settings(const PortOptions& options) {
  g_capture = CaptureSettings();
  if (!options.record_size.empty() &&
      !parse_capture_size(options.record_size.c_str(), &g_capture.width, &g_capture.height))
    refuse("-record-size takes WIDTHxHEIGHT up to 3840x2880, such as 1280x960, not \"%s\"",
           options.record_size.c_str());
  if (!options.record_quality.empty() && !parse_bounded(options.record_quality, 0, 63, &g_capture.quality))
    refuse("-record-quality takes a CRF from 0 to 51 (VP9: 63), not \"%s\"", options.record_quality.c_str());
  if (!options.record_preset.empty() && !is_x264_preset(options.record_preset))
    refuse("-record-preset takes ultrafast, superfast, veryfast, faster, fast, medium, slow, slower or veryslow, "
           "not \"%s\"", options.record_preset.c_str());
  g_capture.preset = options.record_preset;
  if (!options.record_chroma.empty() && options.record_chroma != "444" && options.record_chroma != "420")
    refuse("-record-chroma takes 444 (or 420, the default), not \"%s\"", options.record_chroma.c_str());
  g_capture.chroma444 = options.record_chroma == "444";
  g_capture.lossless = options.record_lossless;
  if (g_capture.lossless && !options.record_size.empty())
    refuse("-record-lossless records the 320x200 page itself; leave out -record-size %s", options.record_size.c_str());
  if (g_capture.lossless && (g_capture.chroma444 || g_capture.quality >= 0))
    refuse("-record-lossless keeps every colour exactly; leave out %s",
           g_capture.chroma444 ? "-record-chroma" : "-record-quality");
  g_capture.overwrite = options.record_overwrite;
  if (options.scale.empty() || options.scale == "sharp")
    g_capture.scale = SCALE_SHARP;
  else if (options.scale == "nearest")
    g_capture.scale = SCALE_NEAREST;
  else
    refuse("-scale takes sharp or nearest, not \"%s\"", options.scale.c_str());
}

}  // namespace

void check_port_options(const PortOptions& options) {
  const std::string& record = options.record;
  const std::string& trace = options.trace;
  g_record = record;
  g_screenshots = options.screenshots;
  g_safe = options.safe;
  g_presented = nullptr;
  if (g_safe) safe_view_reset();
  read_capture_settings(options);
  screen_set_scale(g_capture.scale);
  g_shotdir = options.shotdir;
  struct stat st;
  if (!g_shotdir.empty() && (::stat(g_shotdir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    refuse("-shotdir %s is not a folder", g_shotdir.c_str());
  if (!record.empty()) {
    // Found now, not after every file has loaded.
    std::string wrong = capture_check(record.c_str(), g_capture);
    if (!wrong.empty()) refuse("%s", wrong.c_str());
  }
  if (!trace.empty() && !trace_open(trace.c_str()))
    refuse("cannot create the trace file %s", trace.c_str());
  if (!options.read_log.empty()) {
    g_read_log = std::fopen(options.read_log.c_str(), "wb");
    if (g_read_log == nullptr) refuse("cannot create the read log %s", options.read_log.c_str());
    set_data_file_observer(on_data_file);
  }
  // Last, so that no refusal above leaves the name taken.
  if (!record.empty()) {
    std::string taken = capture_reserve(record.c_str(), g_capture);
    if (!taken.empty()) refuse("%s", taken.c_str());
  }
  attach_observers();
}

void open_port_outputs() {
  if (!g_record.empty()) {
    if (!capture_open(g_record.c_str(), g_capture, sound_mixing_rate())) platform_exit(1);
    progress_start();
  }
  attach_observers();
}

}  // namespace vexil
