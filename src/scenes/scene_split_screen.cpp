// Scene 11: a split screen, tunnel and textured object left, strip and wireframe right; then a picture slides away.
#include <algorithm>
#include <cstring>

#include "assets/gif.h"
#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/timing.h"
#include "display/primitives.h"
#include "display/screen.h"
#include "display/shade.h"
#include "effects/captions.h"
#include "effects/face_fill.h"
#include "effects/flicker.h"
#include "effects/tables.h"
#include "effects/tumble.h"
#include "runtime/clock.h"
#include "render/pipeline.h"
#include "effects/keyed_fill.h"
#include "scenes/scenes.h"
#include "scenes/scene_split_screen.h"

namespace vexil {

namespace {

constexpr uint8_t TUNNEL_KEY = 127;
constexpr int32_t SPLIT_COLUMN = 160;
constexpr int32_t STRIP_W = 160;
constexpr int32_t STRIP_H = 200;
constexpr int32_t CAPTION_OFFSET = 24000;  // the 72x25 caption inside credits_buf_b
constexpr int32_t FLASH_FLICKER = 28;
constexpr int32_t PICTURE_COMPONENTS = 384;  // entries 0..127 emerge from white

// p3 by 0.08, p1 by 0.07, p2 by 0.06; e3 by 0.04, e1 by 0.07, e2 by 0.09.
constexpr TumbleAngles SPLIT_STEPS{0.07f, 0.06f, 0.08f, 0.07f, 0.09f, 0.04f};

int32_t fade_level;
int32_t tunnel_a, tunnel_b;
int32_t strip_1, strip_2;
float size_factor;
int32_t growing;
TumbleAngles split_angles;

void reset_state() {
  fade_level = 0;
  tunnel_a = tunnel_b = 0;
  strip_1 = 0;
  strip_2 = STRIP_H;
  size_factor = 1.0f;
  growing = 0;
  split_angles = TumbleAngles{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}

// Four tests in order on floats: starting from 1.0 with growing 0, the
// first frame only sets growing; later peaks drift a little below 4.0 and
// the troughs to about 0.9.
void pulse_size() {
  if (growing == 1 && size_factor < 4.0f) size_factor = size_factor + 0.1f;
  if (size_factor >= 4.0f) growing = 0;
  if (growing == 0 && size_factor > 1.0f) size_factor = size_factor + -0.1f;
  if (size_factor <= 1.0f) growing = 1;
}

// Both strip copies move up 4 rows a frame and keep 200 rows apart.
int32_t next_strip(int32_t s) {
  s -= 4;
  if (s == -STRIP_H) s = STRIP_H;
  return s;
}

// The object's corners are taken once a frame for all the faces and edges
// that meet there.
void wire_edge(const Corner* p, const Corner* q) {
  // An edge wholly left of the split touches nothing: about half of them,
  // passed over here rather than in the line's own bounds test.
  if (std::max(p->x, q->x) < SPLIT_COLUMN) return;
  brighten_line_20(p->x, p->y, q->x, q->y, frame_buf, SPLIT_COLUMN, SCREEN_W, 0, SCREEN_H);
}

// The same object twice: filled, and cut at column 160 by clip_rect, on the
// left; as lines clipped to x 160 and beyond on the right. A face turned
// away still gives its edges b-c and c-a to the wireframe.
void draw_split_object() {
  if (dual_set.objects == nullptr) return;
  const float centre_x = static_cast<float>(160 - wobble_x);
  const float centre_y = static_cast<float>(100 - wobble_y);
  for (int32_t j = 0; j < dual_set.object_count; ++j) {
    Mesh* mesh = &dual_set.objects[j];
    if (mesh->vertices == nullptr) continue;
    tumble_mesh(mesh, &split_angles, size_factor, 256.0f, centre_x, centre_y);
    const Corner* corners = mesh_corners(mesh, true);
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      const Face& face = mesh->faces[f];
      const auto [a, b, c] = face_corners(corners, face);
      const bool visible = face_visible(mesh, face, 1);
      if (visible) fill_face_textured(a, b, c, 256, tex_bittxt, frame_buf);
      if (visible) wire_edge(a, b);
      wire_edge(b, c);
      wire_edge(c, a);
    }
  }
}

void split_phase() {
  for (;;) {
    clear_zbuffer();
    std::memcpy(frame_buf, picture_buf, PAGE_BYTES);
    tunnel_left_keyed(tunnel_a, tunnel_b, tunnel_angle, tunnel_depth, TUNNEL_KEY, tex_bittun,
                      frame_buf);
    tunnel_a += 10;
    tunnel_b += 8;

    blit_keyed(frame_buf, strip_1, SPLIT_COLUMN, scratch_buf_b, STRIP_W, STRIP_H, 0, SCREEN_W, 0,
               SCREEN_H, 0);
    blit_keyed(frame_buf, strip_2, SPLIT_COLUMN, scratch_buf_b, STRIP_W, STRIP_H, 0, SCREEN_W, 0,
               SCREEN_H, 0);
    strip_1 = next_strip(strip_1);
    strip_2 = next_strip(strip_2);

    wobble_phase_x = (wobble_phase_x + 6) & 255;
    wobble_phase_y = (wobble_phase_y + 8) & 255;
    wobble_x = wobble_table_x[wobble_phase_x];
    wobble_y = wobble_table_y[wobble_phase_y];

    pulse_size();
    draw_split_object();
    subject_drawn(frame_buf);

    if (flicker_table[flicker_index] >= FLASH_FLICKER)
      std::memcpy(palette_aux, palette_neg, PALETTE_BYTES);
    draw_caption(credits_buf_b + CAPTION_OFFSET, 72, 25, 245, 180);

    // The frame just composed is never shown.
    if (music_position.load() >= 25 && music_row.load() >= 47) break;

    advance_tumble_angles(&split_angles, &SPLIT_STEPS);
    end_frame(frame_buf, palette_aux);

    // Levels 0, 2, ..., 30; past position 22 the fade freezes where it is.
    if (fade_level < 32 && music_position.load() <= 22) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level += 2;
    }
    flicker_step(palette_aux, palette_work);
  }
}

// The emergence runs until the blue of entry 0 has come down to the
// picture's own. The picture has no blue there, so this is the moment it
// reaches 0; a picture with some blue in entry 0 still lets the scene end.
bool emerging() { return palette_work[2] > palette_target[2]; }

// The second picture emerges from white (entries 0..127 only), then from
// position 26 slides down a row a frame, straight in video memory, while
// it fades over 32 frames. The rows above it keep what the screen had.
void slide_phase() {
  white_palette(palette_aux);
  load_gif("images\\tipze.gif", 0, picture_buf, palette_target, nullptr, nullptr, PAGE_BYTES);
  show_page(picture_buf);
  std::memset(palette_work, 63, PALETTE_BYTES);
  int32_t level = 32;
  int32_t offset = 0;
  for (;;) {
    std::memcpy(vga_memory + offset, picture_buf, static_cast<size_t>(PAGE_BYTES - offset));
    upload_palette(palette_aux);
    wait_tick();
    if (esc_pressed.load()) abort_demo();
    if (emerging()) palette_step_down_first(palette_work, palette_target, PICTURE_COMPONENTS);
    if (!emerging() && music_position.load() >= 26) {
      --level;
      offset += SCREEN_W;
    }
    if (level <= 0) break;
    palette_scale(palette_aux, palette_work, level);
  }
}

}  // namespace

