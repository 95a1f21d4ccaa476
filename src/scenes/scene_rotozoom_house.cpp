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
#include "effects/scene_steps.h"
#include "effects/tables.h"
#include "effects/view_envmap.h"
#include "frame/clock.h"
#include "render/pipeline.h"
#include "scenes/late_kernels.h"
#include "scenes/scenes.h"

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
    for (int32_t n = 0; n < mesh->vertex_count; ++n) {
      Vertex* v = &mesh->vertices[n];
      Vec3 p = rotate_zyx(Vec3{v->x, v->y, v->z}, house_a, house_b, house_c);
      project_simple(p, 128.0f, 0.0f, 0.0f, v);
    }
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      Vertex* a = &mesh->vertices[mesh->faces[f].i0];
      Vertex* b = &mesh->vertices[mesh->faces[f].i1];
      Vertex* c = &mesh->vertices[mesh->faces[f].i2];
      draw_view_env_face(a, b, c, -1, 160.0f, 100.0f, tex_fadepng2, frame_buf);
    }
  }
}

// The four 8.8 steps of a layer from the rotation tables: along a screen
// row (du_x, dv_x) and down a column (du_y, dv_y).
struct RotozoomSteps {
  uint32_t du_x, dv_x, du_y, dv_y;
  uint32_t u_start, v_start;
};

RotozoomSteps rotozoom_steps(int32_t origin_u, int32_t origin_v, int32_t zoom, uint8_t angle) {
  const int32_t du_x = (rot_cos_table[angle] * zoom) >> 8;
  const int32_t dv_x = (rot_sin_table[angle] * zoom) >> 8;
  const int32_t du_y = (rot_cos_perp_table[angle] * zoom) >> 8;
  const int32_t dv_y = (rot_sin_perp_table[angle] * zoom) >> 8;
  RotozoomSteps s;
  s.du_x = static_cast<uint32_t>(du_x);
  s.dv_x = static_cast<uint32_t>(dv_x);
  s.du_y = static_cast<uint32_t>(du_y);
  s.dv_y = static_cast<uint32_t>(dv_y);
  // The walk starts 128 steps up and left of the origin, and each row's
  // first pixel is one step in: the origin lands near (128, 128).
  s.u_start = static_cast<uint32_t>(origin_u) - 128u * s.du_x - 128u * s.du_y;
  s.v_start = static_cast<uint32_t>(origin_v) - 128u * s.dv_x - 128u * s.dv_y;
  return s;
}

// The texel offsets of one layer along a row: u picks the texture row, v
// the column, both repeating every 256 texels (bits 8..15 of the 8.8
// coordinates). Each pixel is one step on from the last, so the row's first
// pixel is one step in from the row's start. Bits 8..15 of a 32-bit sum
// depend only on the low 16 bits of its terms, so the walk runs in 16 bits.
inline void row_offsets(uint32_t u_row, uint32_t v_row, uint32_t du, uint32_t dv,
                        uint16_t* offsets) {
  auto u = static_cast<uint16_t>(u_row);
  auto v = static_cast<uint16_t>(v_row);
  const auto du16 = static_cast<uint16_t>(du);
  const auto dv16 = static_cast<uint16_t>(dv);
  for (int32_t x = 0; x < SCREEN_W; ++x) {
    u = static_cast<uint16_t>(u + du16);
    v = static_cast<uint16_t>(v + dv16);
    offsets[x] = static_cast<uint16_t>((u & 0xFF00u) | (v >> 8));
  }
}

}  // namespace

