// The start-up lookup tables: their quoted entries, ranges and the random draws they take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/rand.h"
#include "effects/tables.h"
#include "support/frames.h"

namespace vexil {
namespace {

// One spot check: the entry at `index` of the table starting at `values` must equal `expected`.
// `table` is only printed when the check fails.
struct Entry {
  const char* table;
  const int32_t* values;
  int index;
  int32_t expected;
};

// Rebuilds the sine, zoom, row-offset and view tables before each TEST_F. The plain TESTs further
// down don't use it and call the builders they need themselves.
class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    make_rotation_tables();
    make_wobble_tables();
    make_degree_tables();
    make_view_tables();
  }
};

TEST_F(TablesTest, QuotedEntries) {
  // The values pin truncation toward zero and the inexact pi. `rot_sin` at 1 is 256 * sin(0.0245)
  // = 6.28, kept as 6. `cos` at 270 uses the angle 4.71, just short of three quarters of a turn,
  // so 1024 * cos gives -2.4 and the entry is -2, not 0. The wobble tables round up instead: 80 *
  // sin(0.0245) = 1.96 becomes 2.
  const Entry entries[] = {
      {"rot_sin", rot_sin_table, 0, 0},        {"rot_sin", rot_sin_table, 1, 6},
      {"rot_sin", rot_sin_table, 2, 12},       {"rot_sin", rot_sin_table, 3, 18},
      {"rot_sin", rot_sin_table, 4, 25},       {"rot_sin", rot_sin_table, 64, 256},
      {"rot_sin", rot_sin_table, 128, 0},      {"rot_sin", rot_sin_table, 192, -256},
      {"rot_cos", rot_cos_table, 0, 256},      {"rot_cos", rot_cos_table, 64, 0},
      {"rot_cos", rot_cos_table, 128, -256},   {"rot_sin_perp", rot_sin_perp_table, 0, 255},
      {"rot_sin_perp", rot_sin_perp_table, 128, -255},
      {"rot_cos_perp", rot_cos_perp_table, 0, 0},
      {"rot_cos_perp", rot_cos_perp_table, 64, -255},
      {"rot_cos_perp", rot_cos_perp_table, 192, 255},
      {"wobble_x", wobble_table_x, 0, 0},      {"wobble_x", wobble_table_x, 1, 2},
      {"wobble_x", wobble_table_x, 2, 4},      {"wobble_x", wobble_table_x, 3, 6},
      {"wobble_x", wobble_table_x, 64, 80},    {"wobble_x", wobble_table_x, 128, 0},
      {"wobble_x", wobble_table_x, 192, -79},  {"cos", cos_table, 0, 1024},
      {"cos", cos_table, 90, 0},               {"cos", cos_table, 180, -1023},
      {"cos", cos_table, 270, -2},             {"cos", cos_table, 359, 1023},
      {"sin", sin_table, 0, 0},                {"sin", sin_table, 90, 1023},
      {"sin", sin_table, 180, 1},              {"sin", sin_table, 270, -1023},
      {"sin", sin_table, 359, -21},
  };
  for (const Entry& e : entries)
    EXPECT_EQ(e.values[e.index], e.expected) << e.table << "[" << e.index << "]";
}

TEST_F(TablesTest, WobbleRangesAreLopsided) {
  // Start values lie outside the range on the wrong side, so the first entry replaces them all.
  int min_x = 1000, max_x = -1000, min_y = 1000, max_y = -1000;
  for (int i = 0; i < 256; ++i) {
    min_x = std::min(min_x, wobble_table_x[i]);
    max_x = std::max(max_x, wobble_table_x[i]);
    min_y = std::min(min_y, wobble_table_y[i]);
    max_y = std::max(max_y, wobble_table_y[i]);
    // Rounding up lifts the lowest value, a hair above -80, to -79, while the highest, a hair
    // below 80, becomes 80.
    EXPECT_NE(wobble_table_x[i], -80) << i;
  }
  EXPECT_EQ(min_x, -79);
  EXPECT_EQ(max_x, 80);
  EXPECT_EQ(min_y, -39);
  EXPECT_EQ(max_y, 40);
}

TEST_F(TablesTest, RowOffsetAndZoomTables) {
  for (int y = 0; y < 200; ++y) EXPECT_EQ(row_offset_table[y], 320 * y) << y;
  for (int i = 0; i < 360; ++i) EXPECT_EQ(zoom_table[i], 16 * (i + 1)) << i;
  // The zoom shifts its product right by 10, so 1024 at index 63 steps one source pixel per screen
  // pixel.
  EXPECT_EQ(zoom_table[63], 1024);
  EXPECT_EQ(zoom_table[359], 5760);
}

// Neighbouring floats just above 1 lie about 1.2e-7 apart, so seven decimals still tell them
// apart.
std::string seven_places(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7f", static_cast<double>(v));
  return text;
}

TEST_F(TablesTest, SecantTable) {
  // The true square root of 2 would print as 1.4142136; the slightly large angle step, multiplied
  // by 160, shows in the last places.
  EXPECT_EQ(seven_places(secant_table[0]), "1.4142140");
  EXPECT_EQ(seven_places(secant_table[320]), "1.4142140");
  EXPECT_EQ(secant_table[160], 1.0f);
  for (int k = 0; k <= 160; ++k) {
    // Exact equality: both halves must hold the same float, mirrored about index 160.
    EXPECT_EQ(secant_table[160 + k], secant_table[160 - k]) << k;
    // 1280 steps a turn, the degree a little off: within 1e-5 of the true secant.
    EXPECT_NEAR(secant_table[160 + k], 1.0 / std::cos(k * 2.0 * M_PI / 1280.0), 1e-5) << k;
  }
}

