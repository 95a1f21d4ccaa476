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

int g_record_width = CAPTURE_DEFAULT_WIDTH;
int g_record_height = CAPTURE_DEFAULT_HEIGHT;
std::string g_record;  // -record OUT, empty when not recording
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

// F12: into the current directory, under the first free number.
void on_screenshot(const uint8_t* page, const uint8_t* dac) {
  std::string path = save_screenshot(page, dac, ".");
  if (path.empty())
    std::fprintf(stderr, "vexil: cannot write a screenshot in the current directory\n");
  else
    std::fprintf(stderr, "vexil: screenshot %s\n", path.c_str() + 2);
  screen_message(path.empty() ? "screenshot failed" : ("screenshot: " + path.substr(2)).c_str());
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

void check_port_options(const PortOptions& options) {
  const std::string& record = options.record;
  const std::string& record_size = options.record_size;
  const std::string& trace = options.trace;
  g_record = record;
  g_screenshots = options.screenshots;
  g_safe = options.safe;
  g_presented = nullptr;
  if (g_safe) safe_view_reset();
  g_record_width = CAPTURE_DEFAULT_WIDTH;
  g_record_height = CAPTURE_DEFAULT_HEIGHT;
  if (!record_size.empty() &&
      !parse_capture_size(record_size.c_str(), &g_record_width, &g_record_height))
    refuse("-record-size takes WIDTHxHEIGHT, such as 1280x960, not \"%s\"", record_size.c_str());
  if (!record.empty() && capture_is_video_name(record.c_str())) {
    if (!ffmpeg_available())
      refuse("-record %s needs ffmpeg, which is not installed (a directory name records PNG frames instead)",
             record.c_str());
    // The encoder's yuv420p halves the colour planes both ways.
    if (g_record_width % 2 != 0 || g_record_height % 2 != 0)
      refuse("a video needs an even width and height, not %s", record_size.c_str());
    // Found now, not after every file has loaded.
    std::string folder = record;
    size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0)
      refuse("cannot write %s: its folder does not exist or is not writable", record.c_str());
  }
  if (!trace.empty() && !trace_open(trace.c_str()))
    refuse("cannot create the trace file %s", trace.c_str());
  if (!options.read_log.empty()) {
    g_read_log = std::fopen(options.read_log.c_str(), "wb");
    if (g_read_log == nullptr) refuse("cannot create the read log %s", options.read_log.c_str());
    set_data_file_observer(on_data_file);
  }
  attach_observers();
}

void open_port_outputs() {
  if (!g_record.empty()) {
    if (!capture_open(g_record.c_str(), g_record_width, g_record_height, sound_mixing_rate()))
      platform_exit(1);
    progress_start();
  }
  attach_observers();
}

}  // namespace vexil
