// The window under a virtual X server: it opens, shows the page under the DAC, lays messages over it only, pauses, and Esc ends the show at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/files.h"
#include "common/page.h"
#include "common/timing.h"
#include "display/screen.h"
#include "runtime/clock.h"
#include "common/console.h"
#include "runtime/music.h"
#include "platform/platform.h"
#include "platform/test_backend.h"
#include "platform/sound_kit.h"
#include "support/paths.h"
#include "support/show_process.h"
#include "support/show_runs.h"

// Present only under the leak checker. The system's display and D-Bus
// libraries keep allocations to the end, and those are not the show's leaks.
extern "C" void __lsan_disable() __attribute__((weak));

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool have(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

std::string shell_output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// An X server of our own for the test, stopped by the destructor.
struct VirtualDisplay {
  pid_t pid = -1;
  std::string name;
  bool start() {
    for (int n = 90 + getpid() % 50; n < 200; ++n) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      name = ":" + std::to_string(n);
      pid = fork();
      if (pid == 0) {
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
        _exit(127);
      }
      for (int i = 0; i < 100; ++i) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      stop();
    }
    return false;
  }
  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~VirtualDisplay() { stop(); }
};

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
};

// The show's window, waited for up to ten seconds.
std::string find_window(const std::string& display) {
  // "vexil", or "vexil · N name" once the show names its scene.
  std::string out = shell_output("DISPLAY=" + display + " timeout 10 xdotool search --sync --name '^vexil( |$)' 2>/dev/null");
  size_t end = out.find('\n');
  return out.substr(0, end);
}

Geometry window_geometry(const std::string& display, const std::string& id) {
  Geometry g;
  std::string out = shell_output("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + id);
  auto value = [&](const char* key) {
    size_t at = out.find(std::string(key) + "=");
    return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + std::strlen(key) + 1);
  };
  g.x = value("X");
  g.y = value("Y");
  g.w = value("WIDTH");
  g.h = value("HEIGHT");
  return g;
}

// The whole X screen as RGB bytes, through ffmpeg's X11 grabber.
std::vector<uint8_t> grab_screen(const std::string& display) {
  std::string out = shell_output("ffmpeg -loglevel error -f x11grab -video_size 1280x1024 -i " + display +
                                 " -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
  return std::vector<uint8_t>(out.begin(), out.end());
}

void press_key(const std::string& display, const std::string& id, const char* key) {
  std::string cmd = "DISPLAY=" + display + " xdotool windowfocus --sync " + id + " key " + key + " >/dev/null 2>&1";
  std::system(cmd.c_str());
}

void press_escape(const std::string& display, const std::string& id) { press_key(display, id, "Escape"); }



// Reads the child's output into *out until it holds `text`, for at most
// `seconds`; whether it does.
bool read_child_until(int fd, std::string* out, const char* text, double seconds) {
  Clock::time_point start = Clock::now();
  while (out->find(text) == std::string::npos &&
         std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[1024];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out->append(buf, static_cast<size_t>(n));
  }
  return out->find(text) != std::string::npos;
}

// The child's part: the window backend with the dummy audio driver, a page
// of two colours, the song on the device, then frames until Esc.
uint8_t g_child_page[PAGE_BYTES];
uint8_t g_child_palette[PALETTE_BYTES];

// The window open, the song playing and the tick running in the child:
// g_child_page and g_child_palette are the page and palette it shows.
void start_child_window(int out_fd, const std::string& data) {
  if (__lsan_disable != nullptr) __lsan_disable();
  dup2(out_fd, 1);
  test_use_backend(BACKEND_WINDOW);
  set_data_dir(data.c_str());
  music_start(MUSIC_AUTODETECT);
  alloc_palette_scratch();
  set_video_mode(0x13);
  blank_palette();
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x) g_child_page[y * SCREEN_W + x] = x < SCREEN_W / 2 ? 1 : 2;
  g_child_palette[3] = 63;      // colour 1: red
  g_child_palette[6 + 2] = 40;  // colour 2: a blue of 40, shown as (40 << 2) | (40 >> 4) = 162
  install_keyboard();
  sound_play_module(music_module);
  tick_count.store(0);
  timer_add_callback(tick_handler, TICK_DIVISOR);
}

