// Scene 14: the closing pictures, the zoom-out from white, and the end of the program.
#include <cstring>

#include "assets/gif.h"
#include "common/buffers.h"
#include "common/timing.h"
#include "display/screen.h"
#include "effects/zoom.h"
#include "runtime/clock.h"
#include "scenes/scenes.h"

namespace vexil {

namespace {

constexpr int32_t LAST_ZOOM_INDEX = 359;
constexpr int BLUE_OF_COLOUR_0 = 2;

int32_t fade_level;
int32_t zoom_index;

void load_picture(const char* name) {
  load_gif(name, 0, picture_buf, palette_target, nullptr, nullptr, PAGE_BYTES);
}

void esc_test() {
  if (esc_pressed.load()) abort_demo();
}

// The title: emerges from white while colour 0 still has blue, holds, and
// from position 35 fades out through 32, 31, ..., 1.
void show_title() {
  load_picture("images\\gorb2.gif");
  show_page(picture_buf);
  white_palette(palette_work);
  fade_level = 32;
  for (;;) {
    if (palette_work[BLUE_OF_COLOUR_0] != 0) palette_step_down(palette_work, palette_target);
    upload_palette(palette_work);
    wait_tick();
    esc_test();
    if (fade_level <= 0) break;
    if (music_position.load() <= 34) continue;
    palette_scale(palette_work, palette_target, fade_level);
    fade_level -= 1;
  }
  blank_palette();
}

// An end picture faded in while the position is below `fade_in_below`, out
// once it is above `fade_out_above`, left once above `leave_above` at level
// 0. The fade-in stops at 31/32; the fade-out starts at 32/32.
void show_end_picture(const char* name, bool reset_work, uint16_t leave_above,
                      uint16_t fade_in_below, uint16_t fade_out_above) {
  load_picture(name);
  fade_level = 0;
  if (reset_work) std::memset(palette_work, 0, PALETTE_BYTES);
  for (;;) {
    show_page(picture_buf);
    wait_tick();
    upload_palette(palette_work);
    esc_test();
    if (music_position.load() > leave_above && fade_level <= 0) break;
    if (fade_level < 32 && music_position.load() < fade_in_below) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level += 1;
    }
    if (fade_level > 0 && music_position.load() > fade_out_above) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level -= 1;
    }
  }
  blank_palette();
}

// The last end picture fades in and stays until row 32 of position 39.
void show_last_end_picture() {
  load_picture("images\\end3.gif");
  fade_level = 0;
  for (;;) {
    show_page(picture_buf);
    wait_tick();
    upload_palette(palette_work);
    esc_test();
    if (music_position.load() == 39 && music_row.load() >= 32) break;
    if (fade_level < 32) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level += 1;
    }
  }
}

// The farewell zooms out from 32 times its size while it emerges from white,
// then fades to black. The emergence ends when the blue of colour 0 has come
// down to its target: that is 0 for the show's picture, and any other
// palette still ends, with the zoom index held inside zoom_table.
void show_farewell() {
  white_palette(palette_work);
  zoom_index = 1;
  load_picture("images\\cya.gif");
  fade_level = 32;
  for (;;) {
    std::memset(frame_buf, 0, PAGE_BYTES);
    zoom_picture(picture_buf, frame_buf, zoom_index, 160, 100, 100, 160);
    show_page(frame_buf);
    wait_tick();
    upload_palette(palette_work);
    if (fade_level <= 0) break;
    if (zoom_index < LAST_ZOOM_INDEX) zoom_index += 1;
    if (palette_work[BLUE_OF_COLOUR_0] > palette_target[BLUE_OF_COLOUR_0]) {
      palette_step_down(palette_work, palette_target);
      if (palette_work[BLUE_OF_COLOUR_0] > palette_target[BLUE_OF_COLOUR_0]) continue;
    }
    palette_scale(palette_work, palette_target, fade_level);
    fade_level -= 1;
  }
  blank_palette();
}

}  // namespace

void scene_closing() {
  show_title();
  show_end_picture("images\\end1.gif", true, 36, 36, 36);
  show_end_picture("images\\end2.gif", false, 37, 38, 37);
  show_last_end_picture();
  show_farewell();
  close_show();
}

}  // namespace vexil
