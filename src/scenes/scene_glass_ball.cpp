// Scene 7: a flickering glass ball before a rotozoomed picture, then two transition pictures.
#include <cstring>

#include "assets/gif.h"
#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/timing.h"
#include "display/screen.h"
#include "effects/captions.h"
#include "effects/face_fill.h"
#include "effects/shading.h"
#include "effects/flicker.h"
#include "effects/tables.h"
#include "runtime/clock.h"
#include "render/pipeline.h"
#include "effects/keyed_fill.h"
#include "scenes/scenes.h"
#include "effects/rotozoom.h"

namespace vexil {

namespace {

int32_t backdrop_angle;
float map_1, map_2, map_3;
float obj_1, obj_2, obj_3;

void reset_state() {
  backdrop_angle = 0;
  map_1 = map_2 = map_3 = 0.0f;
  obj_1 = obj_2 = obj_3 = 0.0f;
}

// Object 0 is the environment-mapped core; every further object is a shell
// that tints what lies behind it. On dark flicker values the shells vanish
// and the core turns into its outline.
void draw_ball(int32_t flicker) {
  if (ball_set.objects == nullptr) return;
  float centre_x = static_cast<float>(160 - wobble_x);
  float centre_y = static_cast<float>(100 - wobble_y);
  for (int32_t j = 0; j < ball_set.object_count; ++j) {
    Mesh* mesh = &ball_set.objects[j];
    map_env_normals(mesh, map_1, map_2, map_3);
    for (int32_t i = 0; i < mesh->vertex_count; ++i) {
      Vertex* v = &mesh->vertices[i];
      Vec3 p = rotate_zyx(Vec3{v->x, v->y, v->z}, obj_1, obj_2, obj_3);
      project_simple(p, 128.0f, centre_x, centre_y, v);
    }
    const Corner* corners = mesh_corners(mesh, true);
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      const Face& face = mesh->faces[f];
      if (!face_visible(mesh, face, 1)) continue;
      const auto [a, b, c] = face_corners(corners, face);
      if (flicker < 28) {
        if (j == 0) {
          fill_face_textured(a, b, c, 256, tex_balltxt, frame_buf);
        } else {
          fill_face_blend(a, b, c, tex_balltxt, frame_buf);
        }
      }
      if (flicker >= 26 && j == 0) outline_face(a, b, c);
    }
  }
}

// A transition picture rising from white: only entries 0 to 159 step toward
// its palette, one unit a tick; entries 160 to 255 stay white.
void show_transition(const char* name, bool by_row) {
  white_palette(palette_aux);
  load_gif(name, 0, picture_buf, palette_target, nullptr, nullptr, PAGE_BYTES);
  show_page(picture_buf);
  for (;;) {
    palette_step_down_first(palette_aux, palette_target, 480);
    wait_tick();
    if (esc_pressed.load()) abort_demo();
    upload_palette(palette_aux);
    if (by_row ? music_row.load() > 48 : music_position.load() > 13) break;
  }
}

}  // namespace

void scene_glass_ball() {
  static const PictureLoad loads[] = {
      {"images\\ballback.gif", &picture_buf, 0, &palette_target},
      {"images\\ball00.gif", &scratch_buf_b, 0, nullptr},
      {"images\\nballpal.gif", nullptr, 0, &palette_neg},
  };
  load_pictures(loads, 3);
  load_table("chunks\\3dball.tbl");
  reset_state();

  // No palette before the first frame: it shows under what scene 6 left.
  for (;;) {
    std::memcpy(frame_buf, tunnel_texture_buf, PAGE_BYTES);
    rotozoom_keyed(picture_buf, frame_buf, 2, backdrop_angle, 30, 100, 160);
    clear_zbuffer();
    wobble_phase_x = (wobble_phase_x + 4) & 255;
    wobble_phase_y = (wobble_phase_y + 6) & 255;
    wobble_x = wobble_table_x[wobble_phase_x];
    wobble_y = wobble_table_y[wobble_phase_y];

    int32_t flicker = flicker_table[flicker_index];
    draw_ball(flicker);
    subject_drawn(frame_buf);
    if (flicker >= 30) std::memcpy(palette_aux, palette_neg, 384);
    draw_caption(scratch_buf_b, 160, 70, 165, 135);

    // The frame just composed is never shown.
    if (music_position.load() == 13 && music_row.load() >= 32) break;

    obj_3 = advance_angle(obj_3, 0.06f);
    obj_2 = advance_angle(obj_2, 0.05f);
    obj_1 = advance_angle(obj_1, 0.07f);
    map_3 = advance_angle(map_3, 0.03f);
    map_1 = advance_angle(map_1, 0.08f);
    map_2 = advance_angle(map_2, 0.04f);

    show_page(frame_buf);
    wait_tick();
    if (esc_pressed.load()) abort_demo();
    // This palette was scaled by the previous frame's flicker value.
    upload_palette(palette_aux);
    backdrop_angle += 2;
    if (backdrop_angle >= 360) backdrop_angle -= 360;
    flicker_step(palette_aux, palette_target);
  }

  show_transition("images\\trans00.gif", true);
  show_transition("images\\trans01.gif", false);
  white_palette(palette_aux);
}

}  // namespace vexil
