// Video capture: raw RGB frames and PCM into ffmpeg through pipes, or PNG frames and a WAV.
#include "outputs/capture.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/dac.h"

extern char** environ;

namespace vexil {

namespace {

enum CaptureKind { CAPTURE_NONE, CAPTURE_FFMPEG, CAPTURE_PNG };

CaptureKind g_kind = CAPTURE_NONE;
bool g_failed = false;
int g_width = 0, g_height = 0, g_rate = 44100;
int64_t g_frames = 0;
std::vector<uint8_t> g_rgb;

// ffmpeg
pid_t g_ffmpeg = -1;
int g_video_fd = -1, g_audio_fd = -1;
std::vector<uint8_t> g_audio_pending;  // written whenever the encoder takes it

// PNG directory
std::string g_dir;
FILE* g_wav = nullptr;
int64_t g_wav_frames = 0;

bool ends_with(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = s[s.size() - n + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != suffix[i]) return false;
  }
  return true;
}

// Writes `size` bytes to the video pipe while feeding the audio pipe from
// g_audio_pending whenever the encoder reads it: the encoder reads its two
// inputs in its own order, so neither pipe may wait for the other. Both
// pipes are non-blocking.
bool write_video_feeding_audio(const uint8_t* data, size_t size) {
  size_t audio_done = 0;
  while (size > 0 || (data == nullptr && audio_done < g_audio_pending.size())) {
    pollfd fds[2];
    int n = 0;
    if (size > 0) fds[n++] = {g_video_fd, POLLOUT, 0};
    bool want_audio = audio_done < g_audio_pending.size();
    if (want_audio) fds[n++] = {g_audio_fd, POLLOUT, 0};
    if (n == 0) break;
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
      if (!(fds[i].revents & POLLOUT)) continue;
      if (fds[i].fd == g_video_fd) {
        ssize_t w = ::write(g_video_fd, data, size);
        if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (w > 0) {
          data += w;
          size -= static_cast<size_t>(w);
        }
      } else {
        ssize_t w = ::write(g_audio_fd, g_audio_pending.data() + audio_done,
                            g_audio_pending.size() - audio_done);
        if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (w > 0) audio_done += static_cast<size_t>(w);
      }
    }
  }
  g_audio_pending.erase(g_audio_pending.begin(), g_audio_pending.begin() + static_cast<long>(audio_done));
  return true;
}

// Hands whatever audio the encoder takes right now, without waiting.
bool feed_audio_now() {
  while (!g_audio_pending.empty()) {
    ssize_t w = ::write(g_audio_fd, g_audio_pending.data(), g_audio_pending.size());
    if (w < 0) return errno == EAGAIN || errno == EINTR;
    g_audio_pending.erase(g_audio_pending.begin(), g_audio_pending.begin() + w);
  }
  return true;
}

void fail(const char* what) {
  if (!g_failed) std::fprintf(stderr, "vexil: capture failed: %s\n", what);
  g_failed = true;
}

bool find_in_path(const char* name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string all = path;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    // An empty entry is the current directory.
    std::string candidate = (end > start ? all.substr(start, end - start) : std::string(".")) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void write_wav_header(FILE* f, int rate, int64_t frames) {
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                   16, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0,
                   'd', 'a', 't', 'a', 0, 0, 0, 0};
  uint32_t data_bytes = static_cast<uint32_t>(frames * 4);
  put_le32(h + 4, 36 + data_bytes);
  put_le32(h + 24, static_cast<uint32_t>(rate));
  put_le32(h + 28, static_cast<uint32_t>(rate * 4));
  put_le32(h + 40, data_bytes);
  std::fseek(f, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, f);
}

