// Scene 1: shaded objects over a backdrop whose colour-1 areas show a moving tunnel.
#include "scenes/scene_opening.h"

#include <cstring>

#include "assets/camera.h"
#include "assets/gif.h"
#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/timing.h"
#include "display/screen.h"
#include "effects/captions.h"
#include "effects/face_fill.h"
#include "effects/shading.h"
#include "effects/flicker.h"
#include "effects/tables.h"
#include "runtime/clock.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "effects/keyed_fill.h"
#include "scenes/scenes.h"

namespace vexil {

namespace {

constexpr int32_t OBJECTS_DRAWN = 5;    // objects 5 and up of the set are never drawn
constexpr int32_t ROTATING_OBJECTS = 3;  // 0..2 turn; 3 and 4 stand still
constexpr uint8_t TUNNEL_KEY = 1;
constexpr int32_t TUNNEL_STEP = 10;
constexpr float LIGHT_STEP = 0.06f;
constexpr int32_t LOGO_W = 220;
constexpr int32_t LOGO_H = 60;
constexpr int32_t FLASH_FLICKER = 29;

// Per-frame steps of the rotating objects, about z, y and x.
constexpr float OBJECT_STEPS[ROTATING_OBJECTS][3] = {
    {0.01f, 0.03f, 0.05f},
    {0.04f, 0.07f, 0.02f},
    {0.05f, 0.02f, 0.08f},
};

int32_t tunnel_offset;
float light_angle;
int32_t script_index;
int32_t fade_level;
float object_angles[ROTATING_OBJECTS][3];  // about z, y, x

void draw_object(int32_t k, const CameraBasis* basis) {
  Mesh* mesh = &vexil_set.objects[k];
  Vertex* verts = mesh->vertices;
  if (verts == nullptr) return;
  for (int32_t i = 0; i < mesh->vertex_count; ++i) {
    Vertex* v = &verts[i];
    Vec3 p{v->x, v->y, v->z};
    if (k < ROTATING_OBJECTS)
      p = rotate_zyx(p, object_angles[k][0], object_angles[k][1], object_angles[k][2]);
    project_lookat(basis, p, 160.0f, 100.0f, v);
  }
  const float shade_scale = k < ROTATING_OBJECTS ? 31.0f : 63.0f;
  // The rotating objects use the shade ramp that starts at colour 128.
  const int32_t colour_base = k < ROTATING_OBJECTS ? 128 : 0;
  shade_vertices(mesh, vexil_set.light, shade_scale);
  const Corner* corners = mesh_corners(mesh, false);
  for (int32_t f = 0; f < mesh->face_count; ++f) {
    const Face* face = &mesh->faces[f];
    const auto [a, b, c] = face_corners(corners, *face);
    if (k < 4) {
      fill_tri_gouraud_z(a->x, a->y, a->z, b->x, b->y, b->z, c->x, c->y, c->z,
                         a->shade + colour_base, b->shade + colour_base, c->shade + colour_base,
                         frame_buf);
    } else {
      fill_face_textured(a, b, c, 128, tex_boxtxt, frame_buf);
    }
  }
}

void draw_objects() {
  // A script of one frame still gives a camera; with none there is nothing
  // to look through and no object is drawn.
  const CameraFrame* frame = script_frame(vexil_script, script_index);
  if (frame == nullptr) return;
  CameraBasis basis = camera_from_frame(frame);
  int32_t count = vexil_set.objects != nullptr ? vexil_set.object_count : 0;
  if (count > OBJECTS_DRAWN) count = OBJECTS_DRAWN;
  for (int32_t k = 0; k < count; ++k) draw_object(k, &basis);
}

void advance_object_angles() {
  for (int32_t k = 0; k < ROTATING_OBJECTS; ++k)
    for (int32_t a = 0; a < 3; ++a)
      object_angles[k][a] = advance_angle(object_angles[k][a], OBJECT_STEPS[k][a]);
}

}  // namespace

void tunnel_fill_keyed(int32_t offset, const uint8_t* angle, const uint8_t* depth, uint8_t key,
                       const uint8_t* texture, uint8_t* page) {
  // Every term is non-negative, so the remainders by 256 are the low 8 bits,
  // and those depend only on the low 8 bits of each term.
  const auto off = static_cast<uint8_t>(offset);
  uint16_t texel[SCREEN_W];
  for (int32_t row = 0; row < PAGE_BYTES; row += SCREEN_W) {
    uint8_t* out = page + row;
    if (!holds_key(out, SCREEN_W, key)) continue;
    const uint8_t* a = angle + row;
    const uint8_t* d = depth + row;
    const float* r = pixel_radius + row;
    for (int32_t x = 0; x < SCREEN_W; ++x) {
      const auto radius = static_cast<uint8_t>(static_cast<int32_t>(r[x]));
      const auto tex_row = static_cast<uint8_t>(off + a[x] + radius);
      const auto tex_column = static_cast<uint8_t>(radius + d[x] + off);
      texel[x] = static_cast<uint16_t>(tex_row << 8 | tex_column);
    }
    fill_keyed(out, texel, SCREEN_W, key, texture);
  }
}

void scene_opening() {
  load_gif("images\\cyberpnk.gif", 0, picture_buf, palette_target, nullptr, nullptr, PAGE_BYTES);
  load_gif("images\\vexil00.gif", 0, backdrop_buf, nullptr, nullptr, nullptr, PAGE_BYTES);
  std::memset(scratch_buf_a, 0, PAGE_BYTES);
  clip_top = 0;
  clip_bottom = 200;
  clip_left = 0;
  clip_right = 319;
  std::memset(vga_memory, 0, PAGE_BYTES);
  std::memset(palette_work, 0, PALETTE_BYTES);
  std::memset(palette_aux, 0, PALETTE_BYTES);
  flicker_index = 0;
  tunnel_offset = 0;
  light_angle = 0.0f;
  script_index = 1;
  fade_level = 0;
  std::memset(object_angles, 0, sizeof object_angles);

  for (;;) {
    clear_zbuffer();
    std::memcpy(frame_buf, backdrop_buf, PAGE_BYTES);
    tunnel_fill_keyed(tunnel_offset, tunnel_angle, tunnel_depth, TUNNEL_KEY, tex_introwrl,
                      frame_buf);
    turn_light(vexil_set.light, light_angle);
    light_angle = advance_angle(light_angle, LIGHT_STEP);
    tunnel_offset += TUNNEL_STEP;
    draw_objects();
    subject_drawn(frame_buf);

    // Colour 0 flashes white on the two highest flicker values; during the
    // fade-in the fade rewrites it before it is ever uploaded.
    uint8_t flash = flicker_table[flicker_index] >= FLASH_FLICKER ? 63 : 0;
    palette_work[0] = palette_work[1] = palette_work[2] = flash;

    advance_object_angles();

    if (music_position.load() >= 1) draw_caption(picture_buf, LOGO_W, LOGO_H, 55, 75);
    // The end is tested after composing: this last frame is never shown.
    if (music_position.load() >= 2) break;

    end_frame(frame_buf, palette_aux);

    // The levels are 0, 2, ..., 30: the fade stops at 30/32, never 32/32.
    if (fade_level < 32 && music_position.load() < 2) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level += 2;
    }
    flicker_step(palette_aux, palette_work);
    // The index starts at 1, so script frame 0 is first seen after the wrap.
    script_index = next_script_index(script_index, vexil_script);
  }
  white_palette(palette_aux);
}

}  // namespace vexil
