// Scene 3: an environment-mapped spike over a cycling animation, a scrolling strip and the credits.
#include <cstring>

#include "assets/gif.h"
#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/timing.h"
#include "display/primitives.h"
#include "display/screen.h"
#include "effects/envmap.h"
#include "effects/captions.h"
#include "effects/flicker.h"
#include "effects/tables.h"
#include "runtime/clock.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"

namespace vexil {

namespace {

constexpr int32_t CLIP_FRAMES = 6;
constexpr int32_t REPEATS = 3;
constexpr int32_t STRIP_COLUMN = 280;  // 280 + 32 stays left of column 312: never clipped across
constexpr int32_t STRIP_W = 32;
constexpr int32_t STRIP_H = 244;
constexpr int32_t STRIP_STEP = 2;
constexpr int32_t CREDITS_W = 300;
constexpr int32_t CREDITS_H = 80;
constexpr float SPIKE_CENTRE_X = 75.0f;

int32_t animation_frame;
int32_t repeat_counter;
int32_t strip_row_first;
int32_t strip_row_second;
SpinAngles spike_angles;

// The credits of one song position: its palette in scratch_buf_a and its caption.
struct Credit {
  uint16_t position;
  int32_t palette_offset;
  uint8_t** caption_buf;
  int32_t caption_offset;
};

const Credit CREDITS[] = {
    {3, 0, &credits_buf_a, 0},
    {4, PALETTE_BYTES, &credits_buf_a, CREDITS_W * CREDITS_H},
    {5, 2 * PALETTE_BYTES, &credits_buf_b, 0},
};

void scroll_strip_row(int32_t* row) {
  *row -= STRIP_STEP;
  if (*row <= -STRIP_H) *row = STRIP_H;
}

}  // namespace

void scene_spike() {
  load_gif("images\\zorpal.gif", 0, nullptr, scratch_buf_a, nullptr, nullptr, 0);
  load_gif("images\\rorpal.gif", 0, nullptr, scratch_buf_a + PALETTE_BYTES, nullptr, nullptr, 0);
  load_gif("images\\infpal.gif", 0, nullptr, scratch_buf_a + 2 * PALETTE_BYTES, nullptr, nullptr,
           0);
  std::memcpy(palette_target, scratch_buf_a, PALETTE_BYTES);
  animation_frame = 0;
  repeat_counter = 0;
  strip_row_first = 0;
  strip_row_second = STRIP_H;
  spike_angles = SpinAngles{};
  // Nothing is cleared: the first frame shows under the white palette_aux
  // the star scene left.

  for (;;) {
    std::memcpy(frame_buf, clip_frames[animation_frame], PAGE_BYTES);
    if (++repeat_counter == REPEATS) {
      repeat_counter = 0;
      if (++animation_frame == CLIP_FRAMES) animation_frame = 0;
    }
    clear_zbuffer();
    blit_keyed(frame_buf, strip_row_first, STRIP_COLUMN, tex_symbols, STRIP_W, STRIP_H, 0,
               SCREEN_W, 0, SCREEN_H, 0);
    blit_keyed(frame_buf, strip_row_second, STRIP_COLUMN, tex_symbols, STRIP_W, STRIP_H, 0,
               SCREEN_W, 0, SCREEN_H, 0);
    scroll_strip_row(&strip_row_first);
    scroll_strip_row(&strip_row_second);
    draw_envmap_mesh(spike_set.objects, spike_set.object_count, &spike_angles, tex_spike,
                     SPIKE_CENTRE_X);
    subject_drawn(frame_buf);
    flash_negative_half();
    advance_spin_angles(&spike_angles);

    // One test per credit, each on a fresh read of the song position; the
    // palette switched here is first seen through the flicker step below.
    for (const Credit& credit : CREDITS) {
      if (music_position.load() != credit.position) continue;
      std::memcpy(palette_target, scratch_buf_a + credit.palette_offset, PALETTE_BYTES);
      draw_caption(*credit.caption_buf + credit.caption_offset, CREDITS_W, CREDITS_H, 15, 65);
    }
    // Tested before presenting: the frame composed now is dropped.
    if (music_position.load() > 4 && music_row.load() > 31) {
      white_palette(palette_aux);
      return;
    }

    end_frame(frame_buf, palette_aux);

    flicker_step(palette_aux, palette_target);
  }
}

}  // namespace vexil