[[noreturn]] void window_child(int out_fd, const std::string& data) {
  start_child_window(out_fd, data);
  const uint8_t* page = g_child_page;
  const uint8_t* palette = g_child_palette;
  for (int i = 0; i < 100; ++i) {
    show_page(page);
    wait_tick();
    upload_palette(palette);
  }
  console_printf("ready %d %d %d\n", static_cast<int>(tick_count.load()), static_cast<int>(music_position.load()),
                 static_cast<int>(music_row.load()));
  bool fullscreen = false;
  for (;;) {
    show_page(page);
    wait_tick();
    upload_palette(palette);
    if (test_window_is_fullscreen() != fullscreen) {
      fullscreen = !fullscreen;
      console_printf("fullscreen %d\n", fullscreen ? 1 : 0);
    }
  }
}

// What the observers saw of the frames while a message showed: every
// tick's page and DAC must be the show's own.
std::atomic<int> g_frames_seen{0};
std::atomic<int> g_frames_changed{0};

void check_frame(int32_t, const uint8_t* page, const uint8_t* dac) {
  ++g_frames_seen;
  if (std::memcmp(page, g_child_page, PAGE_BYTES) != 0 || std::memcmp(dac, g_child_palette, PALETTE_BYTES) != 0)
    ++g_frames_changed;
}

void check_screenshot(const uint8_t* page, const uint8_t* dac) {
  bool same = std::memcmp(page, g_child_page, PAGE_BYTES) == 0 && std::memcmp(dac, g_child_palette, PALETTE_BYTES) == 0;
  console_printf("shot %d frames %d changed %d\n", same ? 1 : 0, g_frames_seen.load(), g_frames_changed.load());
}

// The child's part for the messages: the same page, a message over it, the
// observers checking what they get.
[[noreturn]] void message_child(int out_fd, const std::string& data) {
  start_child_window(out_fd, data);
  for (int i = 0; i < 30; ++i) {
    show_page(g_child_page);
    wait_tick();
    upload_palette(g_child_palette);
  }
  // From here every frame is the page under its palette.
  PlatformObservers observers = {};
  observers.tick = check_frame;
  observers.screenshot = check_screenshot;
  platform_set_observers(&observers);
  screen_message("scene 7 of 14 \xc2\xb7 glass ball");
  console_printf("message\n");
  for (;;) {
    show_page(g_child_page);
    wait_tick();
    upload_palette(g_child_palette);
  }
}

// Starts `body` in a child, in a fresh data folder holding the test song,
// its stdout into a pipe whose read end goes to *out_fd; the child's pid, or
// -1 when it cannot start.
pid_t fork_window_child(const char* tag, void (*body)(int, const std::string&), int* out_fd,
                        const std::string& song = testdata_dir() + "/xm/test_test.xm") {
  std::string data = make_temp_dir(tag);
  fs::copy_file(song, data + "/groove.xm");
  int pipe_fd[2];
  if (pipe(pipe_fd) != 0) return -1;
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fd[0]);
    body(pipe_fd[1], data);
    _exit(1);
  }
  close(pipe_fd[1]);
  *out_fd = pipe_fd[0];
  return child;
}

// The child's window, once the child has written `text` (within 20 s);
// empty, with the child killed, when either does not come.
std::string child_window(const std::string& display, pid_t child, int fd, std::string* out, const char* text) {
  bool ready = read_child_until(fd, out, text, 20);
  std::string id = find_window(display);
  if (ready && !id.empty()) return id;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return std::string();
}

