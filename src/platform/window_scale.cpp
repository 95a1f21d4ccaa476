// The window's picture enlarged sharply: by whole pixels into a texture of its own, then smoothly to the window.
#include <SDL.h>

#include "common/page.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace vexil {

namespace {

int g_scale = SCALE_SHARP;
SDL_Texture* g_big = nullptr;  // the page times whole factors, scaled linearly
SDL_Renderer* g_big_renderer = nullptr;
int g_big_w = 0, g_big_h = 0;

// The page is stretched over 320x240 logical pixels; the factors are the
// least whole ones that reach the window's pixels each way.
bool make_big(SDL_Renderer* renderer) {
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer, &sx, &sy);
  int want_w = static_cast<int>(320 * sx + 0.5f), want_h = static_cast<int>(240 * sy + 0.5f);
  int w = SCREEN_W * ((want_w + SCREEN_W - 1) / SCREEN_W), h = SCREEN_H * ((want_h + SCREEN_H - 1) / SCREEN_H);
  if (w < SCREEN_W) w = SCREEN_W;
  if (h < SCREEN_H) h = SCREEN_H;
  if (g_big != nullptr && g_big_renderer == renderer && g_big_w == w && g_big_h == h) return true;
  platform::window_scale_forget();
  g_big = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (g_big == nullptr) return false;
  SDL_SetTextureScaleMode(g_big, SDL_ScaleModeLinear);
  g_big_renderer = renderer;
  g_big_w = w;
  g_big_h = h;
  return true;
}

}  // namespace

void screen_set_scale(int scale) { g_scale = scale == SCALE_NEAREST ? SCALE_NEAREST : SCALE_SHARP; }

namespace platform {

void window_copy_page(SDL_Renderer* renderer, SDL_Texture* page) {
  // A renderer without target textures shows the page nearest-neighbour.
  if (g_scale == SCALE_SHARP && SDL_RenderTargetSupported(renderer) && make_big(renderer) &&
      SDL_SetRenderTarget(renderer, g_big) == 0) {
    SDL_SetTextureScaleMode(page, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer, page, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, g_big, nullptr, nullptr);
    return;
  }
  SDL_RenderCopy(renderer, page, nullptr, nullptr);
}

void window_scale_forget() {
  if (g_big != nullptr) SDL_DestroyTexture(g_big);
  g_big = nullptr;
  g_big_renderer = nullptr;
  g_big_w = g_big_h = 0;
}

}  // namespace platform

}  // namespace vexil
