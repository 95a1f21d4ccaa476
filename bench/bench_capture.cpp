// The encoder alone: the show's frames and audio as raw files, encoded by ffmpeg with the recording's own settings.
//
// Usage: bench_capture [DATA_DIR] [WxH]   (default: the build's data pack, 960x720)
// The show runs headless; every tick's frame (RGB, scaled as -record scales
// it) and audio (s16le stereo) go to raw files in /dev/shm (or $TMPDIR).
// A whole show of raw frames would not fit, so every SEGMENT_FRAMES frames
// the show waits while ffmpeg encodes that segment from the files, and only
// ffmpeg's time is counted. All goes to stderr; the last line is for
// scripts/bench_capture.sh:
//   encoder-alone FRAMES SECONDS
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "outputs/capture.h"
#include "show/show.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SEGMENT_FRAMES = 1500;  // 3 GB of raw frames at 960x720

int g_width = vexil::CAPTURE_DEFAULT_WIDTH, g_height = vexil::CAPTURE_DEFAULT_HEIGHT;
std::string g_dir;
FILE* g_video = nullptr;
FILE* g_audio = nullptr;
std::vector<uint8_t> g_rgb;
long g_segment_frames = 0, g_frames = 0;
int g_segments = 0;
double g_encode_seconds = 0;
bool g_failed = false;

std::string video_path() { return g_dir + "/vexil-bench.rgb"; }
std::string audio_path() { return g_dir + "/vexil-bench.pcm"; }
std::string out_path() { return g_dir + "/vexil-bench.mp4"; }

void open_segment() {
  g_video = std::fopen(video_path().c_str(), "wb");
  g_audio = std::fopen(audio_path().c_str(), "wb");
  if (g_video == nullptr || g_audio == nullptr) {
    std::fprintf(stderr, "bench_capture: cannot write in %s\n", g_dir.c_str());
    std::_Exit(1);
  }
  g_segment_frames = 0;
}

void encode_segment() {
  std::fclose(g_video);
  std::fclose(g_audio);
  g_video = g_audio = nullptr;
  if (g_segment_frames > 0) {
    vexil::CaptureSettings settings;
    settings.width = g_width;
    settings.height = g_height;
    std::vector<std::string> args = vexil::capture_ffmpeg_args(out_path().c_str(), out_path().c_str(), settings,
                                                               vexil::sound_mixing_rate(), video_path().c_str(),
                                                               audio_path().c_str());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Clock::time_point start = Clock::now();
    pid_t pid = -1;
    int status = -1;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    g_encode_seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0) g_failed = true;
    ++g_segments;
  }
  std::remove(video_path().c_str());
  std::remove(audio_path().c_str());
  std::remove(out_path().c_str());
}

void on_tick(int32_t, const uint8_t* page, const uint8_t* dac) {
  vexil::page_to_rgb(page, dac, g_width, g_height, g_rgb.data());
  std::fwrite(g_rgb.data(), 1, g_rgb.size(), g_video);
  ++g_frames;
  if (++g_segment_frames == SEGMENT_FRAMES) {
    encode_segment();
    open_segment();
  }
}

void on_audio(const int16_t* samples, int frames) {
  std::fwrite(samples, 4, static_cast<size_t>(frames), g_audio);
}

void report() {
  encode_segment();
  double show_seconds = g_frames * 17045.0 / 1193182.0;
  std::fprintf(stderr, "frames %ld (%.1f s of show) at %dx%d in %d segments\n", g_frames, show_seconds, g_width,
               g_height, g_segments);
  std::fprintf(stderr, "ffmpeg alone from raw files: %.1f s, %.2f x real time%s\n", g_encode_seconds,
               g_encode_seconds > 0 ? show_seconds / g_encode_seconds : 0, g_failed ? " (ffmpeg FAILED)" : "");
  std::fprintf(stderr, "encoder-alone %ld %.3f\n", g_frames, g_encode_seconds);
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = argc > 1 ? argv[1] : std::string(VEXIL_BUILD_DIR) + "/data";
  if (argc > 2 && !vexil::parse_capture_size(argv[2], &g_width, &g_height)) {
    std::fprintf(stderr, "bench_capture: the size is WxH\n");
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  g_dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp != nullptr ? tmp : "/tmp");
  g_rgb.resize(static_cast<size_t>(g_width) * g_height * 3);
  // The show's console text goes to /dev/null; the results to stderr.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  vexil::platform_init(vexil::BACKEND_HEADLESS);
  vexil::PlatformObservers observers = {};
  observers.tick = on_tick;
  observers.audio = on_audio;
  vexil::platform_set_observers(&observers);
  open_segment();
  std::atexit(report);
  char prog[] = "vexil", headless[] = "-headless", data_opt[] = "-data";
  std::string data_copy = data;
  char* args[] = {prog, headless, data_opt, data_copy.data(), nullptr};
  vexil::run_show(4, args);
}
