// Scene 5: a lit textured figure over a picture darkened by a scrolling mask, with wireframe flicker.
#include <cstring>

#include "assets/camera.h"
#include "assets/mesh.h"
#include "common/buffers.h"
#include "common/page.h"
#include "common/timing.h"
#include "display/screen.h"
#include "display/shade.h"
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

constexpr int32_t MASK_W = 172;
constexpr int32_t MASK_H = 300;

int32_t mask_row_first;
int32_t mask_row_second;
// The picture with every pixel darkened as the mask darkens it, made once
// the scene's pictures and light table are in.
uint8_t darkened_picture[PAGE_BYTES];
float light_angle;
int32_t script_index;
int32_t fade_level;
// Object 0's tumble: its normals and its position turn by separate angles.
float normal_x, normal_y, normal_z;
float pos_x, pos_y, pos_z;

void reset_state() {
  mask_row_first = 0;
  mask_row_second = MASK_H;
  light_angle = 0.0f;
  script_index = 1;
  fade_level = 0;
  normal_x = normal_y = normal_z = 0.0f;
  pos_x = pos_y = pos_z = 0.0f;
}

// The frame starts as the picture, so where only one mask copy lies the
// darkened pixel is the darkened picture's. Copies that overlapped would
// darken their common pixels twice: those take the plain blits.
void darken_through_masks() {
  const int32_t apart = mask_row_first - mask_row_second;
  if (apart >= MASK_H || apart <= -MASK_H) {
    blit_mask_select(frame_buf, mask_row_first, 0, scratch_buf_a, MASK_W, MASK_H, 0, SCREEN_W, 0,
                     SCREEN_H, darkened_picture);
    blit_mask_select(frame_buf, mask_row_second, 0, scratch_buf_a, MASK_W, MASK_H, 0, SCREEN_W, 0,
                     SCREEN_H, darkened_picture);
    return;
  }
  blit_mask_darken(frame_buf, mask_row_first, 0, scratch_buf_a, MASK_W, MASK_H, 0, SCREEN_W, 0,
                   SCREEN_H, 0);
  blit_mask_darken(frame_buf, mask_row_second, 0, scratch_buf_a, MASK_W, MASK_H, 0, SCREEN_W, 0,
                   SCREEN_H, 0);
}

// The two copies stay 300 rows apart and scroll up 2 rows a frame.
int32_t scroll_mask_row(int32_t row) {
  row -= 2;
  if (row <= -MASK_H) row = MASK_H;
  return row;
}

void draw_objects(const CameraBasis* basis, int32_t flicker) {
  if (prince_set.objects == nullptr || prince_set.light == nullptr) return;
  // The scene is made for three objects; a further one would have no place of
  // its own, so only objects 0 to 2 are drawn.
  int32_t count = prince_set.object_count < 3 ? prince_set.object_count : 3;
  for (int32_t j = 0; j < count; ++j) {
    Mesh* mesh = &prince_set.objects[j];
    // The normals' turn and the positions' share the rotation's cache of
    // cosines and sines: a pass over the normals, then one over the
    // positions, finds each set of angles cached.
    if (j == 0) {
      for (int32_t i = 0; i < mesh->vertex_count; ++i) {
        Vertex* v = &mesh->vertices[i];
        Vec3 n = rotate_zyx(Vec3{v->nx, v->ny, v->nz}, normal_z, normal_y, normal_x);
        env_coords(n, 128.0f, 127.0f, v);
        v->ez = n.z;
      }
    }
    for (int32_t i = 0; i < mesh->vertex_count; ++i) {
      Vertex* v = &mesh->vertices[i];
      Vec3 p{v->x, v->y, v->z};
      if (j == 0) p = rotate_zyx(p, pos_z, pos_y, pos_x);
      // The figure stands a little high: the vertical centre is 90.
      project_lookat(basis, p, 160.0f, 90.0f, v);
    }
    const uint8_t* texture = j == 0 ? tex_princep : (j == 1 ? tex_princew : tex_princeg);
    // The stored normal is not turned with the object: its light stays put.
    shade_vertices(mesh, prince_set.light, 90.0f);
    const Corner* corners = mesh_corners(mesh, j == 0);
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      const Face& face = mesh->faces[f];
      if (!face_visible(mesh, face, -1)) continue;
      const auto [a, b, c] = face_corners(corners, face);
      if (flicker < 28) {
        fill_face_lit(a, b, c, 256, texture, frame_buf);
      } else {
        outline_face(a, b, c);
      }
    }
  }
}