void tunnel_left_keyed(int32_t a, int32_t b, const uint8_t* angle, const uint8_t* depth,
                       uint8_t key, const uint8_t* texture, uint8_t* dest) {
  // The low 8 bits of the sums: the texture repeats round the angle and
  // along the depth.
  const auto ua = static_cast<uint8_t>(a);
  const auto ub = static_cast<uint8_t>(b);
  uint16_t texel[SPLIT_COLUMN];
  for (int32_t row = 0; row < PAGE_BYTES; row += SCREEN_W) {
    uint8_t* out = dest + row;
    if (!holds_key(out, SPLIT_COLUMN, key)) continue;
    for (int32_t x = 0; x < SPLIT_COLUMN; ++x) {
      const auto tu = static_cast<uint8_t>(ua + angle[row + x]);
      const auto tv = static_cast<uint8_t>(ub + depth[row + x]);
      texel[x] = static_cast<uint16_t>(tu << 8 | tv);
    }
    fill_keyed(out, texel, SPLIT_COLUMN, key, texture);
  }
}

void scene_split_screen() {
  static const PictureLoad loads[] = {
      {"images\\dual.gif", &picture_buf, 0, &palette_target},
      {"images\\bits.gif", &scratch_buf_b, 0, nullptr},
      {"images\\dnpal.gif", nullptr, 0, &palette_neg},
  };
  load_pictures(loads, 3);
  std::memset(palette_work, 0, PALETTE_BYTES);
  std::memset(palette_aux, 0, PALETTE_BYTES);
  std::memset(frame_buf, 0, PAGE_BYTES);
  // The textured object stays in the left half; the whirl puts 320 back.
  clip_right = SPLIT_COLUMN;
  reset_state();

  split_phase();
  slide_phase();
  blank_palette();
  load_gif("images\\fadeaway.gif", 0, picture_buf, palette_target, nullptr, nullptr, PAGE_BYTES);
}

}  // namespace vexil
