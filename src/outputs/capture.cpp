// Video capture: raw RGB frames and PCM into ffmpeg through pipes, or PNG frames and a WAV.
#include "outputs/capture.h"

#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/dac.h"
#include "common/output_file.h"
#include "common/page.h"
#include "common/timing.h"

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
int g_errors_fd = -1;                  // the encoder's stderr, read by the show
std::string g_errors_partial;          // the line the encoder is writing
std::string g_errors_last;             // its last complete line
bool g_ffmpeg_reaped = false;
int g_ffmpeg_status = 0;
bool g_stopped = false;                // a stop was asked for while the encoder waited
std::vector<uint8_t> g_audio_pending;  // written whenever the encoder takes it

// How long the encoder may take no data before the show gives up on it,
// and how long it may take to finish the file after its inputs close.
constexpr int STALL_MS = 5000;
constexpr int FINISH_MS = 30000;
constexpr int FINISH_AFTER_FAILURE_MS = 2000;
constexpr int FINISH_AFTER_STOP_MS = 5000;  // a stop came while it took no data
constexpr int POLL_SLICE_MS = 200;
constexpr int STOP_GRACE_MS = 1000;

// PNG directory
std::string g_dir;
FILE* g_wav = nullptr;
int64_t g_wav_frames = 0;

CaptureSettings g_settings;

// What capture_reserve took for the run.
struct Reservation {
  std::string out;          // OUT as given
  CaptureFormat format = CAPTURE_REFUSED;
  int placeholder = -1;     // the empty file made at OUT (not kept with -record-overwrite)
  dev_t placeholder_dev = 0;
  ino_t placeholder_ino = 0;
  std::string private_dir;  // where the encoder writes, beside OUT
  std::string target;       // the encoder's file inside it
  std::string frames_dir;   // a folder's path without its final "/"
  bool made_dir = false;    // the folder was made by this run
  FILE* wav = nullptr;      // a folder's audio.wav, taken exclusively
};
Reservation g_taken;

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

int64_t now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Passes on what the encoder wrote to its stderr, keeping its last line.
void drain_encoder_errors() {
  if (g_errors_fd < 0) return;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(g_errors_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) {
        ::close(g_errors_fd);
        g_errors_fd = -1;
      }
      return;
    }
    ssize_t ignored = ::write(STDERR_FILENO, buf, static_cast<size_t>(n));
    (void)ignored;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\n' || buf[i] == '\r') {
        if (!g_errors_partial.empty()) g_errors_last = g_errors_partial;
        g_errors_partial.clear();
      } else if (g_errors_partial.size() < 300) {
        g_errors_partial += buf[i];
      }
    }
  }
}

std::string encoder_last_error() {
  drain_encoder_errors();
  // A complete line says more than one still being written.
  std::string line = !g_errors_last.empty() ? g_errors_last : g_errors_partial;
  return line.empty() ? std::string() : ": \"" + line + "\"";
}

// True once the encoder has ended (its status kept).
bool encoder_exited() {
  if (g_ffmpeg_reaped) return true;
  if (g_ffmpeg < 0) return true;
  pid_t r = ::waitpid(g_ffmpeg, &g_ffmpeg_status, WNOHANG);
  if (r == g_ffmpeg) g_ffmpeg_reaped = true;
  return g_ffmpeg_reaped;
}

void fail(const std::string& what) {
  if (!g_failed) {
    std::fprintf(stderr, "vexil: capture failed: %s\n", what.c_str());
    // The rest of the show is not rendered: the Esc path ends it now, and
    // the exit code says that the recording failed.
    esc_pressed.store(1);
  }
  g_failed = true;
}

std::string encoder_end_text() {
  std::string text = "ffmpeg ended";
  if (WIFEXITED(g_ffmpeg_status))
    text += " with exit code " + std::to_string(WEXITSTATUS(g_ffmpeg_status));
  else if (WIFSIGNALED(g_ffmpeg_status))
    text += " by signal " + std::to_string(WTERMSIG(g_ffmpeg_status));
  return text + encoder_last_error();
}