// Esc in the child's window: its exit code once it has written the abort
// lines, -1 when it did not end by itself.
int end_child_with_esc(const std::string& display, const std::string& id, pid_t child, int fd, std::string* out) {
  press_escape(display, id);
  read_child_until(fd, out, "aborted by user\r\n", 5);
  int status = 0;
  waitpid(child, &status, 0);
  close(fd);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PlatformWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have("Xvfb") || !have("xdotool") || !have("ffmpeg")) GTEST_SKIP() << "Xvfb, xdotool or ffmpeg missing";
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    setenv("DISPLAY", display.name.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  VirtualDisplay display;
};

TEST_F(PlatformWindow, ShowsThePageUnderTheDacAndEscEndsWithinAFrame) {
  int child_out = -1;
  pid_t child = fork_window_child("window", window_child, &child_out);
  ASSERT_GT(child, 0);
  std::string out;
  auto read_until = [&](const char* text, double seconds) { return read_child_until(child_out, &out, text, seconds); };
  bool ready = read_until("ready", 20) && read_until("\n", 1);
  std::string id = find_window(display.name);
  if (!ready || id.empty()) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    FAIL() << "no window; output: " << out;
  }
  // The device path: the song position follows the audio heard. The song's
  // rows are 125 ms long; by the tick of the line, less the device's buffer
  // of 512 frames, the row then sounding reads as its number + 1.
  int ticks = -1, position = -1, row = -1;
  std::sscanf(out.c_str() + out.find("ready"), "ready %d %d %d", &ticks, &position, &row);
  double heard = ticks * 17045.0 / 1193182.0 - 512.0 / 44100.0;
  int expected = static_cast<int>(heard / 0.125) + 1;
  EXPECT_EQ(position, 0);
  EXPECT_GE(ticks, 100);
  EXPECT_NEAR(row, expected, 1) << "after " << ticks << " ticks";
  EXPECT_NE(out.find("autodetected\r\n"), std::string::npos) << out;

  Geometry g = window_geometry(display.name, id);
  EXPECT_EQ(g.w, 960);
  EXPECT_EQ(g.h, 720);
  std::vector<uint8_t> screen = grab_screen(display.name);
  if (screen.size() == 1280u * 1024u * 3u && g.w > 0 && g.h > 0) {
    auto pixel = [&](int x, int y) {
      size_t at = (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 3;
      return std::vector<int>{screen[at], screen[at + 1], screen[at + 2]};
    };
    EXPECT_EQ(pixel(g.x + g.w / 4, g.y + g.h / 2), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(g.x + 3 * g.w / 4, g.y + g.h / 2), (std::vector<int>{0, 0, 162}));
  } else {
    ADD_FAILURE() << "screen grab failed (" << screen.size() << " bytes)";
  }

  // Alt+Enter switches fullscreen on, and off again. (With no window manager
  // on the virtual display the window keeps its size; the request is what
  // can be seen.)
  press_key(display.name, id, "alt+Return");
  EXPECT_TRUE(read_until("fullscreen 1\n", 3)) << out;
  press_key(display.name, id, "alt+Return");
  EXPECT_TRUE(read_until("fullscreen 0\n", 3)) << out;

  Clock::time_point pressed = Clock::now();
  press_escape(display.name, id);
  read_until("aborted by user\r\n", 5);
  int status = 0;
  waitpid(child, &status, 0);
  double seconds = std::chrono::duration<double>(Clock::now() - pressed).count();
  close(child_out);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(ends_with(out, abort_lines())) << out;
  // One frame is 14 ms; the rest is xdotool's own start and the exit.
  EXPECT_LT(seconds, 0.5);
}

