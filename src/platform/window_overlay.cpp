// The messages' layer of the window: a 320x240 texture blended over the picture at its scale.
#include "platform/window_overlay.h"

#include <SDL.h>

#include "platform/internal.h"
#include "platform/screen_messages.h"

namespace vexil::platform {

namespace {

SDL_Texture* g_overlay = nullptr;
uint32_t g_overlay_pixels[OVERLAY_W * OVERLAY_H];
bool g_timed = false;  // the last drawing had a message holding or fading
int64_t g_drawn_at = 0;
constexpr int64_t FADE_FRAME_MS = 15;  // redraws of a fade while no frames come

}  // namespace

bool overlay_create(SDL_Renderer* renderer) {
  g_overlay = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, OVERLAY_W,
                                OVERLAY_H);
  if (g_overlay == nullptr) return false;
  SDL_SetTextureBlendMode(g_overlay, SDL_BLENDMODE_BLEND);
  // Whole pixels whatever the picture's scaling: the letters stay crisp.
  SDL_SetTextureScaleMode(g_overlay, SDL_ScaleModeNearest);
  return true;
}

void overlay_destroy() {
  if (g_overlay != nullptr) SDL_DestroyTexture(g_overlay);
  g_overlay = nullptr;
}

void overlay_draw(SDL_Renderer* renderer) {
  const int64_t now = static_cast<int64_t>(SDL_GetTicks64());
  const bool drawn =
      g_overlay != nullptr && compose_overlay(g_overlay_pixels, now, viewer_paused(), viewer_key_list_shown());
  g_timed = overlay_is_timed(now);
  g_drawn_at = now;
  if (!drawn) return;
  SDL_UpdateTexture(g_overlay, nullptr, g_overlay_pixels, OVERLAY_W * 4);
  // The whole logical 4:3 area, as the picture.
  SDL_RenderCopy(renderer, g_overlay, nullptr, nullptr);
}

bool overlay_wants_redraw() {
  // While the show presents no frames (paused), a message still fades, and
  // is cleared once after it has gone.
  const int64_t now = static_cast<int64_t>(SDL_GetTicks64());
  return viewer_paused() && now - g_drawn_at >= FADE_FRAME_MS && (g_timed || overlay_is_timed(now));
}

}  // namespace vexil::platform