// A closed pipe: the encoder is ending, and its status says why.
void encoder_broke() {
  for (int waited = 0; !encoder_exited() && waited < 1000; waited += 20) ::usleep(20000);
  fail(encoder_exited() ? encoder_end_text() : "ffmpeg stopped reading" + encoder_last_error());
}

// Writes `size` bytes to the video pipe while feeding the audio pipe from
// g_audio_pending whenever the encoder reads it: the encoder reads its two
// inputs in its own order, so neither pipe may wait for the other. Both
// pipes are non-blocking. The wait is bounded: an encoder that has ended,
// or has taken nothing for STALL_MS, fails the capture, and a stop request
// (Esc, a signal, the window's close button) ends the wait once the
// encoder has taken nothing for STOP_GRACE_MS.
bool write_video_feeding_audio(const uint8_t* data, size_t size) {
  size_t audio_done = 0;
  int64_t last_progress = now_ms();
  bool ok = true;
  while (size > 0 || (data == nullptr && audio_done < g_audio_pending.size())) {
    pollfd fds[3];
    int n = 0;
    if (size > 0) fds[n++] = {g_video_fd, POLLOUT, 0};
    bool want_audio = audio_done < g_audio_pending.size();
    if (want_audio) fds[n++] = {g_audio_fd, POLLOUT, 0};
    if (n == 0) break;
    int writers = n;
    if (g_errors_fd >= 0) fds[n++] = {g_errors_fd, POLLIN, 0};
    int ready = ::poll(fds, static_cast<nfds_t>(n), POLL_SLICE_MS);
    if (ready < 0 && errno != EINTR) {
      fail(std::string("cannot wait for ffmpeg: ") + std::strerror(errno));
      ok = false;
      break;
    }
    if (g_errors_fd >= 0 && n > writers && (fds[writers].revents & (POLLIN | POLLHUP))) drain_encoder_errors();
    // A stop lets a working encoder take the rest of the frame, which the
    // trace has already counted; one that takes nothing is given up.
    if (esc_pressed.load() != 0 && now_ms() - last_progress >= STOP_GRACE_MS) {
      g_stopped = true;
      ok = false;
      break;
    }
    if (encoder_exited()) {
      fail(encoder_end_text());
      ok = false;
      break;
    }
    if (ready <= 0) {
      if (now_ms() - last_progress >= STALL_MS) {
        fail("ffmpeg has taken no data for " + std::to_string(STALL_MS / 1000) + " s" + encoder_last_error());
        ok = false;
        break;
      }
      continue;
    }
    bool broken = false;
    for (int i = 0; i < writers; ++i) {
      if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) broken = true;
      if (!(fds[i].revents & POLLOUT)) continue;
      if (fds[i].fd == g_video_fd) {
        ssize_t w = ::write(g_video_fd, data, size);
        if (w < 0 && errno != EAGAIN && errno != EINTR) broken = true;
        if (w > 0) {
          data += w;
          size -= static_cast<size_t>(w);
          last_progress = now_ms();
        }
      } else {
        ssize_t w = ::write(g_audio_fd, g_audio_pending.data() + audio_done,
                            g_audio_pending.size() - audio_done);
        if (w < 0 && errno != EAGAIN && errno != EINTR) broken = true;
        if (w > 0) {
          audio_done += static_cast<size_t>(w);
          last_progress = now_ms();
        }
      }
    }
    if (broken) {
      encoder_broke();
      ok = false;
      break;
    }
  }
  g_audio_pending.erase(g_audio_pending.begin(), g_audio_pending.begin() + static_cast<long>(audio_done));
  return ok;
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

bool write_wav_header(FILE* f, int rate, int64_t frames) {
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                   16, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0,
                   'd', 'a', 't', 'a', 0, 0, 0, 0};
  uint32_t data_bytes = static_cast<uint32_t>(frames * 4);
  put_le32(h + 4, 36 + data_bytes);
  put_le32(h + 24, static_cast<uint32_t>(rate));
  put_le32(h + 28, static_cast<uint32_t>(rate * 4));
  put_le32(h + 40, data_bytes);
  if (std::fseek(f, 0, SEEK_SET) != 0) return false;
  return std::fwrite(h, 1, sizeof h, f) == sizeof h;
}