TEST_F(PlatformWindow, AMessageIsDrawnOverThePresentedPictureOnlyAndFades) {
  int child_out = -1;
  pid_t child = fork_window_child("window-message", message_child, &child_out);
  ASSERT_GT(child, 0);
  std::string out;
  std::string id = child_window(display.name, child, child_out, &out, "message\n");
  ASSERT_FALSE(id.empty()) << "no window; output: " << out;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Geometry g = window_geometry(display.name, id);
  std::vector<uint8_t> with = grab_screen(display.name);
  // F12 while the message shows: the screenshot observer gets the page.
  press_key(display.name, id, "F12");
  bool shot = read_child_until(child_out, &out, "changed", 5) && read_child_until(child_out, &out, "\n", 1);
  // Two seconds held and half a second of fading from its first drawing.
  std::this_thread::sleep_for(std::chrono::milliseconds(2700));
  std::vector<uint8_t> without = grab_screen(display.name);
  EXPECT_EQ(end_child_with_esc(display.name, id, child, child_out, &out), 0) << out;

  ASSERT_TRUE(shot) << out;
  int same = -1, frames = -1, changed = -1;
  std::sscanf(out.c_str() + out.find("shot "), "shot %d frames %d changed %d", &same, &frames, &changed);
  EXPECT_EQ(same, 1) << out;
  EXPECT_GT(frames, 10) << out;
  EXPECT_EQ(changed, 0) << out;

  ASSERT_EQ(with.size(), 1280u * 1024u * 3u);
  ASSERT_EQ(without.size(), with.size());
  ASSERT_EQ(g.w, 960);
  ASSERT_EQ(g.h, 720);
  auto pixel = [&](const std::vector<uint8_t>& screen, int x, int y) {
    size_t at = (static_cast<size_t>(g.y + y) * 1280 + static_cast<size_t>(g.x + x)) * 3;
    return std::vector<int>{screen[at], screen[at + 1], screen[at + 2]};
  };
  // At 960x720 an overlay pixel is 3x3: the box from (12, 12), its letters
  // from (21, 21), 18 screen pixels a column. Red under the box's black at
  // 191/255 leaves 64 of 255.
  const std::vector<int> red = {255, 0, 0};
  EXPECT_EQ(pixel(with, 13, 13), (std::vector<int>{64, 0, 0}));
  EXPECT_EQ(pixel(without, 13, 13), red);
  int white = 0, white_after = 0;
  for (int y = 21; y < 21 + 36; ++y)
    for (int x = 21; x < 21 + 26 * 18; ++x) {
      white += pixel(with, x, y) == std::vector<int>{255, 255, 255};
      white_after += pixel(without, x, y) == std::vector<int>{255, 255, 255};
    }
  EXPECT_GT(white, 9 * 60);  // at least sixty font pixels lit
  EXPECT_EQ(white_after, 0);
  // Below the box the picture is as it was.
  EXPECT_EQ(pixel(with, 100, 200), red);
  EXPECT_EQ(pixel(with, 3 * g.w / 4, 200), (std::vector<int>{0, 0, 162}));
}

