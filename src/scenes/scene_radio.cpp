// Scene 8: a camera flight around a lit, textured radio before scrolling symbol columns.
#include <cstring>

#include "assets/camera.h"
#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/timing.h"
#include "display/primitives.h"
#include "display/screen.h"
#include "assets/gif.h"
#include "effects/captions.h"
#include "effects/face_fill.h"
#include "effects/shading.h"
#include "effects/flicker.h"
#include "effects/tables.h"
#include "runtime/clock.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"

namespace vexil {

namespace {

constexpr int32_t SYMBOL_W = 32;
// Taller than the 200-row screen, so a column needs just two copies to keep it filled while they
// move down.
constexpr int32_t SYMBOL_H = 346;

int32_t script_index;
// Two copies per column, 346 rows apart; the pattern repeats every 692 rows.
int32_t column_a, column_b, column_c, column_d;
float light_angle;
// obj_* turn object 2 itself and map_* turn its environment mapping, so the two can move at
// different rates.
float obj_1, obj_2, obj_3;
float map_1, map_2, map_3;

void reset_state() {
  script_index = 1;
  column_a = 0;
  // The second copy starts directly above the first: rows -346..-1 against 0..345.
  column_b = -SYMBOL_H;
  column_c = 0;
  column_d = -SYMBOL_H;
  light_angle = 0.0f;
  obj_1 = obj_2 = obj_3 = 0.0f;
  map_1 = map_2 = map_3 = 0.0f;
}

// A copy at row 200 has left the bottom edge and goes back by the full pattern: with step 2, 198
// becomes 200, then 200 - 692 = -492.
int32_t scroll_column(int32_t row, int32_t step) {
  row += step;
  if (row >= 200) row = -492;
  return row;
}

void draw_symbol_columns() {
  blit_keyed(frame_buf, column_a, 262, tex_radiosym, SYMBOL_W, SYMBOL_H, 0, SCREEN_W, 0, SCREEN_H,
             0);
  blit_keyed(frame_buf, column_b, 262, tex_radiosym, SYMBOL_W, SYMBOL_H, 0, SCREEN_W, 0, SCREEN_H,
             0);
  // The columns overlap by four pixels (262..293 and 290..321), so the right one, drawn later,
  // lies over the left.
  blit_keyed(frame_buf, column_c, 290, tex_radiosym, SYMBOL_W, SYMBOL_H, 0, SCREEN_W, 0, SCREEN_H,
             0);
  blit_keyed(frame_buf, column_d, 290, tex_radiosym, SYMBOL_W, SYMBOL_H, 0, SCREEN_W, 0, SCREEN_H,
             0);
  // The right column moves twice as fast.
  column_a = scroll_column(column_a, 2);
  column_b = scroll_column(column_b, 2);
  column_c = scroll_column(column_c, 4);
  column_d = scroll_column(column_d, 4);
}

// Objects 0 and 1 are lit and textured, object 2 spins on its own and is
// environment-mapped; further objects only ever show as outlines.
void draw_radio(const CameraBasis* basis, int32_t flicker) {
  if (radio_set.objects == nullptr || radio_set.light == nullptr) return;
  for (int32_t l = 0; l < radio_set.object_count; ++l) {
    Mesh* mesh = &radio_set.objects[l];
    if (l == 2) map_env_normals(mesh, map_1, map_2, map_3);
    for (int32_t i = 0; i < mesh->vertex_count; ++i) {
      Vertex* v = &mesh->vertices[i];
      Vec3 p{v->x, v->y, v->z};
      // The turn works on the local copy p and takes the whole angle reached so far, not one
      // frame's step.
      if (l == 2) p = rotate_zyx(p, obj_1, obj_2, obj_3);
      project_lookat(basis, p, 160.0f, 100.0f, v);
    }
    // The load-time normal, not turned with object 2.
    shade_vertices(mesh, radio_set.light, 63.0f);
    // Taken once for all the faces, after the loop above has projected every vertex and the
    // shading has run.
    const Corner* corners = mesh_corners(mesh, l == 2);
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      const Face& face = mesh->faces[f];
      if (!face_visible(mesh, face, -1)) continue;
      const auto [a, b, c] = face_corners(corners, face);
      // One flicker value decides for the whole radio: below 28 the faces are filled, from 28 on
      // just their outlines are drawn.
      if (flicker < 28) {
        if (l == 0) fill_face_lit(a, b, c, 128, tex_radiog, frame_buf);
        if (l == 1) fill_face_lit(a, b, c, 128, tex_radiow, frame_buf);
        if (l == 2) fill_face_textured(a, b, c, 256, tex_radioenv, frame_buf);
      } else {
        outline_face(a, b, c);
      }
    }
  }
}

}  // namespace

