// The window backend: the 320x200 page under the 6-bit DAC, scaled to 4:3 as a VGA monitor showed it.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/dac.h"
#include "common/page.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/test_backend.h"
#include "platform/window_overlay.h"

namespace vexil {

namespace {

constexpr int WINDOW_W = 960;  // 320x200 pixels filled a 4:3 screen, so each is 1.2 times taller than wide
constexpr int WINDOW_H = 720;

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
uint32_t g_pixels[PAGE_BYTES];
uint8_t g_shown_page[PAGE_BYTES];  // what the window shows, for F12
uint8_t g_shown_dac[PALETTE_BYTES];
std::vector<uint32_t> g_icon;  // size x size, 0xAARRGGBB
int g_icon_size = 0;
std::string g_title = "vexil";

void apply_icon() {
  if (g_window == nullptr || g_icon_size == 0) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(g_icon.data(), g_icon_size, g_icon_size, 32,
                                                            g_icon_size * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;  // the window manager's own icon, then
  SDL_SetWindowIcon(g_window, surface);
  SDL_FreeSurface(surface);
}

void redraw() {
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  platform::window_copy_page(g_renderer, g_texture);
  platform::overlay_draw(g_renderer);
  SDL_RenderPresent(g_renderer);
}

void toggle_fullscreen() {
  uint32_t flags = SDL_GetWindowFlags(g_window);
  SDL_SetWindowFullscreen(g_window, (flags & SDL_WINDOW_FULLSCREEN) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  screen_message((flags & SDL_WINDOW_FULLSCREEN) ? "window" : "fullscreen");
  redraw();
}

// Without a display SDL goes on to its offscreen or dummy driver, and the
// window would play where nobody sees it. Asked for by SDL_VIDEODRIVER (a
// test, a script) it is what they chose.
bool no_display_to_show_on() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && asked[0] != '\0') return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool unset = (x == nullptr || x[0] == '\0') && (wayland == nullptr || wayland[0] == '\0');
  std::fprintf(stderr,
               "vexil: no display to open the window on (%s, and SDL would fall back to its invisible \"%s\" "
               "driver): run with -headless to play without a window, or -record OUT to make a video\n",
               unset ? "DISPLAY and WAYLAND_DISPLAY are not set" : "none of DISPLAY or WAYLAND_DISPLAY could be opened",
               driver);
  return true;
}

void destroy_window() {
  platform::window_scale_forget();
  platform::overlay_destroy();
  if (g_texture != nullptr) SDL_DestroyTexture(g_texture);
  if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
  if (g_window != nullptr) SDL_DestroyWindow(g_window);
  g_texture = nullptr;
  g_renderer = nullptr;
  g_window = nullptr;
}

}  // namespace

bool screen_open(bool fullscreen) {
  if (!platform::backend->window) return true;  // no window: vga_memory is the screen
  if (g_window != nullptr) return true;
  // The show catches SIGINT and SIGTERM itself (they take the Esc path).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the 70 Hz tick paces the show, not a 60 Hz display
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "vexil: cannot open a window: %s\n", SDL_GetError());
    return false;
  }
  if (no_display_to_show_on()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  uint32_t flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  g_window = SDL_CreateWindow(g_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_W,
                              WINDOW_H, flags);
  if (g_window != nullptr) g_renderer = SDL_CreateRenderer(g_window, -1, 0);
  if (g_window != nullptr && g_renderer == nullptr)
    g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
  if (g_renderer != nullptr) {
    // Letterboxed 4:3 at any window size; the page is stretched over 320x240.
    SDL_RenderSetLogicalSize(g_renderer, 320, 240);
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  SCREEN_W, SCREEN_H);
    if (g_texture != nullptr) platform::overlay_create(g_renderer);
  }
  if (g_texture == nullptr) {
    std::fprintf(stderr, "vexil: cannot open a window: %s\n", SDL_GetError());
    destroy_window();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::strcmp(driver, "x11") == 0)
    platform::install_x_error_handler();
  // After the renderer, which may have made the window again for its own use.
  apply_icon();
  std::memset(g_pixels, 0, sizeof g_pixels);
  std::memset(g_shown_page, 0, sizeof g_shown_page);
  std::memset(g_shown_dac, 0, sizeof g_shown_dac);
  for (int i = 0; i < PAGE_BYTES; ++i) g_pixels[i] = 0xFF000000u;
  SDL_UpdateTexture(g_texture, nullptr, g_pixels, SCREEN_W * 4);
  redraw();
  return true;
}

