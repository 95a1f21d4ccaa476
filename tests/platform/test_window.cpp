// The window under a virtual X server: it opens, shows the page under the DAC, and Esc ends the show at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
  std::string out = shell_output("DISPLAY=" + display + " timeout 10 xdotool search --sync --name '^vexil$' 2>/dev/null");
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



// The child's part: the window backend with the dummy audio driver, a page
// of two colours, the song on the device, then frames until Esc.
[[noreturn]] void window_child(int out_fd, const std::string& data) {
  if (__lsan_disable != nullptr) __lsan_disable();
  dup2(out_fd, 1);
  test_use_backend(BACKEND_WINDOW);
  set_data_dir(data.c_str());
  music_start(MUSIC_AUTODETECT);
  alloc_palette_scratch();
  set_video_mode(0x13);
  blank_palette();
  static uint8_t page[PAGE_BYTES];
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x) page[y * SCREEN_W + x] = x < SCREEN_W / 2 ? 1 : 2;
  uint8_t palette[PALETTE_BYTES] = {};
  palette[3] = 63;      // colour 1: red
  palette[6 + 2] = 40;  // colour 2: a blue of 40, shown as (40 << 2) | (40 >> 4) = 162
  install_keyboard();
  sound_play_module(music_module);
  tick_count.store(0);
  timer_add_callback(tick_handler, TICK_DIVISOR);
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
  std::string data = make_temp_dir("window");
  fs::copy_file(testdata_dir() + "/xm/test_test.xm", data + "/groove.xm");
  int pipe_fd[2];
  ASSERT_EQ(pipe(pipe_fd), 0);
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fd[0]);
    window_child(pipe_fd[1], data);
  }
  close(pipe_fd[1]);
  std::string out;
  auto read_until = [&](const char* text, double seconds) {
    Clock::time_point start = Clock::now();
    while (out.find(text) == std::string::npos &&
           std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
      pollfd p = {pipe_fd[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[1024];
      ssize_t n = read(pipe_fd[0], buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out.find(text) != std::string::npos;
  };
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
  close(pipe_fd[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(ends_with(out, abort_lines())) << out;
  // One frame is 14 ms; the rest is xdotool's own start and the exit.
  EXPECT_LT(seconds, 0.5);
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