bool spawn_ffmpeg(const char* out) {
  int video[2], audio[2], errors[2];
  if (::pipe(video) != 0) return false;
  if (::pipe(audio) != 0) {
    ::close(video[0]);
    ::close(video[1]);
    return false;
  }
  if (::pipe(errors) != 0) {
    for (int fd : {video[0], video[1], audio[0], audio[1]}) ::close(fd);
    return false;
  }
  // Read ends (and the encoder's stderr) moved above the descriptors they
  // become in the encoder (0, 3, 2), so the moves below never overwrite one
  // another, whatever pipe() returned.
  for (int* fd : {&video[0], &audio[0], &errors[1]}) {
    int high = ::fcntl(*fd, F_DUPFD_CLOEXEC, 10);
    ::close(*fd);
    *fd = high;
  }
  // The write ends stay with the show only, and never block it.
  ::fcntl(video[1], F_SETFD, FD_CLOEXEC);
  ::fcntl(audio[1], F_SETFD, FD_CLOEXEC);
  ::fcntl(video[1], F_SETFL, O_NONBLOCK);
  ::fcntl(audio[1], F_SETFL, O_NONBLOCK);
  // Its messages pass through the show, which keeps the last one for its own.
  ::fcntl(errors[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(errors[0], F_SETFL, O_NONBLOCK);

  std::vector<std::string> args =
      capture_ffmpeg_args(out, g_taken.target.c_str(), g_settings, g_rate, "pipe:0", "pipe:3");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, video[0], 0);
  posix_spawn_file_actions_adddup2(&actions, audio[0], 3);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  posix_spawn_file_actions_addclose(&actions, video[0]);
  posix_spawn_file_actions_addclose(&actions, audio[0]);
  posix_spawn_file_actions_addclose(&actions, errors[1]);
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
  ::close(errors[1]);
  if (rc != 0) {
    ::close(video[1]);
    ::close(audio[1]);
    ::close(errors[0]);
    g_ffmpeg = -1;
    return false;
  }
  g_video_fd = video[1];
  g_audio_fd = audio[1];
  g_errors_fd = errors[0];
  g_errors_partial.clear();
  g_errors_last.clear();
  g_ffmpeg_reaped = false;
  g_ffmpeg_status = 0;
  g_stopped = false;
  return true;
}

bool directory_is_empty(const char* path) {
  DIR* d = ::opendir(path);
  if (d == nullptr) return false;
  bool empty = true;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  ::closedir(d);
  return empty;
}

// OUT is still the empty file this run made (nobody has put another there).
bool still_placeholder(const Reservation& r) {
  struct stat st;
  return r.placeholder_ino != 0 && ::lstat(r.out.c_str(), &st) == 0 && st.st_dev == r.placeholder_dev &&
         st.st_ino == r.placeholder_ino && st.st_size == 0;
}

// The encoder's finished file onto OUT, replacing the run's empty file (or,
// with -record-overwrite, what was there). Whatever it wrote is kept, also
// after a failure or a stop; a file someone put at OUT meanwhile is not
// replaced, and the recording stays where it was made.
bool move_video_into_place() {
  Reservation& r = g_taken;
  bool ok = true;
  struct stat st;
  if (::lstat(r.target.c_str(), &st) == 0 && st.st_size > 0) {
    if (r.placeholder >= 0 && !still_placeholder(r)) {
      std::fprintf(stderr, "vexil: %s was replaced during the recording; the video is left in %s\n",
                   r.out.c_str(), r.target.c_str());
      ::close(r.placeholder);
      r = Reservation();
      return false;
    }
    if (::rename(r.target.c_str(), r.out.c_str()) != 0) {
      std::fprintf(stderr, "vexil: cannot move the video onto %s: %s; it is in %s\n", r.out.c_str(),
                   std::strerror(errno), r.target.c_str());
      ::close(r.placeholder);
      r = Reservation();
      return false;
    }
    if (r.placeholder >= 0) ::close(r.placeholder);
    r.placeholder = -1;
    r.target.clear();
  } else {
    ok = false;
  }
  capture_release();
  return ok;
}

}  // namespace