TEST_F(PlatformWindow, MutePauseAndVolumeActOnWhatTheDevicePlays) {
  // The show's own song: loud enough from its start for the bound of 20 %.
  if (!fs::exists(pack_dir() + "/groove.xm")) GTEST_SKIP() << "no data pack yet";
  // SDL's disk driver writes what the device plays to a file, in real time.
  std::string dir = make_temp_dir("window-volume");
  const std::string played = dir + "/played.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
  int child_out = -1;
  pid_t child = fork_window_child("window-volume-data", window_child, &child_out, pack_dir() + "/groove.xm");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("SDL_DISKAUDIOFILE");
  ASSERT_GT(child, 0);
  std::string out;
  std::string id = child_window(display.name, child, child_out, &out, "ready");
  ASSERT_FALSE(id.empty()) << "no window; output: " << out;
  auto size = [&] { return static_cast<size_t>(fs::file_size(played)); };
  // Each step: keys, a moment for the device's buffer to turn over, then
  // 0.4 s of what it plays.
  struct Step {
    const char* keys;  // null: none
    int peak_below;    // every sample's size is less than this; 1: silence
    size_t from = 0, to = 0;
  };
  // 20 % is 0.04 of the amplitude (squared): nothing above 1310.
  Step steps[] = {{nullptr, 32769},
                  {"m", 1},
                  {"m", 32769},
                  {"minus minus minus minus minus minus minus minus", 1311},
                  {"minus minus", 1},
                  {"plus plus plus plus plus plus plus plus plus plus", 32769},
                  {"space", 1},
                  {"space", 32769}};
  for (Step& step : steps) {
    if (step.keys != nullptr) press_key(display.name, id, step.keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    step.from = size();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    step.to = size();
  }
  EXPECT_EQ(end_child_with_esc(display.name, id, child, child_out, &out), 0) << out;

  std::ifstream in(played, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys != nullptr ? step.keys : "at first");
    ASSERT_LE(step.to, bytes.size());
    // 0.4 s of 44100 Hz stereo 16-bit, give or take a loaded machine.
    ASSERT_GT(step.to - step.from, 44100u * 4 / 10);
    size_t loud = 0;
    int peak = 0;
    for (size_t at = step.from & ~static_cast<size_t>(1); at + 1 < step.to; at += 2) {
      int sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
      loud += sample != 0;
      peak = std::max(peak, std::abs(sample));
    }
    EXPECT_LT(peak, step.peak_below);
    if (step.peak_below > 1) {
      EXPECT_GT(loud, (step.to - step.from) / 8);
    }
    // The bound of 20 % says something only if the full volume goes well past it.
    if (step.peak_below > 1311) {
      EXPECT_GT(peak, 1310 * 3);
    }
  }
}

