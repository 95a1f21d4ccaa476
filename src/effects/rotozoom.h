// Rotozooms: a picture turned and scaled about the screen centre through a key, and
// two repeating texture layers through a picture's holes.
#pragma once

#include <cstdint>

namespace vexil {

// The picture `source` (320x200), turned by `angle` whole degrees and
// scaled by zoom_table[zoom_index] (1024 is natural size), written into the
// 320-wide `dest` about its centre (160, 100) wherever dest holds `key` and
// the picture is not 0. Angles outside 0..359 are taken modulo 360, the zoom
// index and the half sizes are held inside their tables and the page.
void rotozoom_keyed(const uint8_t* source, uint8_t* dest, uint8_t key, int32_t angle,
                    int32_t zoom_index, int32_t half_height, int32_t half_width);

// A rotating, zooming 256x256 texture layer over the whole page: 8.8
// fixed-point steps from the rotation tables, `angle` 256 steps a turn.
// `by_columns`, when not null, is the same texture as texture_by_columns
// makes it, read instead wherever that takes fewer cache lines; the pixels
// are the same either way.
struct RotozoomLayer {
  int32_t origin_u, origin_v, zoom;
  uint8_t angle;
  const uint8_t* texture;
  const uint8_t* by_columns = nullptr;
};

// A 256x256 texture stored by columns: out[v * 256 + u] = texture[u * 256 + v].
void texture_by_columns(const uint8_t* texture, uint8_t* out);

// Both layers in one pass: `dest` becomes `picture`, whose 0 pixels take
// light_table[texel_1 * 256 + texel_2].
void rotozoom_two_layers(const uint8_t* picture, const RotozoomLayer* first,
                         const RotozoomLayer* second, uint8_t* dest);

// The four 8.8 steps of a layer from the rotation tables: along a screen
// row (du_x, dv_x) and down a column (du_y, dv_y).
struct RotozoomSteps {
  uint32_t du_x, dv_x, du_y, dv_y;
  uint32_t u_start, v_start;
};

RotozoomSteps rotozoom_steps(int32_t origin_u, int32_t origin_v, int32_t zoom, uint8_t angle);

// The texel offsets of one layer along a row: u picks the texture row, v
// the column, both repeating every 256 texels (bits 8..15 of the 8.8
// coordinates). Each pixel is one step on from the last, so the row's first
// pixel is one step in from the row's start. Bits 8..15 of a 32-bit sum
// depend only on the low 16 bits of its terms, so the walk runs in 16 bits.
void rotozoom_row_offsets(uint32_t u_row, uint32_t v_row, uint32_t du, uint32_t dv,
                        uint16_t* offsets);

}  // namespace vexil