bool write_png_rgb(const char* path, const uint8_t* rgb, int w, int h, bool exclusive) {
  // A name the program makes up: never through a link, only a regular file.
  FILE* f = open_output_file(path, OUTPUT_OWN_NAME | (exclusive ? OUTPUT_EXCLUSIVE : 0));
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
  bool written = std::fflush(f) == 0 && std::ferror(f) == 0;
  return std::fclose(f) == 0 && written;
}

std::vector<std::string> capture_ffmpeg_args(const char* out, const char* target, const CaptureSettings& settings,
                                             int audio_rate, const char* video_input, const char* audio_input) {
  CaptureFormat format = capture_format(out);
  bool webm = format == CAPTURE_WEBM;
  std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
  std::string rate = std::to_string(audio_rate);
  std::string quality = std::to_string(settings.quality >= 0 ? settings.quality : webm ? CAPTURE_WEBM_CRF : CAPTURE_CRF);
  std::string preset = settings.preset.empty() ? std::string(CAPTURE_PRESET) : settings.preset;
  // "-n": the target is never replaced; it is made new in a folder of the
  // run's own. A queue of 64 raw frames is enough to keep the encoder busy:
  // 1024 held up to 2 GB of frames at 960x720 with no gain in speed. Above
  // 256 MB of frames the queue is shorter, down to 8 frames at 3840x2880
  // (33 MB a frame), with no loss of speed either.
  int64_t frame_bytes = static_cast<int64_t>(settings.width) * settings.height * 3;
  int64_t queue = frame_bytes > 0 ? (int64_t{256} << 20) / frame_bytes : 64;
  std::string video_queue = std::to_string(queue > 64 ? 64 : queue < 8 ? 8 : queue);
  // The tick rate as a rational: 1193182 / 17045 frames a second.
  std::vector<std::string> args = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-n",
      // Raw inputs with their parameters given: no probing, which would wait
      // for seconds of one input while the other is not read.
      "-thread_queue_size", video_queue, "-probesize", "32", "-analyzeduration", "0",
      "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size,
      "-framerate", "1193182/17045", "-i", video_input,
      "-thread_queue_size", "64", "-probesize", "32", "-analyzeduration", "0",
      "-f", "s16le", "-ar", rate, "-ac", "2", "-i", audio_input,
      "-map", "0:v", "-map", "1:a"};
  auto add = [&args](std::initializer_list<const char*> more) {
    for (const char* a : more) args.push_back(a);
  };
  const char* chroma = settings.chroma444 ? "yuv444p" : "yuv420p";
  if (webm && settings.lossless) {
    // VP9's lossless mode on the RGB planes themselves.
    add({"-c:v", "libvpx-vp9", "-lossless", "1", "-pix_fmt", "gbrp", "-row-mt", "1", "-aspect", "4:3"});
  } else if (webm) {
    add({"-c:v", "libvpx-vp9", "-crf"});
    args.push_back(quality);
    add({"-b:v", "0", "-deadline", "good", "-cpu-used", "4", "-row-mt", "1", "-pix_fmt", chroma});
  } else if (settings.lossless) {
    // The page's own RGB, bit-exact; a player stretches it to the screen's 4:3.
    add({"-c:v", "libx264rgb", "-preset"});
    args.push_back(preset);
    add({"-crf", "0", "-pix_fmt", "rgb24", "-aspect", "4:3"});
  } else {
    add({"-c:v", "libx264", "-preset"});
    args.push_back(preset);
    add({"-crf"});
    args.push_back(quality);
    add({"-pix_fmt", chroma});
  }
  if (webm)
    add({"-c:a", "libopus", "-b:a", "160k", "-ar", "48000", "-f", "webm"});
  else
    add({"-c:a", "aac", "-b:a", "192k", "-f", format == CAPTURE_MKV ? "matroska" : "mp4"});
  if (format == CAPTURE_MP4) {
    // One video tick is exactly 17045 units of a 1193182 Hz track clock.
    add({"-movflags", "+faststart", "-video_track_timescale", "1193182"});
  }
  args.push_back(target);
  return args;
}

