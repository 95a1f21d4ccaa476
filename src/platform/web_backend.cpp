// The page's backends: the canvas as the window (the 320x200 page under the 6-bit DAC, scaled
// to 4:3 by the page), the keys of the page, and the headless run of the page's test mode.
#include <emscripten.h>

#include <cstring>

#include "common/page.h"
#include "common/timing.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/test_backend.h"

// The page's side, in web/vexil.js: Module.vexilScreen.
EM_JS(int, js_screen_open, (), { return Module.vexilScreen.open() ? 1 : 0; });
EM_JS(void, js_screen_close, (), { Module.vexilScreen.close(); });
EM_JS(void, js_screen_present, (const uint8_t* rgba, int32_t tick, int position, int row), {
  Module.vexilScreen.present(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), tick, position, row);
});
EM_JS(int, js_keys_take, (), { return Module.vexilScreen.takeKeys(); });
EM_JS(int, js_tick_limit, (), { return Module.vexilTickLimit | 0; });
EM_JS(int, js_is_fullscreen, (), { return document.fullscreenElement ? 1 : 0; });

namespace vexil {

namespace {

constexpr int KEY_ESC = 1;  // the page's key bits

bool g_open = false;
uint8_t g_rgba[PAGE_BYTES * 4];

// The page's test mode ends the show after a given tick, as Esc would.
void headless_frame_shown(const uint8_t*, const uint8_t*) {
  static int limit = -1;
  if (limit < 0) limit = js_tick_limit();
  if (limit > 0 && tick_count.load() >= limit) platform::request_esc();
}

}  // namespace

bool screen_open(bool) {
  if (!platform::backend->window) return true;  // no canvas: vga_memory is the screen
  if (g_open) return true;
  if (js_screen_open() == 0) return false;
  g_open = true;
  std::memset(g_rgba, 0, sizeof g_rgba);
  for (int i = 0; i < PAGE_BYTES; ++i) g_rgba[i * 4 + 3] = 255;
  js_screen_present(g_rgba, 0, 0, 0);
  return true;
}

void screen_close() {
  if (!g_open) return;
  g_open = false;
  js_screen_close();
}

bool test_window_is_fullscreen() { return g_open && js_is_fullscreen() != 0; }

// A page's icon is its own; the canvas has none.
void screen_set_icon(const uint32_t*, int) {}
// So is its title.
void screen_set_title(const char*) {}

// The page's player is the browser's own build of libopenmpt, with no SDL.
const char* platform_library_versions() { return "in the browser (chiptune3, libopenmpt)"; }
// The canvas is scaled by the browser.
void screen_set_scale(int) {}

namespace platform {

// In a page the window is the canvas: the real clock, the page's audio.
const BackendRow WINDOW_BACKEND = {true, false, true, false, nullptr, nullptr, nullptr, end_process};
const BackendRow HEADLESS_BACKEND = {false, true, true, false, nullptr, nullptr, headless_frame_shown,
                                     end_process};

bool screen_is_open() { return g_open; }

void screen_present(const uint8_t* page, const uint8_t* dac) {
  if (!g_open) return;
  // The DAC's 6 bits spread over 8: 63 becomes 255 and 0 stays 0.
  uint8_t colours[256 * 4];
  for (int c = 0; c < 256; ++c) {
    for (int k = 0; k < 3; ++k) {
      uint32_t v = dac[c * 3 + k] & 63;
      colours[c * 4 + k] = static_cast<uint8_t>((v << 2) | (v >> 4));
    }
    colours[c * 4 + 3] = 255;
  }
  for (int i = 0; i < PAGE_BYTES; ++i) std::memcpy(g_rgba + i * 4, colours + page[i] * 4, 4);
  js_screen_present(g_rgba, tick_count.load(), music_position.load(), music_row.load());
}

void screen_pump_events() {
  if (!g_open && backend->window) return;
  int keys = js_keys_take();
  if (keys & KEY_ESC) request_esc();
}

void screen_shutdown() { screen_close(); }

// The page has no display connection to lose.
bool display_lost() { return false; }

}  // namespace platform

}  // namespace vexil