bool spawn_ffmpeg(const char* out) {
  int video[2], audio[2];
  if (::pipe(video) != 0) return false;
  if (::pipe(audio) != 0) {
    ::close(video[0]);
    ::close(video[1]);
    return false;
  }
  // Read ends moved above the descriptors they become in the encoder (0, 3),
  // so the moves below never overwrite one another, whatever pipe() returned.
  for (int* fd : {&video[0], &audio[0]}) {
    int high = ::fcntl(*fd, F_DUPFD_CLOEXEC, 10);
    ::close(*fd);
    *fd = high;
  }
  // The write ends stay with the show only, and never block it.
  ::fcntl(video[1], F_SETFD, FD_CLOEXEC);
  ::fcntl(audio[1], F_SETFD, FD_CLOEXEC);
  ::fcntl(video[1], F_SETFL, O_NONBLOCK);
  ::fcntl(audio[1], F_SETFL, O_NONBLOCK);

  std::vector<std::string> args = capture_ffmpeg_args(out, g_width, g_height, g_rate, "pipe:0", "pipe:3");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, video[0], 0);
  posix_spawn_file_actions_adddup2(&actions, audio[0], 3);
  posix_spawn_file_actions_addclose(&actions, video[0]);
  posix_spawn_file_actions_addclose(&actions, audio[0]);
  // Its own process group: Ctrl+C at the terminal reaches the show, which
  // ends through the Esc path and then lets the encoder finish the file.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attr, &signals);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, sig);
  posix_spawnattr_setsigdefault(&attr, &signals);
  int rc = posix_spawnp(&g_ffmpeg, "ffmpeg", &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(video[0]);
  ::close(audio[0]);
  if (rc != 0) {
    ::close(video[1]);
    ::close(audio[1]);
    g_ffmpeg = -1;
    return false;
  }
  g_video_fd = video[1];
  g_audio_fd = audio[1];
  return true;
}

}  // namespace