bool ffmpeg_available() { return find_in_path("ffmpeg"); }

CaptureFormat capture_format(const char* out) {
  if (out == nullptr || *out == '\0') return CAPTURE_REFUSED;
  std::string name = out;
  if (ends_with(name, ".mp4")) return CAPTURE_MP4;
  if (ends_with(name, ".mkv")) return CAPTURE_MKV;
  if (ends_with(name, ".webm")) return CAPTURE_WEBM;
  if (name.back() == '/') return CAPTURE_FRAMES;
  struct stat st;
  // A folder with anything in it is refused when it is taken (unless
  // -record-overwrite), never mixed into.
  if (::stat(out, &st) == 0 && S_ISDIR(st.st_mode)) return CAPTURE_FRAMES;
  return CAPTURE_REFUSED;
}

bool capture_is_video_name(const char* out) {
  CaptureFormat f = capture_format(out);
  return f == CAPTURE_MP4 || f == CAPTURE_MKV || f == CAPTURE_WEBM;
}

std::string capture_check(const char* out, const CaptureSettings& settings) {
  CaptureFormat format = capture_format(out);
  std::string name = out != nullptr ? out : "";
  if (format == CAPTURE_REFUSED) {
    return "-record " + name + ": record to NAME.mp4, NAME.mkv, NAME.webm or a folder NAME/ for PNG frames";
  }
  bool video = format != CAPTURE_FRAMES;
  if (video && !ffmpeg_available())
    return "-record " + name + " needs ffmpeg, which is not installed (a folder NAME/ records PNG frames instead)";
  if (format == CAPTURE_WEBM && !settings.preset.empty())
    return "-record-preset is for .mp4 and .mkv (x264's presets); .webm has its own speed";
  int top = format == CAPTURE_WEBM ? 63 : 51;
  if (settings.quality > top)
    return "-record-quality for " + std::string(format == CAPTURE_WEBM ? ".webm" : ".mp4 and .mkv") +
           " is 0 to " + std::to_string(top);
  // 4:2:0 halves the colour planes both ways.
  if (video && !settings.lossless && !settings.chroma444 && (settings.width % 2 != 0 || settings.height % 2 != 0))
    return "a video needs an even width and height, not " + std::to_string(settings.width) + "x" +
           std::to_string(settings.height) + " (or -record-chroma 444)";
  return std::string();
}

