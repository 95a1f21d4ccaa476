// The messages' layer of the window, for the window backend.
#pragma once

struct SDL_Renderer;

namespace vexil::platform {

// The layer's texture, made with the window's renderer; false when it
// cannot be (the window then shows no messages).
bool overlay_create(SDL_Renderer* renderer);
void overlay_destroy();
// Lays what the messages show now over the picture already copied.
void overlay_draw(SDL_Renderer* renderer);
// Whether the window should draw again for the messages alone: paused, with
// one holding or fading (or just gone).
bool overlay_wants_redraw();

}  // namespace vexil::platform