TEST_F(PlatformWindow, APauseHoldsTheTickTheSongAndThePictureAndResumesWithoutABurst) {
  if (!pack_has_pictures_and_meshes()) GTEST_SKIP() << "the data pack in " << pack_dir() << " is not made yet";
  // A song of one position: the first scene plays on until Esc.
  std::string dir = show_fixture("window-pause", true);
  const std::string trace = dir + "/live.jsonl";
  // Two pauses: one longer than a second, one shorter (a clock that made
  // up the ticks of a short pause would deliver them all at once).
  struct Pause {
    int hold_ms;
    size_t at_pause = 0, after_pause = 0, after_resume = 0;
    double resumed_for = 0;
    std::vector<uint8_t> early = {}, late = {};  // the window's pixels, early and late in the pause
  };
  Pause pauses[] = {{2000}, {500}};
  bool done = false;
  std::string title;
  std::thread presser([&] {
    std::string id = find_window(display.name);
    if (id.empty()) return;
    // Some live ticks first, however slow the start.
    for (int i = 0; i < 600 && read_trace(trace).size() < 70; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    title = shell_output("DISPLAY=" + display.name + " xdotool getwindowname " + id);
    Geometry g = window_geometry(display.name, id);
    auto window_pixels = [&] {
      std::vector<uint8_t> screen = grab_screen(display.name), window;
      if (screen.size() != 1280u * 1024u * 3u) return window;
      for (int y = g.y; y < g.y + g.h && y < 1024; ++y)
        window.insert(window.end(), screen.begin() + (y * 1280 + g.x) * 3, screen.begin() + (y * 1280 + g.x + g.w) * 3);
      return window;
    };
    for (Pause& p : pauses) {
      press_key(display.name, id, "space");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      p.at_pause = read_trace(trace).size();
      p.early = window_pixels();
      std::this_thread::sleep_for(std::chrono::milliseconds(p.hold_ms - 400));
      p.late = window_pixels();
      p.after_pause = read_trace(trace).size();
      press_key(display.name, id, "space");
      Clock::time_point resumed = Clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      p.after_resume = read_trace(trace).size();
      p.resumed_for = std::chrono::duration<double>(Clock::now() - resumed).count();
    }
    press_escape(display.name, id);
    done = true;
  });
  RunResult r = run_program({vexil_binary(), "-data", dir, "-trace", trace}, dir, {"ASAN_OPTIONS=detect_leaks=0"}, 120);
  presser.join();
  ASSERT_TRUE(done) << r.out;
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(title, "vexil \u00b7 1 opening\n");
  std::vector<TraceLine> lines = read_trace(trace);
  for (size_t i = 1; i < lines.size(); ++i) ASSERT_GT(lines[i].tick, lines[i - 1].tick) << "line " << i;
  for (const Pause& p : pauses) {
    SCOPED_TRACE("a pause of " + std::to_string(p.hold_ms) + " ms");
    // Nothing added during the pause, and the picture stood still.
    EXPECT_GT(p.at_pause, 60u);
    EXPECT_EQ(p.after_pause, p.at_pause);
    ASSERT_FALSE(p.early.empty());
    EXPECT_TRUE(p.early == p.late) << "the window's picture moved during the pause";
    // The line after the pause goes on from the same tick, and the song
    // from the same place: a song that went on would be 16 rows of 125 ms
    // on after two seconds.
    ASSERT_GT(lines.size(), p.at_pause);
    const TraceLine& before = lines[p.at_pause - 1];
    const TraceLine& after = lines[p.at_pause];
    EXPECT_EQ(after.tick, before.tick + 1) << before.text << "\n" << after.text;
    EXPECT_EQ(after.pos, before.pos) << before.text << "\n" << after.text;
    EXPECT_TRUE(after.row == before.row || after.row == before.row + 1 || after.row == 1)
        << before.text << "\n" << after.text;
    // On resume the clock runs on from now at 70 ticks a second: no burst
    // of the ticks the pause held back (which the trace would show as a
    // jump of its tick numbers, one line per boundary the show saw).
    ASSERT_GT(p.after_resume, p.after_pause);
    double ticks = static_cast<double>(lines[p.after_resume - 1].tick - before.tick);
    std::printf("%d ms pause after %s\nresumed with %s\n%.0f ticks in the %.2f s after the resume\n", p.hold_ms,
                before.text.c_str(), after.text.c_str(), ticks, p.resumed_for);
    EXPECT_LT(ticks, p.resumed_for * 70.1 + 8);
    EXPECT_GT(ticks, 20);
  }
}

TEST_F(PlatformWindow, TheShowItselfEndsOnEscInItsWindow) {
  if (!pack_has_pictures_and_meshes()) GTEST_SKIP() << "the data pack in " << pack_dir() << " is not made yet";
  // A song of one position: the first scene does not end before the key.
  std::string dir = show_fixture("window-show", true);
  struct Case {
    std::vector<std::string> extra;
    int w, h;
  };
  // -fullscreen asks for the whole screen; with no window manager on the
  // virtual display the window keeps its size.
  const Case cases[] = {{{}, 960, 720}, {{"-fullscreen"}, 960, 720}};
  for (const Case& c : cases) {
    bool pressed = false;
    Geometry seen;
    std::thread presser([&] {
      std::string id = find_window(display.name);
      if (id.empty()) return;
      std::this_thread::sleep_for(std::chrono::seconds(1));
      seen = window_geometry(display.name, id);
      press_escape(display.name, id);
      pressed = true;
    });
    std::vector<std::string> args = {vexil_binary(), "-data", dir};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // The system's display and D-Bus libraries keep allocations to the end,
    // so a sanitizer build's leak check is off for this run.
    RunResult r = run_program(args, "", {"ASAN_OPTIONS=detect_leaks=0"}, 60);
    presser.join();
    ASSERT_TRUE(pressed) << r.out;
    EXPECT_EQ(seen.w, c.w);
    EXPECT_EQ(seen.h, c.h);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(ends_with(r.out, ".ok" + abort_lines())) << r.out;
  }
}

}  // namespace
}  // namespace vexil::testing