std::string capture_reserve(const char* out, const CaptureSettings& settings) {
  capture_release();
  std::string check = capture_check(out, settings);
  if (!check.empty()) return check;
  Reservation r;
  r.out = out;
  r.format = capture_format(out);
  if (r.format == CAPTURE_FRAMES) {
    std::string dir = r.out;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    r.frames_dir = dir;
    r.made_dir = ::mkdir(dir.c_str(), 0777) == 0;
    struct stat st;
    if (!r.made_dir && (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
      return "cannot make the folder " + dir + ": " + std::strerror(errno == 0 ? ENOTDIR : errno);
    if (!r.made_dir && !settings.overwrite && !directory_is_empty(dir.c_str()))
      return "-record " + r.out + ": the folder is not empty (-record-overwrite writes into it)";
    // The first file, made exclusively: of two runs that found the folder
    // empty, the second is refused here.
    std::string wav = dir + "/audio.wav";
    r.wav = open_output_file(wav.c_str(), OUTPUT_OWN_NAME | (settings.overwrite ? 0 : OUTPUT_EXCLUSIVE));
    if (r.wav == nullptr) {
      int error = errno;
      if (r.made_dir) ::rmdir(dir.c_str());
      if (error == EEXIST) return "-record " + r.out + ": another recording has just taken this folder";
      return "cannot write " + wav + ": " + std::strerror(error);
    }
    g_taken = r;
    return std::string();
  }
  std::string folder = r.out;
  size_t slash = folder.find_last_of('/');
  std::string base = slash == std::string::npos ? folder : folder.substr(slash + 1);
  folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0)
    return "cannot write " + r.out + ": its folder does not exist or is not writable";
  if (::lstat(out, &st) == 0) {
    if (!settings.overwrite) return "-record " + r.out + " exists; it is left as it is (-record-overwrite replaces it)";
    if (S_ISDIR(st.st_mode)) return "-record " + r.out + " is a folder, not a video file";
  } else {
    // The name is the run's from now on: made empty, exclusively, never
    // through a link; a second run asking for it is refused.
    r.placeholder = ::open(out, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (r.placeholder < 0) {
      int error = errno;
      if (error == EEXIST) return "-record " + r.out + ": another recording has just taken this name";
      return "cannot write " + r.out + ": " + std::strerror(error);
    }
    if (::fstat(r.placeholder, &st) == 0) {
      r.placeholder_dev = st.st_dev;
      r.placeholder_ino = st.st_ino;
    }
  }
  // The encoder writes a new file in a folder only this run may write into,
  // and the finished file is moved onto OUT.
  std::string tmpl = folder + "/.vexil-record-XXXXXX";
  std::vector<char> made(tmpl.begin(), tmpl.end());
  made.push_back('\0');
  if (::mkdtemp(made.data()) == nullptr) {
    int error = errno;
    if (r.placeholder >= 0) {
      ::close(r.placeholder);
      ::unlink(out);
    }
    return "cannot write beside " + r.out + ": " + std::strerror(error);
  }
  r.private_dir = made.data();
  r.target = r.private_dir + "/" + base;
  g_taken = r;
  return std::string();
}

void capture_release() {
  if (g_kind != CAPTURE_NONE) return;
  Reservation& r = g_taken;
  if (r.wav != nullptr) {
    std::fclose(r.wav);
    ::unlink((r.frames_dir + "/audio.wav").c_str());
    if (r.made_dir) ::rmdir(r.frames_dir.c_str());
  }
  if (!r.target.empty()) ::unlink(r.target.c_str());
  if (!r.private_dir.empty()) ::rmdir(r.private_dir.c_str());
  if (r.placeholder >= 0) {
    ::close(r.placeholder);
    if (still_placeholder(r)) ::unlink(r.out.c_str());
  }
  g_taken = Reservation();
}

bool capture_open(const char* out, const CaptureSettings& settings, int audio_rate) {
  capture_close();
  if (g_taken.out != out) {
    std::string refused = capture_reserve(out, settings);
    if (!refused.empty()) {
      std::fprintf(stderr, "vexil: %s\n", refused.c_str());
      return false;
    }
  }
  g_settings = settings;
  if (settings.lossless) {
    g_settings.width = SCREEN_W;
    g_settings.height = SCREEN_H;
  }
  g_failed = false;
  g_frames = 0;
  g_width = g_settings.width;
  g_height = g_settings.height;
  g_rate = audio_rate;
  g_rgb.assign(static_cast<size_t>(g_width) * g_height * 3, 0);

  if (g_taken.format != CAPTURE_FRAMES) {
    ::signal(SIGPIPE, SIG_IGN);
    if (!spawn_ffmpeg(out)) {
      std::fprintf(stderr, "vexil: cannot start ffmpeg for %s\n", out);
      capture_release();
      return false;
    }
    g_kind = CAPTURE_FFMPEG;
    return true;
  }
  g_dir = g_taken.frames_dir;
  g_wav = g_taken.wav;
  g_taken.wav = nullptr;
  g_wav_frames = 0;
  write_wav_header(g_wav, g_rate, 0);
  g_kind = CAPTURE_PNG;
  return true;
}

bool capture_is_open() { return g_kind != CAPTURE_NONE; }

void capture_video_tick(const uint8_t* page, const uint8_t* dac) {
  if (g_kind == CAPTURE_NONE || g_failed) return;
  page_to_rgb_scaled(page, dac, g_width, g_height, g_settings.scale, g_rgb.data());
  ++g_frames;
  if (g_kind == CAPTURE_FFMPEG) {
    if (!write_video_feeding_audio(g_rgb.data(), g_rgb.size())) fail("the encoder stopped reading");
  } else {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(g_frames));
    std::string frame = g_dir + name;
    errno = 0;
    if (!write_png_rgb(frame.c_str(), g_rgb.data(), g_width, g_height, !g_settings.overwrite)) {
      note_write_failure(frame.c_str(), errno);
      fail("cannot write " + frame);
    }
  }
}

void capture_audio(const int16_t* samples, int frames) {
  if (g_kind == CAPTURE_NONE || g_failed || frames <= 0) return;
  size_t bytes = static_cast<size_t>(frames) * 4;
  if (g_kind == CAPTURE_FFMPEG) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(samples);
    g_audio_pending.insert(g_audio_pending.end(), p, p + bytes);
    if (!feed_audio_now()) encoder_broke();
  } else {
    errno = 0;
    if (std::fwrite(samples, 1, bytes, g_wav) != bytes) {
      note_write_failure((g_dir + "/audio.wav").c_str(), errno);
      fail("cannot write " + g_dir + "/audio.wav");
    }
    g_wav_frames += frames;
  }
}

