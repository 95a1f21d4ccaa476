// The window's own keys: pause, volume and mute, the key list; each says what it did on screen.
#include <SDL.h>

#include <cstdio>

#include "platform/internal.h"
#include "platform/platform.h"

namespace vexil::platform {

namespace {

constexpr int VOLUME_STEP = 10;  // percent

bool g_paused = false;
bool g_key_list = false;
int g_volume = 100;  // percent
bool g_muted = false;

void say_volume() {
  char text[32];
  if (g_muted)
    std::snprintf(text, sizeof text, "muted");
  else
    std::snprintf(text, sizeof text, "volume %d %%", g_volume);
  screen_message(text);
  sound_set_output_volume(g_muted ? 0 : g_volume);
}

void toggle_pause() {
  g_paused = !g_paused;
  // The clock first, so that no tick comes between the two; on resume the
  // sound first, so that its position goes on before the next tick reads it.
  if (g_paused) {
    timer_set_paused(true);
    sound_set_paused(true);
  } else {
    sound_set_paused(false);
    timer_set_paused(false);
  }
  // "paused" stands while paused; the resume clears the last message.
  screen_message(nullptr);
}

}  // namespace

bool viewer_key(int32_t sym, uint16_t mod, bool repeat) {
  // Keys with Ctrl, Alt or the system key held belong to others (Alt+Enter).
  if ((mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return false;
  switch (sym) {
    case SDLK_SPACE:
    case SDLK_p:
      if (repeat) return false;
      toggle_pause();
      return true;
    case SDLK_PLUS:
    case SDLK_EQUALS:  // the key of "+" on a US layout
    case SDLK_KP_PLUS:
    case SDLK_MINUS:
    case SDLK_KP_MINUS: {
      const bool up = sym == SDLK_PLUS || sym == SDLK_EQUALS || sym == SDLK_KP_PLUS;
      g_volume += up ? VOLUME_STEP : -VOLUME_STEP;
      if (g_volume > 100) g_volume = 100;
      if (g_volume < 0) g_volume = 0;
      g_muted = false;
      say_volume();
      return true;
    }
    case SDLK_m:
      if (repeat) return false;
      g_muted = !g_muted;
      say_volume();
      return true;
    case SDLK_F1:
      if (repeat) return false;
      g_key_list = !g_key_list;
      return true;
    default:
      return false;
  }
}

bool viewer_paused() { return g_paused; }
bool viewer_key_list_shown() { return g_key_list; }

}  // namespace vexil::platform