void scene_radio() {
  // Each scratch buffer holds two captions back to back, so the second offset is the first one's
  // size: 212 * 60 = 12720 and 280 * 40 = 11200. The draw_caption calls below must use the same
  // offsets and sizes.
  static const PictureLoad loads[] = {
      {"images\\radiobk.gif", &picture_buf, 0, &palette_target},
      {"images\\radio00.gif", &scratch_buf_b, 0, nullptr},
      {"images\\radio01.gif", &scratch_buf_b, 12720, nullptr},
      {"images\\keep00.gif", &scratch_buf_a, 0, nullptr},
      {"images\\keep01.gif", &scratch_buf_a, 11200, nullptr},
      {"images\\rnpal.gif", nullptr, 0, &palette_neg},
  };
  load_pictures(loads, 6);
  load_table("chunks\\radio.tbl");
  reset_state();
  std::memset(vga_memory, 0, PAGE_BYTES);

  for (;;) {
    // Each frame is rebuilt from the back: picture, symbol columns, radio, caption.
    clear_zbuffer();
    std::memcpy(frame_buf, picture_buf, PAGE_BYTES);
    draw_symbol_columns();

    if (radio_set.light != nullptr) turn_light(radio_set.light, light_angle);
    light_angle = advance_angle(light_angle, 0.06f);

    // Read once, so that the outlines and the palette swap of a frame follow the same value.
    int32_t flicker = flicker_table[flicker_index];
    const CameraFrame* frame = script_frame(radio_script, script_index);
    // Without a camera frame the radio is left out, but the background, the angles and the script
    // index still go on.
    if (frame != nullptr) {
      CameraBasis basis = camera_from_frame(frame);
      draw_radio(&basis, flicker);
    }
    subject_drawn(frame_buf);

    map_3 = advance_angle(map_3, 0.04f);
    map_1 = advance_angle(map_1, 0.08f);
    map_2 = advance_angle(map_2, 0.07f);
    obj_3 = advance_angle(obj_3, 0.05f);
    obj_2 = advance_angle(obj_2, 0.04f);
    obj_1 = advance_angle(obj_1, 0.08f);

    // Starts one level above the outlines: at 28 they appear in the current palette, from 29 in
    // the negative one. It must come before end_frame, which is given palette_aux.
    if (flicker >= 29) std::memcpy(palette_aux, palette_neg, PALETTE_BYTES);

    switch (music_position.load()) {
      case 14: draw_caption(scratch_buf_a, 280, 40, 25, 85); break;
      case 15: draw_caption(scratch_buf_a + 11200, 180, 70, 5, 125); break;
      case 16: draw_caption(scratch_buf_b, 212, 60, 5, 5); break;
      case 17: draw_caption(scratch_buf_b + 12720, 180, 60, 5, 105); break;
      default: break;
    }

    // Tested before the frame is shown: the last composed frame is dropped.
    if (music_position.load() >= 18) break;

    end_frame(frame_buf, palette_aux);
    // Runs after end_frame, so its change to palette_aux is first seen with the next frame.
    flicker_step(palette_aux, palette_target);
    script_index = next_script_index(script_index, radio_script);
  }

  white_palette(palette_aux);
}

}  // namespace vexil