// Waits up to `ms` for the encoder to end, passing its messages on.
bool wait_encoder(int ms) {
  for (int64_t end = now_ms() + ms; !encoder_exited();) {
    if (now_ms() >= end) return false;
    pollfd p = {g_errors_fd, POLLIN, 0};
    if (g_errors_fd >= 0 && ::poll(&p, 1, 50) > 0)
      drain_encoder_errors();
    else
      ::usleep(20000);
  }
  return true;
}

bool capture_close() {
  bool ok = !g_failed;
  if (g_kind == CAPTURE_FFMPEG) {
    if (ok && !g_stopped && !write_video_feeding_audio(nullptr, 0) && !g_stopped) ok = false;
    ::close(g_video_fd);
    ::close(g_audio_fd);
    g_video_fd = g_audio_fd = -1;
    // With its inputs closed the encoder finishes the file; one that has
    // stopped (or been stopped) is ended, and what it finished stays.
    if (!wait_encoder(!ok ? FINISH_AFTER_FAILURE_MS : g_stopped ? FINISH_AFTER_STOP_MS : FINISH_MS)) {
      std::fprintf(stderr, "vexil: ffmpeg did not end; stopping it\n");
      ::kill(g_ffmpeg, SIGTERM);
      ::kill(g_ffmpeg, SIGCONT);
      if (!wait_encoder(2000)) {
        ::kill(g_ffmpeg, SIGKILL);
        wait_encoder(2000);
      }
      ok = false;
    }
    drain_encoder_errors();
    if (g_errors_fd >= 0) ::close(g_errors_fd);
    g_errors_fd = -1;
    if (!g_ffmpeg_reaped || !WIFEXITED(g_ffmpeg_status) || WEXITSTATUS(g_ffmpeg_status) != 0) {
      if (ok) std::fprintf(stderr, "vexil: ffmpeg did not finish the video: %s\n", encoder_end_text().c_str());
      ok = false;
    }
    g_ffmpeg = -1;
    g_kind = CAPTURE_NONE;
    if (!move_video_into_place()) ok = false;
  } else if (g_kind == CAPTURE_PNG) {
    errno = 0;
    bool header = write_wav_header(g_wav, g_rate, g_wav_frames) && std::fflush(g_wav) == 0;
    int error = errno;
    if (std::fclose(g_wav) != 0 || !header) {
      if (error == 0) error = errno;
      note_write_failure((g_dir + "/audio.wav").c_str(), error);
      ok = false;
    }
    g_wav = nullptr;
  }
  g_kind = CAPTURE_NONE;
  return ok;
}

int64_t capture_frames_written() { return g_frames; }

}  // namespace vexil
