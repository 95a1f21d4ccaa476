// Scene 4: one picture emerges from white, holds, and fades to black; then the next light table.
#include "assets/gif.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/timing.h"
#include "display/screen.h"
#include "runtime/clock.h"
#include "scenes/scenes.h"

namespace vexil {

namespace {

constexpr uint16_t LAST_HOLD_POSITION = 5;
constexpr int32_t FADE_STEP = 2;

int32_t fade_level;

}  // namespace

void scene_picture_fade() {
  load_gif("images\\gorb2.gif", 0, picture_buf, palette_target, nullptr, nullptr, PAGE_BYTES);
  // The picture goes to the screen once; from here on only the palette changes.
  show_page(picture_buf);
  white_palette(palette_work);
  fade_level = 32;

  for (;;) {
    palette_step_down(palette_work, palette_target);
    upload_palette(palette_work);
    wait_tick();
    if (esc_pressed.load()) abort_demo();
    if (fade_level <= 0) break;
    if (music_position.load() <= LAST_HOLD_POSITION) continue;
    // The first fade-out step puts the whole target up at once, whatever
    // stage the emergence had reached; the step-down then has nothing to do.
    palette_scale(palette_work, palette_target, fade_level);
    fade_level -= FADE_STEP;
  }
  // Level 0 is never uploaded by the loop: the black comes from here.
  blank_palette();
  load_table("chunks\\prince.tbl");
}

}  // namespace vexil
