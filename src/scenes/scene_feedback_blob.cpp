// Scene 9: a pulsing blob textured with the very page being drawn, over a waving picture.
#include <cstring>

#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/timing.h"
#include "display/screen.h"
#include "assets/gif.h"
#include "effects/captions.h"
#include "effects/face_fill.h"
#include "effects/flicker.h"
#include "effects/tables.h"
#include "runtime/clock.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"
#include "scenes/scene_feedback_blob.h"

namespace vexil {

namespace {

// Entries 0 to 191 are the picture's; 192 to 255 stay white all scene long.
constexpr int32_t PICTURE_COMPONENTS = 576;

int32_t fade_level;
float blob_size;
int32_t growing;
float turn_1, turn_2, turn_3;

void reset_state() {
  fade_level = 32;
  blob_size = 1.0f;
  growing = 1;
  turn_1 = turn_2 = turn_3 = 0.0f;
}

// No face is culled, and each face samples frame_buf as it stands: the
// picture, the waves and every face drawn before it, itself included.
void draw_blob() {
  if (amorph_set.objects == nullptr) return;
  float centre_x = static_cast<float>(160 - wobble_x);
  for (int32_t j = 0; j < amorph_set.object_count; ++j) {
    Mesh* mesh = &amorph_set.objects[j];
    for (int32_t i = 0; i < mesh->vertex_count; ++i) {
      Vertex* v = &mesh->vertices[i];
      Vec3 p{blob_size * v->x, blob_size * v->y, blob_size * v->z};
      p = rotate_yzx(p, turn_1, turn_2, turn_3);
      project_simple(p, 128.0f, centre_x, 100.0f, v);
    }
    const Corner* corners = mesh_corners(mesh, false);
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      const auto [a, b, c] = face_corners(corners, mesh->faces[f]);
      fill_face_textured(a, b, c, 320, frame_buf, frame_buf);
    }
  }
}

// The picture's entry 0 has no blue, so the emergence is over once that
// component is 0. It is tested against the target itself, so that a picture
// with some blue in entry 0 still lets the scene fade out and end.
bool emerging() { return palette_work[2] > palette_target[2]; }

}  // namespace

// The steps are the float nearest 0.1; the factor rises past 3.5 and falls
// back inside one frame, so the largest size drawn is 3.4999988 and the
// pulse repeats every 51 frames.
void pulse_blob_size(float* size, int32_t* growing_flag) {
  if (*growing_flag == 1 && *size < 3.5f) *size = *size + 0.1f;
  if (*size >= 3.5f) *growing_flag = 0;
  if (*growing_flag == 0 && *size > 1.0f) *size = *size + -0.1f;
  if (*size <= 1.0f) *growing_flag = 1;
}

void scene_feedback_blob() {
  static const PictureLoad loads[] = {
      {"images\\feedbw.gif", &picture_buf, 0, &palette_target},
      {"images\\feedtxt.gif", &scratch_buf_b, 0, nullptr},
      {"images\\feednp.gif", nullptr, 0, &palette_neg},
  };
  load_pictures(loads, 3);
  white_palette(palette_work);
  reset_state();

  for (;;) {
    std::memcpy(frame_buf, picture_buf, PAGE_BYTES);
    draw_warp_grid(frame_buf, tex_feedback);
    clear_zbuffer();
    // The vertical wobble only advances its phase here.
    wobble_phase_x = (wobble_phase_x + 3) & 255;
    wobble_phase_y = (wobble_phase_y + 4) & 255;
    wobble_x = wobble_table_x[wobble_phase_x];

    pulse_blob_size(&blob_size, &growing);
    draw_blob();
    subject_drawn(frame_buf);

    turn_3 = add_angle_step(turn_3, 0.04f);
    turn_1 = add_angle_step(turn_1, 0.06f);
    turn_2 = add_angle_step(turn_2, 0.05f);
    turn_3 = wrap_stored_angle(turn_3);
    turn_1 = wrap_stored_angle(turn_1);
    turn_2 = wrap_stored_angle(turn_2);

    if (emerging()) palette_step_down_first(palette_work, palette_target, PICTURE_COMPONENTS);
    draw_caption(scratch_buf_b, 160, 50, 5, 145);
    upload_palette(palette_work);
    show_page(frame_buf);
    wait_tick();
    if (esc_pressed.load()) abort_demo();

    // The fade-out waits for the emergence, and the end for the fade-out.
    if (fade_level <= 0 && music_position.load() >= 20) break;
    if (music_position.load() <= 18 || fade_level <= 0 || emerging()) continue;
    for (int32_t k = 0; k < PICTURE_COMPONENTS; ++k) {
      palette_work[k] = static_cast<uint8_t>((palette_target[k] * fade_level) >> 5);
    }
    fade_level -= 2;
  }

  blank_palette();
}

}  // namespace vexil
