// Scene 13: two rotozoom layers through a picture's holes, text strips along the edges and a tumbling house.
#include <cstring>

#include "assets/gif.h"
#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/rand.h"
#include "common/timing.h"
#include "display/primitives.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "effects/view_envmap.h"
#include "runtime/clock.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"
#include "effects/rotozoom.h"

namespace vexil {

namespace {

constexpr int32_t STRIP_W = 624;
constexpr int32_t STRIP_H = 30;
constexpr int32_t BOTTOM_ROW = 170;

// One texture layer: its origin, its zoom swinging between 0 and 1000 and
// its turn, whose step changes at random.
struct Layer {
  int32_t origin_u, origin_v;
  int32_t v_step;
  int32_t zoom, zoom_step;
  uint8_t angle;
  int32_t turn_step;
};

int32_t fade_level;
Layer layer_1, layer_2;
// Both textures stored by columns too, made once: the layers' turns walk
// them in every direction.
uint8_t faderot_columns[TEX_BYTES];
uint8_t fadetrn_columns[TEX_BYTES];
int32_t top_1, top_2, bottom_1, bottom_2;
float house_a, house_b, house_c;

void reset_state() {
  fade_level = 0;
  layer_1 = Layer{32768, 0, 128, 800, -5, 0, 2};
  layer_2 = Layer{16384, 0, 256, 100, -5, 0, 2};
  top_1 = -STRIP_W;
  top_2 = 0;
  bottom_1 = 0;
  bottom_2 = STRIP_W;
  house_a = house_b = house_c = 0.0f;
}

void step_layer(Layer* layer) {
  layer->angle = static_cast<uint8_t>(layer->angle + layer->turn_step);
  layer->origin_v += layer->v_step;
  layer->zoom += layer->zoom_step;
}

// The zoom turns back at either end; with probability 2/151 the turn step
// becomes a value from -3 to 3 (a second draw).
void swing_layer(Layer* layer) {
  if (layer->zoom >= 1000 || layer->zoom <= 2) layer->zoom_step = -layer->zoom_step;
  if (demo_rand() % 151 <= 1) layer->turn_step = demo_rand() % 7 - 3;
}

// The top copies run right and wrap at 624; the bottom ones run left and
// come back in at the right edge once fully out.
int32_t next_top(int32_t x) {
  x += 4;
  if (x == STRIP_W) x = 0;
  return x;
}
int32_t next_bottom(int32_t x) {
  x -= 4;
  if (x == -STRIP_W) x = SCREEN_W;
  return x;
}

void draw_strip(int32_t left, int32_t top) {
  blit_keyed(frame_buf, top, left, scratch_buf_a, STRIP_W, STRIP_H, 0, SCREEN_W, 0, SCREEN_H, 0);
}

// Seen from 128 units about the screen centre; the faces drawn are those
// whose orientation value is positive (0 counts as hidden).
void draw_house() {
  if (house_set.objects == nullptr) return;
  for (int32_t j = 0; j < house_set.object_count; ++j) {
    Mesh* mesh = &house_set.objects[j];
    if (mesh->vertices == nullptr) continue;
    Corner* corners = corner_table(mesh->vertex_count);
    for (int32_t n = 0; n < mesh->vertex_count; ++n) {
      Vertex* v = &mesh->vertices[n];
      Vec3 p = rotate_zyx(Vec3{v->x, v->y, v->z}, house_a, house_b, house_c);
      project_simple(p, 128.0f, 0.0f, 0.0f, v);
      // Once a vertex, not once for each face it is a corner of: nothing
      // changes its position before its faces are drawn.
      view_direction(v);
      corners[n] = view_env_corner(v, 160.0f, 100.0f);
    }
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      const Face& face = mesh->faces[f];
      draw_view_env_face(&mesh->vertices[face.i0], &mesh->vertices[face.i1],
                         &mesh->vertices[face.i2], &corners[face.i0], &corners[face.i1],
                         &corners[face.i2], -1, tex_fadepng2, frame_buf);
    }
  }
}


}  // namespace


void scene_rotozoom_house() {
  std::memset(frame_buf, 0, PAGE_BYTES);
  clip_left = 0;
  clip_top = 0;
  clip_bottom = 200;
  clip_right = 319;
  std::memset(vga_memory, 0, PAGE_BYTES);
  std::memset(palette_work, 0, PALETTE_BYTES);
  reset_state();
  static const PictureLoad loads[] = {
      {"images\\fadepth.gif", &picture_buf, 0, &palette_target},
      {"images\\info00.gif", &scratch_buf_a, 0, nullptr},
  };
  load_pictures(loads, 2);
  texture_by_columns(tex_faderot, faderot_columns);
  texture_by_columns(tex_fadetrn, fadetrn_columns);

  for (;;) {
    clear_zbuffer();
    // Both layers show only through the picture's colour-0 pixels: the
    // first fills them, the second is blended over it.
    const RotozoomLayer first{layer_1.origin_u, layer_1.origin_v, layer_1.zoom, layer_1.angle,
                              tex_faderot, faderot_columns};
    const RotozoomLayer second{layer_2.origin_u, layer_2.origin_v, layer_2.zoom, layer_2.angle,
                               tex_fadetrn, fadetrn_columns};
    rotozoom_two_layers(picture_buf, &first, &second, frame_buf);
    step_layer(&layer_1);
    step_layer(&layer_2);
    swing_layer(&layer_1);
    swing_layer(&layer_2);

    draw_strip(top_1, 0);
    draw_strip(top_2, 0);
    draw_strip(bottom_1, BOTTOM_ROW);
    draw_strip(bottom_2, BOTTOM_ROW);
    draw_house();
    subject_drawn(frame_buf);
    house_c = advance_angle(house_c, 0.08f);
    house_b = advance_angle(house_b, 0.05f);
    house_a = advance_angle(house_a, 0.06f);
    top_1 = next_top(top_1);
    top_2 = next_top(top_2);
    bottom_1 = next_bottom(bottom_1);
    bottom_2 = next_bottom(bottom_2);

    end_frame(frame_buf, palette_work);
    if (music_position.load() >= 34) break;
    // Levels 0, 2, ..., 30: the full palette is never applied.
    if (fade_level < 32) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level += 2;
    }
  }

  blank_palette();
}

}  // namespace vexil