void screen_close() {
  if (g_window == nullptr) return;
  if (platform::display_lost()) {
    // Nothing may be sent to a connection that is gone.
    g_window = nullptr;
    return;
  }
  destroy_window();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void screen_set_icon(const uint32_t* argb, int size) {
  if (argb == nullptr || size <= 0) {
    g_icon.clear();
    g_icon_size = 0;
    return;
  }
  g_icon.assign(argb, argb + static_cast<size_t>(size) * size);
  g_icon_size = size;
  apply_icon();
}

void screen_set_title(const char* title) {
  g_title = title != nullptr ? title : "";
  if (g_window != nullptr && !platform::display_lost()) SDL_SetWindowTitle(g_window, g_title.c_str());
}

bool test_window_is_fullscreen() {
  return g_window != nullptr && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

namespace platform {

const BackendRow WINDOW_BACKEND = {true, false, true, false, nullptr, nullptr, nullptr, end_process};

bool screen_is_open() { return g_window != nullptr; }

void screen_present(const uint8_t* page, const uint8_t* dac) {
  if (g_window == nullptr || display_lost()) return;
  std::memcpy(g_shown_page, page, PAGE_BYTES);
  std::memcpy(g_shown_dac, dac, PALETTE_BYTES);
  uint32_t colours[256];
  for (int c = 0; c < 256; ++c) {
    uint32_t r = dac_to_8bit(dac[c * 3]), g = dac_to_8bit(dac[c * 3 + 1]), b = dac_to_8bit(dac[c * 3 + 2]);
    colours[c] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
  for (int i = 0; i < PAGE_BYTES; ++i) g_pixels[i] = colours[page[i]];
  SDL_UpdateTexture(g_texture, nullptr, g_pixels, SCREEN_W * 4);
  redraw();
}

// The jump keys; the show decides where each one lands.
void seek_key(SDL_Scancode key) {
  if (key == SDL_SCANCODE_RIGHT || key == SDL_SCANCODE_PAGEDOWN) request_seek(SEEK_NEXT);
  if (key == SDL_SCANCODE_LEFT || key == SDL_SCANCODE_PAGEUP) request_seek(SEEK_BACK);
  if (key == SDL_SCANCODE_HOME) request_seek(SEEK_HOME);
}

void screen_pump_events() {
  if (g_window == nullptr || display_lost()) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        request_stop();
        break;
      case SDL_AUDIODEVICEREMOVED:
        if (event.adevice.iscapture == 0) sound_device_removed(event.adevice.which);
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE && event.key.repeat == 0) request_esc();
        if ((event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
             event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
            (event.key.keysym.mod & KMOD_ALT) && event.key.repeat == 0)
          toggle_fullscreen();
        if (event.key.keysym.scancode == SDL_SCANCODE_F12 && event.key.repeat == 0)
          take_screenshot(g_shown_page, g_shown_dac);
        if (viewer_key(event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0)) redraw();
        if (event.key.repeat == 0) seek_key(event.key.keysym.scancode);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) request_stop();  // the close button
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          redraw();
        break;
      default:
        break;
    }
  }
  if (overlay_wants_redraw()) redraw();
}

void screen_shutdown() {
  screen_close();
  if (display_lost()) {
    // The audio device alone; the video side would talk to the dead display.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  if (SDL_WasInit(0) != 0) SDL_Quit();
}

}  // namespace platform

}  // namespace vexil