TEST_F(TablesTest, FineTablesMakeOneTurnIn1280Steps) {
  EXPECT_EQ(fine_cos_table[0], 1.0f);
  EXPECT_EQ(fine_sin_table[0], 0.0f);
  for (int i = 0; i < 1280; i += 7) {
    double a = i * 2.0 * M_PI / 1280.0;
    // The step's error is multiplied by i, so the tolerance has to cover the drift at the end of
    // the turn.
    EXPECT_NEAR(fine_cos_table[i], std::cos(a), 2e-5) << i;
    EXPECT_NEAR(fine_sin_table[i], std::sin(a), 2e-5) << i;
  }
}

TEST(TunnelTables, AnglesDepthsAndRadii) {
  std::vector<uint8_t> angle(64000), depth(64000);
  std::vector<float> radius(64000);
  // Scale 64 gives the depth numerator 64 * 64 = 4096 used in the cases below.
  make_tunnel_tables(64, angle.data(), depth.data(), radius.data());
  auto at = [](int x, int y) { return y * 320 + x; };

  struct AngleCase {
    int x, y;
    uint8_t expected;
  };
  // The angle factor is just under 128 / pi, so half a turn truncates to 127 and a quarter to 63.
  // Straight up is -63, stored in a byte as 193.
  const AngleCase angles[] = {
      {161, 100, 0}, {159, 100, 127}, {160, 101, 63}, {160, 99, 193}, {0, 100, 127}, {160, 100, 0},
  };
  for (const AngleCase& c : angles)
    EXPECT_EQ(angle[at(c.x, c.y)], c.expected) << c.x << "," << c.y;

  // Pixels at a whole distance r straight from the centre: depth 4096 / r, low byte.
  struct DepthCase {
    int x, y, r;
    uint8_t expected;
  };
  // For r 3, 4096 / 3 = 1365, and 1365 - 5 * 256 = 85. Radius 0 skips the division and keeps 4096,
  // whose low byte is 0.
  const DepthCase depths[] = {
      {160, 100, 0, 0},  {161, 100, 1, 0},   {162, 100, 2, 0},  {163, 100, 3, 85},
      {164, 100, 4, 0},  {168, 100, 8, 0},   {176, 100, 16, 0}, {177, 100, 17, 240},
      {160, 0, 100, 40}, {0, 100, 160, 25},  {160, 60, 40, 102},
  };
  for (const DepthCase& c : depths) {
    EXPECT_EQ(depth[at(c.x, c.y)], c.expected) << "r " << c.r;
    EXPECT_EQ(radius[at(c.x, c.y)], static_cast<float>(c.r)) << "r " << c.r;
  }
  EXPECT_EQ(radius[at(163, 104)], 5.0f);
  EXPECT_EQ(radius[at(161, 101)], static_cast<float>(std::sqrt(2.0)));
  // A radius of 1.41 truncates to 1: depth 4096, low byte 0.
  EXPECT_EQ(depth[at(161, 101)], 0);
  // Angles run -127..127 only, so no pixel holds 128.
  for (int p = 0; p < 64000; ++p) ASSERT_NE(angle[p], 128) << p;
}

TEST(FlickerTable, FirstDrawsOfTheRun) {
  demo_rand_state = 1;
  // The counter isn't reset here, so the test compares a difference.
  uint64_t draws_before = demo_rand_draws;
  make_flicker_table();
  const int32_t first[] = {21, 29, 16, 26, 26, 26, 17, 26, 19, 21};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(flicker_table[i], first[i]) << i;
  // Every entry is one draw taken to 15..30, in the order drawn.
  testing::RandReplay replay{1};
  // The replay starts from the same seed, 1. A single extra or missing draw shifts what follows,
  // so the loop stops at the first mismatch.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(flicker_table[i], replay.next() % 16 + 15) << i;
  // The next 50 draws are thrown away: 250 in all.
  discard_random_draws();
  EXPECT_EQ(demo_rand_draws - draws_before, 250u);
  for (int i = 0; i < 50; ++i) replay.next();
  // With the replay also 250 draws on, equal states mean later draws continue from the right
  // place.
  EXPECT_EQ(demo_rand_state, replay.state);
}

// The builders' pointers and the first 200 values behind each.
struct Snapshot {
  std::vector<const int32_t*> pointers;
  std::vector<int32_t> values;
};

// Reseeding makes the flicker draws repeat on each call. The values are copied out, so a second
// build can't change an earlier snapshot.
Snapshot build_and_snapshot() {
  demo_rand_state = 1;
  make_rotation_tables();
  make_wobble_tables();
  make_flicker_table();
  Snapshot s;
  s.pointers = {rot_sin_table,  rot_cos_table,  rot_sin_perp_table, rot_cos_perp_table,
                wobble_table_x, wobble_table_y, flicker_table};
  // The flicker test covers 200 entries, which sets the length here; the last 56 of each 256-entry
  // table are not compared.
  for (const int32_t* p : s.pointers) s.values.insert(s.values.end(), p, p + 200);
  return s;
}

TEST(Builders, RunningTwiceKeepsTablesAndStorage) {
  Snapshot first = build_and_snapshot();
  Snapshot second = build_and_snapshot();
  // Equal pointers show that a rebuild fills the same storage, so addresses taken earlier still
  // point at the tables.
  EXPECT_EQ(first.pointers, second.pointers);
  EXPECT_EQ(first.values, second.values);
}

}  // namespace
}  // namespace vexil
