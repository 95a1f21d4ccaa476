// Scene 10: a puzzle piece over a turning, mirrored floor, then a portrait from white that zooms in.
#include <cstring>

#include "assets/gif.h"
#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/numeric.h"
#include "common/timing.h"
#include "display/primitives.h"
#include "display/screen.h"
#include "effects/captions.h"
#include "effects/face_fill.h"
#include "effects/flicker.h"
#include "effects/tables.h"
#include "effects/tumble.h"
#include "effects/zoom.h"
#include "runtime/clock.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"
#include "scenes/scene_puzzle_floor.h"

namespace vexil {

int32_t floor_view_index = 0;

namespace {

constexpr int32_t FLOOR_CAMERA_X = 1000;
constexpr int32_t FLOOR_CAMERA_Z = 1000;
constexpr int32_t FLOOR_HEIGHT = 110;
constexpr int32_t FLOOR_EYE = 64;
constexpr int32_t VIEW_STEPS = 1280;  // fine angle steps in a turn
constexpr int32_t HALF_VIEW = 160;    // from the view direction to either screen edge
constexpr int32_t PORTRAIT_COMPONENTS = 198;  // entries 0..65 emerge from white

// p3 by 0.05, p1 by 0.03, p2 by 0.06; e3 by 0.04, e1 by 0.07, e2 by 0.04.
constexpr TumbleAngles PUZZLE_STEPS{0.03f, 0.06f, 0.05f, 0.07f, 0.04f, 0.04f};

int32_t fade_level;
TumbleAngles puzzle_angles;

void reset_state() {
  fade_level = 0;
  puzzle_angles = TumbleAngles{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}

// The piece tumbles about the screen centre, seen from 128 units; faces
// turned away are skipped.
void draw_puzzle() {
  if (puzzle_set.objects == nullptr) return;
  for (int32_t j = 0; j < puzzle_set.object_count; ++j) {
    Mesh* mesh = &puzzle_set.objects[j];
    if (mesh->vertices == nullptr) continue;
    tumble_mesh(mesh, &puzzle_angles, 1.0f, 128.0f, 160.0f, 100.0f);
    const Corner* corners = mesh_corners(mesh, true);
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      const Face& face = mesh->faces[f];
      if (!face_visible(mesh, face, 1)) continue;
      const auto [a, b, c] = face_corners(corners, face);
      fill_face_textured(a, b, c, 256, tex_puzzenv, frame_buf);
    }
  }
}

void floor_phase() {
  for (;;) {
    floor_mirror(FLOOR_CAMERA_X, FLOOR_CAMERA_Z, FLOOR_HEIGHT, floor_view_index, FLOOR_EYE,
                 picture_buf, scratch_buf_b, frame_buf);
    clear_zbuffer();
    draw_puzzle();
    subject_drawn(frame_buf);
    advance_tumble_angles(&puzzle_angles, &PUZZLE_STEPS);
    draw_caption(scratch_buf_a, 160, 160, 85, 25);
    end_frame(frame_buf, palette_aux);

    // From 0 the index runs 1277, 1274, ...; 1280 looks the same way as 0.
    floor_view_index -= 3;
    if (floor_view_index <= 0) floor_view_index += VIEW_STEPS;
    // Levels 0, 2, ..., 30: the full palette is never reached.
    if (fade_level < 32) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level += 2;
    }
    if (music_position.load() == 21 && music_row.load() >= 32) break;
    flicker_step(palette_aux, palette_work);
  }
}

// Only entries 0..65 step down toward the portrait's palette; the rest
// stay white until the zoom begins.
void emerge_phase() {
  white_palette(palette_aux);
  load_gif("images\\lirabel.gif", 0, picture_buf, palette_target, nullptr, nullptr, PAGE_BYTES);
  show_page(picture_buf);
  do {
    palette_step_down_first(palette_aux, palette_target, PORTRAIT_COMPONENTS);
    wait_tick();
    if (esc_pressed.load()) abort_demo();
    upload_palette(palette_aux);
  } while (music_row.load() <= 56);
}

// Zoom indexes 63, 59, ..., 3 under 32/32 ... 2/32 (the first frame still
// under the emergence's palette). The index then stands at -1, which has
// no zoom_table entry: the frames after the sixteenth hold index 3.
void zoom_phase() {
  int32_t zoom_index = 63;
  int32_t drawn_index = zoom_index;
  int32_t level = 32;
  for (;;) {
    if (zoom_index >= 0) drawn_index = zoom_index;
    std::memset(frame_buf, 0, PAGE_BYTES);
    zoom_picture(picture_buf, frame_buf, drawn_index, 160, 100, 100, 160);
    end_frame(frame_buf, palette_aux);
    if (zoom_index >= 2) zoom_index -= 4;
    if (level > 0) {
      palette_scale(palette_aux, palette_target, level);
      level -= 2;
    }
    if (zoom_index >= 2 || level > 0) continue;
    if (music_position.load() >= 22) break;
  }
}

}  // namespace

