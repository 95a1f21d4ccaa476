// Scene 12: tilted objects spinning and bobbing over the picture scene 11 loaded, mapped by the view direction.
#include <cstring>

#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/timing.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "effects/view_envmap.h"
#include "runtime/clock.h"
#include "render/pipeline.h"
#include "scenes/scenes.h"

namespace vexil {

namespace {

constexpr float TILT = -0.5f;        // every object leans back by half a radian
constexpr float WHIRL_COLUMN = 100;  // all objects stand left of the screen centre
constexpr int32_t SPIN_COUNT = 3;

int32_t fade_level;
float spin[SPIN_COUNT];
constexpr float SPIN_STEPS[SPIN_COUNT] = {0.07f, 0.05f, 0.08f};

void reset_state() {
  fade_level = 0;
  for (float& a : spin) a = 0.0f;
}

// Object 0 stays on row 100; object 1 bobs by wobble_x, object 2 and any
// further object by wobble_y, and those share the third spin angle.
void draw_whirl() {
  if (whirl_set.objects == nullptr) return;
  for (int32_t i = 0; i < whirl_set.object_count; ++i) {
    Mesh* mesh = &whirl_set.objects[i];
    if (mesh->vertices == nullptr) continue;
    const int32_t k = i < SPIN_COUNT ? i : SPIN_COUNT - 1;
    const float e = spin[k];
    const float row_centre = static_cast<float>(k == 0 ? 100 : k == 1 ? 100 - wobble_x : 100 - wobble_y);
    // Spin in the x-z plane, then the tilt in the y-z plane; the screen
    // position is kept relative to the centre until the face is drawn.
    Corner* corners = corner_table(mesh->vertex_count);
    for (int32_t n = 0; n < mesh->vertex_count; ++n) {
      Vertex* v = &mesh->vertices[n];
      Vec3 p = rotate_yzx(Vec3{v->x, v->y, v->z}, e, 0.0f, TILT);
      project_simple(p, 256.0f, 0.0f, 0.0f, v);
      // Once a vertex, not once for each face it is a corner of: nothing
      // changes its position before its faces are drawn.
      view_direction(v);
      corners[n] = view_env_corner(v, WHIRL_COLUMN, row_centre);
    }
    for (int32_t f = 0; f < mesh->face_count; ++f) {
      const Face& face = mesh->faces[f];
      draw_view_env_face(&mesh->vertices[face.i0], &mesh->vertices[face.i1],
                         &mesh->vertices[face.i2], &corners[face.i0], &corners[face.i1],
                         &corners[face.i2], 1, tex_fadepng, frame_buf);
    }
  }
}

}  // namespace

void scene_whirl() {
  clip_right = 320;
  std::memset(palette_work, 0, PALETTE_BYTES);
  reset_state();

  for (;;) {
    clear_zbuffer();
    std::memcpy(frame_buf, picture_buf, PAGE_BYTES);
    // Both offsets come from the second wobble table (-39..40).
    wobble_phase_x = (wobble_phase_x + 6) & 255;
    wobble_phase_y = (wobble_phase_y + 3) & 255;
    wobble_x = wobble_table_y[wobble_phase_x];
    wobble_y = wobble_table_y[wobble_phase_y];
    draw_whirl();
    for (int32_t k = 0; k < SPIN_COUNT; ++k) spin[k] = advance_angle(spin[k], SPIN_STEPS[k]);

    end_frame(frame_buf, palette_work);

    // Fade in to 30/32 (frozen from position 28), hold, and from position
    // 29 fade out from the level reached; the frame after level 0 ends it.
    if (music_position.load() >= 29 && fade_level <= 0) break;
    if (fade_level < 32 && music_position.load() <= 27) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level += 2;
    }
    if (fade_level > 0 && music_position.load() >= 29) {
      palette_scale(palette_work, palette_target, fade_level);
      fade_level -= 2;
    }
  }

  blank_palette();
  load_table("chunks\\house.tbl");
}

}  // namespace vexil