// All six sums are stored before any is tested, and the test reads the
// stored float, not the unrounded sum.
void advance_object_angles() {
  pos_x = add_angle_step(pos_x, 0.07f);
  pos_z = add_angle_step(pos_z, 0.06f);
  pos_y = add_angle_step(pos_y, 0.08f);
  normal_x = add_angle_step(normal_x, 0.03f);
  normal_z = add_angle_step(normal_z, 0.06f);
  normal_y = add_angle_step(normal_y, 0.04f);
  pos_x = wrap_stored_angle(pos_x);
  pos_y = wrap_stored_angle(pos_y);
  pos_z = wrap_stored_angle(pos_z);
  normal_x = wrap_stored_angle(normal_x);
  normal_y = wrap_stored_angle(normal_y);
  normal_z = wrap_stored_angle(normal_z);
}

}  // namespace

void scene_prince() {
  static const PictureLoad loads[] = {
      {"images\\prince.gif", &picture_buf, 0, &palette_target},
      {"images\\asmgfx.gif", &scratch_buf_a, 0, nullptr},
      {"images\\ph00.gif", &scratch_buf_b, 0, nullptr},
      {"images\\ph01.gif", &scratch_buf_b, 12000, nullptr},
      {"images\\ph02.gif", &scratch_buf_b, 21600, nullptr},
      {"images\\pnegpal.gif", nullptr, 0, &palette_neg},
  };
  load_pictures(loads, 6);
  std::memset(frame_buf, 0, PAGE_BYTES);
  clip_top = 0;
  clip_bottom = 200;
  clip_left = 0;
  clip_right = 319;
  std::memset(vga_memory, 0, PAGE_BYTES);
  reset_state();
  darken_page(picture_buf, darkened_picture);

  for (;;) {
    clear_zbuffer();
    std::memcpy(frame_buf, picture_buf, PAGE_BYTES);
    darken_through_masks();
    mask_row_first = scroll_mask_row(mask_row_first);
    mask_row_second = scroll_mask_row(mask_row_second);

    if (prince_set.light != nullptr) turn_light(prince_set.light, light_angle);
    light_angle = advance_angle(light_angle, 0.06f);

    int32_t flicker = flicker_table[flicker_index];
    const CameraFrame* frame = script_frame(prince_script, script_index);
    if (frame != nullptr) {
      CameraBasis basis = camera_from_frame(frame);
      draw_objects(&basis, flicker);
    }
    subject_drawn(frame_buf);

    // The negative flash ignores the fades: it is shown at full strength.
    if (flicker >= 30) std::memcpy(palette_aux, palette_neg, PALETTE_BYTES);
    advance_object_angles();

    if (music_position.load() == 7) draw_caption(scratch_buf_b, 200, 60, 125, 5);
    if (music_position.load() == 8) draw_caption(scratch_buf_b + 12000, 320, 30, 5, 90);
    if (music_position.load() == 9) draw_caption(scratch_buf_b + 21600, 160, 60, 105, 145);

    end_frame(frame_buf, palette_aux);

    int32_t position = music_position.load();
    if (position >= 10) {
      blank_palette();
      return;
    }
    // The fade-in reuses the end test's read; it stops at 31/32.
    if (fade_level < 32 && position < 9) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level += 1;
    }
    // The fade-out may start before the fade-in is done: it goes down by 2
    // from wherever the level stands.
    if (fade_level > 0 && music_position.load() > 8 && music_row.load() > 32) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level -= 2;
    }
    flicker_step(palette_aux, palette_work);
    script_index = next_script_index(script_index, prince_script);
  }
}

}  // namespace vexil