void floor_mirror(int32_t camera_x, int32_t camera_z, int32_t height, int32_t view_index,
                  int32_t eye_distance, const uint8_t* tile, const uint8_t* shade_map,
                  uint8_t* dest) {
  // The index is held to the fine tables; 1280 is the same direction as 0.
  int32_t d = view_index % VIEW_STEPS;
  if (d < 0) d += VIEW_STEPS;
  int32_t left = d - HALF_VIEW;
  if (left < 0) left += VIEW_STEPS;
  int32_t right = d + HALF_VIEW;
  if (right >= VIEW_STEPS) right -= VIEW_STEPS;
  // The screen edges lie 45 degrees either side: the rays there are longer
  // by the secant of 160 steps.
  const float secant = secant_table[0];
  const float cam_x = static_cast<float>(camera_x);
  const float cam_z = static_cast<float>(camera_z);
  const float eye_height = static_cast<float>(eye_distance * height);
  uint16_t tile_offsets[SCREEN_W];

  for (int32_t y = 100; y < SCREEN_H; ++y) {
    // 7040 / (y - 90) with the show's constants: 704 at row 100, 64.6 at 199.
    const float dist = eye_height / static_cast<float>(height + y - 200);
    const float reach = dist * secant;
    const float xl = reach * fine_cos_table[left] + cam_x;
    const float zl = cam_z - reach * fine_sin_table[left];
    const float xr = reach * fine_cos_table[right] + cam_x;
    const float zr = cam_z - reach * fine_sin_table[right];
    // 18 fraction bits. The steps across the row are worked out in double
    // from the stored ends; the coordinates wrap like the 32-bit registers
    // they were.
    uint32_t u = static_cast<uint32_t>(trunc_to_int(static_cast<double>(xl) * 262144.0));
    uint32_t v = static_cast<uint32_t>(trunc_to_int(static_cast<double>(zl) * 262144.0));
    const uint32_t du = static_cast<uint32_t>(
        trunc_to_int((static_cast<double>(xr) - xl) / 320.0 * 262144.0));
    const uint32_t dv = static_cast<uint32_t>(
        trunc_to_int((static_cast<double>(zr) - zl) / 320.0 * 262144.0));

    // The tile offsets of the whole row first, as vector operations; the
    // texel and its shade are then read pixel by pixel. Bits 18..23 are the
    // same for the arithmetic shift of the signed value.
    for (int32_t x = 0; x < SCREEN_W; ++x) {
      const uint32_t tx = (u >> 18) & 63;
      const uint32_t ty = (v >> 18) & 63;
      tile_offsets[x] = static_cast<uint16_t>(ty * SCREEN_W + tx);
      u += du;
      v += dv;
    }
    const uint8_t* shade_row = shade_map + y * SCREEN_W;
    uint8_t* floor_row = dest + y * SCREEN_W;
    for (int32_t x = 0; x < SCREEN_W; ++x)
      floor_row[x] = light_table[tile[tile_offsets[x]] * 256 + shade_row[x]];
    std::memcpy(dest + (SCREEN_H - 1 - y) * SCREEN_W, floor_row, SCREEN_W);
  }
}

void scene_puzzle_floor() {
  static const PictureLoad loads[] = {
      {"images\\plane.gif", &picture_buf, 0, &palette_target},
      {"images\\pshade.gif", &scratch_buf_b, 0, nullptr},
      {"images\\clone.gif", &scratch_buf_a, 0, nullptr},
  };
  load_pictures(loads, 3);
  load_table("chunks\\puzzle.tbl");
  std::memset(palette_work, 0, PALETTE_BYTES);
  std::memset(palette_aux, 0, PALETTE_BYTES);
  std::memset(frame_buf, 0, PAGE_BYTES);
  reset_state();

  floor_phase();
  emerge_phase();
  zoom_phase();
  blank_palette();
}

}  // namespace vexil
