// Scene 6: a flat-shaded brain pulsing on the beat, with a breathing path of stars.
#include <cstring>

#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/numeric.h"
#include "common/timing.h"
#include "display/primitives.h"
#include "display/screen.h"
#include "assets/gif.h"
#include "effects/captions.h"
#include "effects/shading.h"
#include "effects/flicker.h"
#include "effects/tables.h"
#include "runtime/clock.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"

namespace vexil {

namespace {

constexpr int32_t STAR_SIZE = 24;

float brain_scale;
int32_t beat_flag;
float light_angle;
float brain_angle;
float star_angle;
float star_scale;
float star_step;
int32_t fade_level;

void reset_state() {
  brain_scale = 3.5f;
  beat_flag = 0;
  light_angle = 0.0f;
  brain_angle = 0.0f;
  star_angle = 0.0f;
  star_scale = 3.0f;
  star_step = -0.02f;
  fade_level = 0;
}

bool is_beat_row(int32_t row) { return row >= 0 && row <= 56 && row % 8 == 0; }

void draw_brain() {
  if (brain_set.objects == nullptr || brain_set.light == nullptr) return;
  for (int32_t j = 0; j < brain_set.object_count; ++j) {
    Mesh* mesh = &brain_set.objects[j];
    for (int32_t i = 0; i < mesh->vertex_count; ++i) {
      Vertex* v = &mesh->vertices[i];
      // The scale is not clamped: past 0 it mirrors the brain through its centre.
      Vec3 p{v->x * brain_scale, v->y * brain_scale, v->z * brain_scale};
      // About the vertical axis only (the zero turns about z and x are exact).
      p = rotate_zyx(p, 0.0f, brain_angle, 0.0f);
      project_simple(p, 256.0f, 160.0f, 100.0f, v);
    }
    shade_vertices(mesh, brain_set.light, 63.0f);
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      Vertex* a = &mesh->vertices[mesh->faces[f].i0];
      Vertex* b = &mesh->vertices[mesh->faces[f].i1];
      Vertex* c = &mesh->vertices[mesh->faces[f].i2];
      const int32_t sa = a->shade, sb = b->shade, sc = c->shade;
      if (!faces_viewer(a, b, c, 1)) continue;
      fill_tri_flat_z(trunc_to_int(a->sx), trunc_to_int(a->sy), trunc_to_int(a->depth),
                      trunc_to_int(b->sx), trunc_to_int(b->sy), trunc_to_int(b->depth),
                      trunc_to_int(c->sx), trunc_to_int(c->sy), trunc_to_int(c->depth),
                      (sa + sb + sc) / 3, frame_buf);
    }
  }
}

// A star at every point of the path, stamped over the brain without depth.
void draw_star_path() {
  if (starpth_set.objects == nullptr || starpth_set.object_count < 1) return;
  Mesh* path = &starpth_set.objects[0];
  for (int32_t i = 0; i < path->vertex_count; ++i) {
    Vertex* v = &path->vertices[i];
    Vec3 p{v->x * star_scale, v->y * star_scale, v->z * star_scale};
    // In the screen plane only.
    p = rotate_zyx(p, star_angle, 0.0f, 0.0f);
    project_simple(p, 256.0f, 160.0f, 100.0f, v);
    int32_t left = trunc_to_int(static_cast<double>(v->sx) - 12.0);
    int32_t top = trunc_to_int(static_cast<double>(v->sy) - 12.0);
    blit_keyed(frame_buf, top, left, scratch_buf_a, STAR_SIZE, STAR_SIZE, 0, SCREEN_W, 0,
               SCREEN_H, 0);
  }
}

}  // namespace

void scene_brain() {
  static const PictureLoad loads[] = {
      {"images\\brainb.gif", &picture_buf, 0, &palette_target},
      {"images\\brain00.gif", &scratch_buf_b, 0, nullptr},
      {"images\\brain01.gif", &scratch_buf_b, 14840, nullptr},
      {"images\\bstar.gif", &scratch_buf_a, 0, nullptr},
      {"images\\negpal.gif", nullptr, 0, &palette_neg},
  };
  load_pictures(loads, 5);
  std::memset(palette_aux, 0, PALETTE_BYTES);
  reset_state();

  for (;;) {
    clear_zbuffer();
    std::memcpy(frame_buf, picture_buf, PAGE_BYTES);

    if (brain_set.light != nullptr) turn_light(brain_set.light, light_angle);
    light_angle = advance_angle(light_angle, 0.06f);

    // Every frame spent on a beat row sets the size again; the same frame
    // then lowers it by one step.
    if (is_beat_row(music_row.load())) {
      beat_flag = 1;
      brain_scale = 3.8f;
    }
    brain_scale = brain_scale + -0.1f;
    draw_brain();
    subject_drawn(frame_buf);

    draw_star_path();
    star_scale = star_scale + star_step;
    if (star_scale <= 1.5f) star_step = 0.03f;
    if (star_scale >= 3.0f) star_step = -0.03f;

    int32_t flicker = flicker_table[flicker_index];
    if (flicker >= 30) std::memcpy(palette_aux, palette_neg, 384);
    brain_angle = advance_angle(brain_angle, 0.06f);
    star_angle = advance_angle(star_angle, 0.08f);

    if (music_position.load() == 10) draw_caption(scratch_buf_b, 212, 70, 59, 70);
    if (music_position.load() == 11) draw_caption(scratch_buf_b + 14840, 212, 100, 59, 55);

    // The last composed frame is dropped; the next scene starts on white.
    if (music_position.load() >= 12) {
      white_palette(palette_aux);
      return;
    }
    // The red flash lands on colour 0 even over a negative flash.
    if (beat_flag) {
      palette_aux[0] = 63;
      palette_aux[1] = 0;
      palette_aux[2] = 0;
      beat_flag = 0;
    }

    end_frame(frame_buf, palette_aux);

    // Levels 0 to 31: the picture holds at 31/32 of its palette.
    if (fade_level < 32) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level += 1;
    }
    flicker_step(palette_aux, palette_work);
  }
}

}  // namespace vexil