bool write_png_rgb(const char* path, const uint8_t* rgb, int w, int h, bool exclusive) {
  FILE* f = std::fopen(path, exclusive ? "wbx" : "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  // Fast settings: the frames are many and compress well with little effort.
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, rgb + static_cast<size_t>(y) * w * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

std::vector<std::string> capture_ffmpeg_args(const char* out, int width, int height, int audio_rate,
                                             const char* video_input, const char* audio_input) {
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::string rate = std::to_string(audio_rate);
  // The tick rate as a rational: 1193182 / 17045 frames a second.
  std::vector<std::string> args = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
      // Raw inputs with their parameters given: no probing, which would wait
      // for seconds of one input while the other is not read.
      "-thread_queue_size", "1024", "-probesize", "32", "-analyzeduration", "0",
      "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size,
      "-framerate", "1193182/17045", "-i", video_input,
      "-thread_queue_size", "1024", "-probesize", "32", "-analyzeduration", "0",
      "-f", "s16le", "-ar", rate, "-ac", "2", "-i", audio_input,
      "-map", "0:v", "-map", "1:a",
      "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
      "-c:a", "aac", "-b:a", "192k"};
  if (ends_with(out, ".mp4")) {
    // One video tick is exactly 17045 units of a 1193182 Hz track clock.
    for (const char* a : {"-movflags", "+faststart", "-video_track_timescale", "1193182"}) args.push_back(a);
  }
  args.push_back(out);
  return args;
}

bool ffmpeg_available() { return find_in_path("ffmpeg"); }

bool capture_is_video_name(const char* out) { return ends_with(out, ".mp4") || ends_with(out, ".mkv"); }

bool parse_capture_size(const char* text, int* width, int* height) {
  if (text == nullptr) return false;
  char* end = nullptr;
  long w = std::strtol(text, &end, 10);
  if (end == text || (*end != 'x' && *end != 'X')) return false;
  const char* second = end + 1;
  long h = std::strtol(second, &end, 10);
  if (end == second || *end != '\0') return false;
  if (w < 1 || h < 1 || w > 7680 || h > 4320) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

bool capture_open(const char* out, int width, int height, int audio_rate) {
  capture_close();
  g_failed = false;
  g_frames = 0;
  g_width = width;
  g_height = height;
  g_rate = audio_rate;
  g_rgb.assign(static_cast<size_t>(width) * height * 3, 0);

  std::string path = out;
  if (capture_is_video_name(out)) {
    ::signal(SIGPIPE, SIG_IGN);
    if (!spawn_ffmpeg(out)) {
      std::fprintf(stderr, "vexil: cannot start ffmpeg for %s\n", out);
      return false;
    }
    g_kind = CAPTURE_FFMPEG;
    return true;
  }
  ::mkdir(out, 0777);
  struct stat st;
  if (::stat(out, &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "vexil: cannot create the directory %s\n", out);
    return false;
  }
  g_dir = path;
  g_wav = std::fopen((g_dir + "/audio.wav").c_str(), "wb");
  if (g_wav == nullptr) {
    std::fprintf(stderr, "vexil: cannot write %s/audio.wav\n", out);
    return false;
  }
  g_wav_frames = 0;
  write_wav_header(g_wav, g_rate, 0);
  g_kind = CAPTURE_PNG;
  return true;
}

bool capture_is_open() { return g_kind != CAPTURE_NONE; }

void page_to_rgb(const uint8_t* page, const uint8_t* dac, int width, int height, uint8_t* rgb) {
  // Nearest-neighbour maps from output pixels to the 320x200 page, kept for
  // the size last asked for.
  static std::vector<int> col_map, row_map;
  if (col_map.size() != static_cast<size_t>(width) || row_map.size() != static_cast<size_t>(height)) {
    col_map.resize(static_cast<size_t>(width));
    row_map.resize(static_cast<size_t>(height));
    for (int x = 0; x < width; ++x) col_map[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * 320 / width);
    for (int y = 0; y < height; ++y) row_map[static_cast<size_t>(y)] = static_cast<int>(static_cast<int64_t>(y) * 200 / height);
  }
  uint8_t rgb_of[256][3];
  for (int i = 0; i < 256; ++i) {
    for (int k = 0; k < 3; ++k) rgb_of[i][k] = dac_to_8bit(dac[i * 3 + k]);
  }
  size_t stride = static_cast<size_t>(width) * 3;
  int last_row = -1;
  for (int y = 0; y < height; ++y) {
    int sy = row_map[static_cast<size_t>(y)];
    uint8_t* row = rgb + static_cast<size_t>(y) * stride;
    if (sy == last_row) {
      std::memcpy(row, row - stride, stride);
      continue;
    }
    last_row = sy;
    const uint8_t* src = page + sy * 320;
    for (int x = 0; x < width; ++x) {
      const uint8_t* c = rgb_of[src[col_map[static_cast<size_t>(x)]]];
      row[x * 3] = c[0];
      row[x * 3 + 1] = c[1];
      row[x * 3 + 2] = c[2];
    }
  }
}

void capture_video_tick(const uint8_t* page, const uint8_t* dac) {
  if (g_kind == CAPTURE_NONE || g_failed) return;
  page_to_rgb(page, dac, g_width, g_height, g_rgb.data());
  ++g_frames;
  if (g_kind == CAPTURE_FFMPEG) {
    if (!write_video_feeding_audio(g_rgb.data(), g_rgb.size())) fail("the encoder stopped reading");
  } else {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(g_frames));
    if (!write_png_rgb((g_dir + name).c_str(), g_rgb.data(), g_width, g_height, false))
      fail("cannot write a PNG frame");
  }
}

void capture_audio(const int16_t* samples, int frames) {
  if (g_kind == CAPTURE_NONE || g_failed || frames <= 0) return;
  size_t bytes = static_cast<size_t>(frames) * 4;
  if (g_kind == CAPTURE_FFMPEG) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(samples);
    g_audio_pending.insert(g_audio_pending.end(), p, p + bytes);
    if (!feed_audio_now()) fail("the encoder stopped reading audio");
  } else {
    if (std::fwrite(samples, 1, bytes, g_wav) != bytes) fail("cannot write audio.wav");
    g_wav_frames += frames;
  }
}

bool capture_close() {
  bool ok = !g_failed;
  if (g_kind == CAPTURE_FFMPEG) {
    if (ok && !write_video_feeding_audio(nullptr, 0)) ok = false;
    ::close(g_video_fd);
    ::close(g_audio_fd);
    g_video_fd = g_audio_fd = -1;
    int status = 0;
    while (::waitpid(g_ffmpeg, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "vexil: ffmpeg did not finish the video\n");
      ok = false;
    }
    g_ffmpeg = -1;
  } else if (g_kind == CAPTURE_PNG) {
    write_wav_header(g_wav, g_rate, g_wav_frames);
    if (std::fclose(g_wav) != 0) ok = false;
    g_wav = nullptr;
  }
  g_kind = CAPTURE_NONE;
  return ok;
}

int64_t capture_frames_written() { return g_frames; }

}  // namespace vexil
