// The rotozoom kernels: per-row offset walks, then one table read per pixel.
#include "effects/rotozoom.h"

#include "common/buffers.h"
#include "common/page.h"
#include "effects/keyed_fill.h"
#include "effects/tables.h"

namespace vexil {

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

void rotozoom_row_offsets(uint32_t u_row, uint32_t v_row, uint32_t du, uint32_t dv,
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

void texture_by_columns(const uint8_t* texture, uint8_t* out) {
  for (int32_t u = 0; u < 256; ++u)
    for (int32_t v = 0; v < 256; ++v) out[v * 256 + u] = texture[u * 256 + v];
}

namespace {

// A layer whose walk along a row moves further through u than through v
// reads the copy stored by columns, where u runs along the bytes: fewer
// cache lines a row for the same texels.
bool reads_columns(const RotozoomLayer* layer, const RotozoomSteps& s) {
  auto size = [](uint32_t step) {
    const auto d = static_cast<int64_t>(static_cast<int32_t>(step));
    return d < 0 ? -d : d;
  };
  return layer->by_columns != nullptr && size(s.du_x) > size(s.dv_x);
}

// One coordinate along the first row, as rotozoom_row_offsets walks it:
// each pixel one step on from the last, the first one step in.
void first_row(uint32_t start, uint32_t step, uint16_t* out) {
  auto c = static_cast<uint16_t>(start);
  for (int32_t x = 0; x < SCREEN_W; ++x) {
    c = static_cast<uint16_t>(c + step);
    out[x] = c;
  }
}

}  // namespace

void rotozoom_two_layers(const uint8_t* picture, const RotozoomLayer* first,
                         const RotozoomLayer* second, uint8_t* dest) {
  const RotozoomSteps s1 =
      rotozoom_steps(first->origin_u, first->origin_v, first->zoom, first->angle);
  const RotozoomSteps s2 =
      rotozoom_steps(second->origin_u, second->origin_v, second->zoom, second->angle);
  const bool columns_1 = reads_columns(first, s1);
  const bool columns_2 = reads_columns(second, s2);
  const uint8_t* texture_1 = columns_1 ? first->by_columns : first->texture;
  const uint8_t* texture_2 = columns_2 ? second->by_columns : second->texture;
  // The 16-bit coordinates of every pixel of the row. Each row's walk
  // starts du_y, dv_y on from the last, so a pixel's coordinates are those
  // of the pixel above plus the column steps; only bits 8..15 are read, and
  // those of a 32-bit sum depend only on the low 16 bits of its terms.
  uint16_t u1[SCREEN_W], v1[SCREEN_W], u2[SCREEN_W], v2[SCREEN_W];
  first_row(s1.u_start, s1.du_x, u1);
  first_row(s1.v_start, s1.dv_x, v1);
  first_row(s2.u_start, s2.du_x, u2);
  first_row(s2.v_start, s2.dv_x, v2);
  const auto du1 = static_cast<uint16_t>(s1.du_y), dv1 = static_cast<uint16_t>(s1.dv_y);
  const auto du2 = static_cast<uint16_t>(s2.du_y), dv2 = static_cast<uint16_t>(s2.dv_y);
  // The offset's high byte is the texture row: u, or v in a copy by columns.
  uint16_t* hi1 = columns_1 ? v1 : u1;
  uint16_t* lo1 = columns_1 ? u1 : v1;
  uint16_t* hi2 = columns_2 ? v2 : u2;
  uint16_t* lo2 = columns_2 ? u2 : v2;
  uint16_t offsets_1[SCREEN_W], offsets_2[SCREEN_W];
  for (int32_t y = 0; y < SCREEN_H; ++y) {
    const uint8_t* pic = picture + y * SCREEN_W;
    uint8_t* row = dest + y * SCREEN_W;
    for (int32_t x = 0; x < SCREEN_W; ++x) {
      offsets_1[x] = static_cast<uint16_t>((hi1[x] & 0xFF00u) | (lo1[x] >> 8));
      offsets_2[x] = static_cast<uint16_t>((hi2[x] & 0xFF00u) | (lo2[x] >> 8));
    }
    for (int32_t x = 0; x < SCREEN_W; ++x) {
      const uint8_t p = pic[x];
      if (p != 0) {
        row[x] = p;
        continue;
      }
      row[x] = light_table[texture_1[offsets_1[x]] * 256 + texture_2[offsets_2[x]]];
    }
    for (int32_t x = 0; x < SCREEN_W; ++x) {
      u1[x] = static_cast<uint16_t>(u1[x] + du1);
      v1[x] = static_cast<uint16_t>(v1[x] + dv1);
      u2[x] = static_cast<uint16_t>(u2[x] + du2);
      v2[x] = static_cast<uint16_t>(v2[x] + dv2);
    }
  }
}

void rotozoom_keyed(const uint8_t* source, uint8_t* dest, uint8_t key, int32_t angle,
                    int32_t zoom_index, int32_t half_height, int32_t half_width) {
  int32_t a = (360 - angle % 360) % 360;
  if (zoom_index < 0) zoom_index = 0;
  if (zoom_index > 359) zoom_index = 359;
  if (half_height > 100) half_height = 100;
  if (half_width > 160) half_width = 160;
  if (half_height <= 0 || half_width <= 0) return;
  const int32_t c = cos_table[a];
  const int32_t s = sin_table[a];
  const int32_t z = zoom_table[zoom_index];
  // The per-column products do not depend on the row: one table per call,
  // already times the zoom. (p - q) * z is p * z - q * z in 32-bit
  // wrap-around arithmetic, so the row's part is multiplied once per row.
  const auto uz = static_cast<uint32_t>(z);
  uint32_t col_cz[320];
  uint32_t col_sz[320];
  for (int32_t i = -half_width; i < half_width; ++i) {
    col_cz[i + 160] = static_cast<uint32_t>((c * i) >> 10) * uz;
    col_sz[i + 160] = static_cast<uint32_t>((s * i) >> 10) * uz;
  }
  int32_t source_at[320];  // the picture byte of each column, -1 outside the window
  for (int32_t j = -half_height; j < half_height; ++j) {
    uint8_t* out = dest + (j + 100) * 320 + 160;
    // Only pixels holding the key change: a row without one is passed over.
    if (!holds_key(out - half_width, 2 * half_width, key)) continue;
    const uint32_t row_sz = static_cast<uint32_t>((s * j) >> 10) * uz;
    const uint32_t row_cz = static_cast<uint32_t>((c * j) >> 10) * uz;
    // The picture positions of the whole row first, as vector operations.
    for (int32_t i = -half_width; i < half_width; ++i) {
      const int32_t sx = static_cast<int32_t>(col_cz[i + 160] - row_sz) >> 10;
      const int32_t sy = static_cast<int32_t>(col_sz[i + 160] + row_cz) >> 10;
      // The window leaves out the picture's first two columns and rows.
      const bool outside = sx <= -159 || sx >= 160 || sy <= -99 || sy >= 100;
      source_at[i + 160] = outside ? -1 : (sy + 100) * 320 + sx + 160;
    }
    for (int32_t i = -half_width; i < half_width; ++i) {
      if (out[i] != key) continue;
      const int32_t at = source_at[i + 160];
      if (at < 0) continue;
      const uint8_t p = source[at];
      if (p != 0) out[i] = p;
    }
  }
}

}  // namespace vexil
