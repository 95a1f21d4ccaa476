// Scene 2: an environment-mapped star over a back-and-forth animation, with a shaking caption.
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

// Composes every frame in frame_buf from back to front: an animation picture, a full-screen keyed
// overlay, the spinning mesh, then the caption. The images are loaded before the loop because it
// reads their buffers without loading anything itself. The step, counter and angles live at file
// scope and are reset on entry, so nothing carries over from an earlier run.
constexpr int32_t LAST_PLAY_FRAME = 12;
constexpr int32_t ANIMATION_STEPS = 24;  // play00..play12..play01, then play00 again
constexpr int32_t REPEATS = 3;           // each animation frame is shown three times
constexpr int32_t CAPTION_W = 140;
constexpr int32_t CAPTION_H = 60;
constexpr float STAR_CENTRE_X = 274.0f;

int32_t animation_step;
int32_t repeat_counter;
SpinAngles star_angles;

}  // namespace

void scene_star() {
  load_gif("images\\imgpal.gif", 0, nullptr, palette_target, nullptr, nullptr, 0);
  load_gif("images\\dravopt.gif", 0, picture_buf, nullptr, nullptr, nullptr, PAGE_BYTES);
  load_gif("images\\tip.gif", 0, scratch_buf_b, nullptr, nullptr, nullptr, PAGE_BYTES);
  animation_step = 0;
  repeat_counter = 0;
  star_angles = SpinAngles{};
  // Nothing is cleared: the first frame shows under the white palette_aux
  // the opening scene left.

  for (;;) {
    // Steps past 12 mirror back: step 13 shows frame 11 and step 23 shows frame 1, which keeps the
    // index within 0..12.
    int32_t shown = animation_step <= LAST_PLAY_FRAME ? animation_step
                                                      : ANIMATION_STEPS - animation_step;
    std::memcpy(frame_buf, play_frames[shown], PAGE_BYTES);
    if (++repeat_counter == REPEATS) {
      repeat_counter = 0;
      if (++animation_step == ANIMATION_STEPS) animation_step = 0;
    }
    blit_keyed(frame_buf, 0, 0, picture_buf, SCREEN_W, SCREEN_H, 0, SCREEN_W, 0, SCREEN_H, 0);
    clear_zbuffer();
    draw_envmap_mesh(star_set.objects, star_set.object_count, &star_angles, tex_phongmap,
                     STAR_CENTRE_X);
    subject_drawn(frame_buf);
    flash_negative_half();
    advance_spin_angles(&star_angles);

    draw_caption(scratch_buf_b, CAPTION_W, CAPTION_H, 5, 75);

    end_frame(frame_buf, palette_aux);

    // Tested after end_frame, so the last composed frame is still presented; the white left in
    // palette_aux is what the spike scene's first frame appears under.
    if (music_position.load() >= 3) {
      white_palette(palette_aux);
      return;
    }
    flicker_step(palette_aux, palette_target);
  }
}

}  // namespace vexil