void rotozoom_fill_zero(int32_t origin_u, int32_t origin_v, int32_t zoom, uint8_t angle,
                        const uint8_t* texture, uint8_t* dest) {
  const RotozoomSteps s = rotozoom_steps(origin_u, origin_v, zoom, angle);
  uint32_t ur = s.u_start, vr = s.v_start;
  uint16_t offsets[SCREEN_W];
  for (int32_t y = 0; y < SCREEN_H; ++y, ur += s.du_y, vr += s.dv_y) {
    uint8_t* row = dest + y * SCREEN_W;
    row_offsets(ur, vr, s.du_x, s.dv_x, offsets);
    for (int32_t x = 0; x < SCREEN_W; ++x)
      if (row[x] == 0) row[x] = texture[offsets[x]];
  }
}

void rotozoom_blend_masked(int32_t origin_u, int32_t origin_v, int32_t zoom, uint8_t angle,
                           const uint8_t* texture, const uint8_t* mask, uint8_t* dest) {
  const RotozoomSteps s = rotozoom_steps(origin_u, origin_v, zoom, angle);
  uint32_t ur = s.u_start, vr = s.v_start;
  uint16_t offsets[SCREEN_W];
  for (int32_t y = 0; y < SCREEN_H; ++y, ur += s.du_y, vr += s.dv_y) {
    uint8_t* row = dest + y * SCREEN_W;
    const uint8_t* mask_row = mask + y * SCREEN_W;
    row_offsets(ur, vr, s.du_x, s.dv_x, offsets);
    for (int32_t x = 0; x < SCREEN_W; ++x)
      if (mask_row[x] == 0) row[x] = light_table[row[x] * 256 + texture[offsets[x]]];
  }
}

void rotozoom_two_layers(const uint8_t* picture, const RotozoomLayer* first,
                         const RotozoomLayer* second, uint8_t* dest) {
  const RotozoomSteps s1 =
      rotozoom_steps(first->origin_u, first->origin_v, first->zoom, first->angle);
  const RotozoomSteps s2 =
      rotozoom_steps(second->origin_u, second->origin_v, second->zoom, second->angle);
  const uint8_t* texture_1 = first->texture;
  const uint8_t* texture_2 = second->texture;
  uint32_t ur1 = s1.u_start, vr1 = s1.v_start;
  uint32_t ur2 = s2.u_start, vr2 = s2.v_start;
  uint16_t offsets_1[SCREEN_W], offsets_2[SCREEN_W];
  for (int32_t y = 0; y < SCREEN_H; ++y) {
    const uint8_t* pic = picture + y * SCREEN_W;
    uint8_t* row = dest + y * SCREEN_W;
    row_offsets(ur1, vr1, s1.du_x, s1.dv_x, offsets_1);
    row_offsets(ur2, vr2, s2.du_x, s2.dv_x, offsets_2);
    for (int32_t x = 0; x < SCREEN_W; ++x) {
      const uint8_t p = pic[x];
      if (p != 0) {
        row[x] = p;
        continue;
      }
      row[x] = light_table[texture_1[offsets_1[x]] * 256 + texture_2[offsets_2[x]]];
    }
    ur1 += s1.du_y;
    vr1 += s1.dv_y;
    ur2 += s2.du_y;
    vr2 += s2.dv_y;
  }
}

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

  for (;;) {
    clear_zbuffer();
    // Both layers show only through the picture's colour-0 pixels: the
    // first fills them, the second is blended over it.
    const RotozoomLayer first{layer_1.origin_u, layer_1.origin_v, layer_1.zoom, layer_1.angle,
                              tex_faderot};
    const RotozoomLayer second{layer_2.origin_u, layer_2.origin_v, layer_2.zoom, layer_2.angle,
                               tex_fadetrn};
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
    house_c = advance_angle(house_c, 0.08f);
    house_b = advance_angle(house_b, 0.05f);
    house_a = advance_angle(house_a, 0.06f);
    top_1 = next_top(top_1);
    top_2 = next_top(top_2);
    bottom_1 = next_bottom(bottom_1);
    bottom_2 = next_bottom(bottom_2);

    show_page(frame_buf);
    wait_tick();
    upload_palette(palette_work);
    if (esc_pressed.load()) abort_demo();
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
