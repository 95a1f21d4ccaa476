// The keyed rotozoom of scene 7 and the mirrored floor of scene 10 against pixel-by-pixel models of their rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "common/page.h"
#include "effects/tables.h"
#include "scenes/scene_puzzle_floor.h"
#include "effects/rotozoom.h"

namespace vexil {
namespace {

void ensure_tables() {
  // The static flag outlives the call, so the tables are built once however many tests run and in
  // whichever order.
  static bool built = false;
  if (!built) {
    make_degree_tables();
    make_view_tables();
    built = true;
  }
}

// Row j outside, column i inside, each product shifted right by 10 in 32-bit
// signed arithmetic, the window -159 < sx < 160, -99 < sy < 100.
void model_rotozoom_keyed(const uint8_t* source, uint8_t* dest, uint8_t key, int angle,
                          int zoom_index, int half_height, int half_width) {
  // The turn runs backwards and stays in 0..359: angle 90 reads entry 270, and the outer % 360
  // brings angle 0 back from 360 to 0.
  const int a = (360 - angle) % 360;
  const int32_t c = cos_table[a], s = sin_table[a], z = zoom_table[zoom_index];
  for (int j = -half_height; j < half_height; ++j)
    for (int i = -half_width; i < half_width; ++i) {
      const int32_t sx = ((((c * i) >> 10) - ((s * j) >> 10)) * z) >> 10;
      // Shifting before adding matters: products 600 and 600 give 0 + 0 here, but 1 if added
      // first, which would pick another texel.
      const int32_t sy = (z * (((s * i) >> 10) + ((c * j) >> 10))) >> 10;
      if (!(-159 < sx && sx < 160 && -99 < sy && sy < 100)) continue;
      // The window keeps this index within 642..63999, so the source needs no further bounds
      // check.
      const uint8_t p = source[(sy + 100) * 320 + sx + 160];
      if (p == 0) continue;
      uint8_t& d = dest[(j + 100) * 320 + i + 160];
      if (d == key) d = p;
    }
}

TEST(RotozoomKeyedModel, MatchesTheModelForAnyAngleZoomAndHalfSizes) {
  ensure_tables();
  std::mt19937 gen(31);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  std::vector<uint8_t> source(PAGE_BYTES);
  for (auto& p : source) p = static_cast<uint8_t>(gen() % 5 == 0 ? 0 : gen());
  std::vector<uint8_t> background(PAGE_BYTES);
  // About five pixels in eight hold 2, the key of every third case, so both the replaced and the
  // kept pixels are well represented.
  for (auto& p : background) p = static_cast<uint8_t>(gen() % 2 ? 2 : gen() % 4);
  for (int k = 0; k < 60; ++k) {
    // The first four cases fix the quarter turns at one zoom, and the first eight cover the whole
    // page; the rest are drawn at random.
    const int angle = k < 4 ? k * 90 : pick(0, 359);
    const int zoom = k < 4 ? 30 : pick(0, 359);
    const int hh = k < 8 ? 100 : pick(1, 100);
    const int hw = k < 8 ? 160 : pick(1, 160);
    const uint8_t key = static_cast<uint8_t>(k % 3 == 0 ? 2 : pick(0, 3));
    std::vector<uint8_t> code = background, model = background;
    rotozoom_keyed(source.data(), code.data(), key, angle, zoom, hh, hw);
    model_rotozoom_keyed(source.data(), model.data(), key, angle, zoom, hh, hw);
    ASSERT_EQ(code, model) << "angle " << angle << " zoom " << zoom << " half " << hh << "x" << hw;
  }
}

// Rows 100..199 from the view index and its mirror 199 - y: ray lengths and
// ends as stored floats, the steps across the row in double, 18 fraction bits.
void model_floor(int cam_x, int cam_z, int c, int d, int e, const uint8_t* tile,
                 const uint8_t* shade, uint8_t* dest) {
  // The row's ends lie 160 index units either side of the view, wrapped to 0..1279: view 100 gives
  // left 1220, and view 1200 gives right 80.
  int left = d - 160;
  if (left < 0) left += 1280;
  int right = d + 160;
  if (right >= 1280) right -= 1280;
  const float S = secant_table[0];
  for (int y = 100; y <= 199; ++y) {
    // The divisor grows by one a row: with c = 110 and e = 64 the distance falls from 7040 / 10 =
    // 704 at row 100 to 7040 / 109 at row 199. A c of 100 would divide by zero on row 100.
    const float dist = static_cast<float>(e * c) / static_cast<float>(c + y - 200);
    const float ds = dist * S;
    const float pl = ds * fine_cos_table[left];
    const float xl = pl + static_cast<float>(cam_x);
    const float ql = ds * fine_sin_table[left];
    const float zl = static_cast<float>(cam_z) - ql;
    const float pr = ds * fine_cos_table[right];
    const float xr = pr + static_cast<float>(cam_x);
    const float qr = ds * fine_sin_table[right];
    const float zr = static_cast<float>(cam_z) - qr;
    int32_t u = static_cast<int32_t>(static_cast<double>(xl) * 262144);
    int32_t v = static_cast<int32_t>(static_cast<double>(zl) * 262144);
    // The span is divided by 320, not 319, so column 319 ends one step short of the right-hand
    // ray.
    const int32_t du =
        static_cast<int32_t>((static_cast<double>(xr) - static_cast<double>(xl)) / 320 * 262144);
    const int32_t dv =
        static_cast<int32_t>((static_cast<double>(zr) - static_cast<double>(zl)) / 320 * 262144);
    for (int x = 0; x < 320; ++x) {
      // The mask repeats a 64x64 tile and also wraps negative coordinates, -1 becoming 63; the
      // tile's rows are still 320 bytes apart.
      const int tx = (u >> 18) & 63, ty = (v >> 18) & 63;
      const uint8_t texel = tile[ty * 320 + tx];
      const uint8_t colour = light_table[texel * 256 + shade[y * 320 + x]];
      dest[y * 320 + x] = colour;
      // Row 100 is copied to row 99 and row 199 to row 0. The upper half reuses the finished
      // colour, so its own shade bytes are not read.
      dest[(199 - y) * 320 + x] = colour;
      u += du;
      v += dv;
    }
  }
}

TEST(FloorMirrorModel, MatchesTheModelAtEveryViewIndexTheSceneUses) {
  ensure_tables();
  std::vector<uint8_t> saved(LIGHT_TABLE_BYTES);
  std::memcpy(saved.data(), light_table, LIGHT_TABLE_BYTES);
  std::mt19937 gen(8);
  for (int i = 0; i < 65536; ++i) light_table[i] = static_cast<uint8_t>(gen());
  std::vector<uint8_t> tile(PAGE_BYTES), shade(PAGE_BYTES);
  for (auto& p : tile) p = static_cast<uint8_t>(gen());
  for (auto& p : shade) p = static_cast<uint8_t>(gen());
  // The scene steps the index by 3 from 1277, so over its run it meets
  // every index from 1 to 1280.
  for (int view = 1; view <= 1280; view += 1) {
    // The two pages start with different fill bytes, so a pixel that neither side writes fails the
    // comparison too.
    std::vector<uint8_t> code(PAGE_BYTES, 7), model(PAGE_BYTES, 9);
    floor_mirror(1000, 1000, 110, view, 64, tile.data(), shade.data(), code.data());
    model_floor(1000, 1000, 110, view, 64, tile.data(), shade.data(), model.data());
    ASSERT_EQ(code, model) << "view " << view;
  }
  std::memcpy(light_table, saved.data(), LIGHT_TABLE_BYTES);
}

}  // namespace
}  // namespace vexil
