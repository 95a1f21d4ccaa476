// The lookup tables of the effects, built once at start-up, and their running indexes.
#include "effects/tables.h"

#include <cmath>

#include "common/numeric.h"
#include "common/rand.h"

namespace vexil {

namespace {

// Storage of the tables the builders hand out by pointer. Keeping it static
// lets a builder run again (tests start up more than once) without leaking.
int32_t rot_sin_storage[256];
int32_t rot_cos_storage[256];
int32_t rot_sin_perp_storage[256];
int32_t rot_cos_perp_storage[256];
int32_t wobble_x_storage[256];
int32_t wobble_y_storage[256];
int32_t flicker_storage[200];
int32_t discarded_draws[50];

// The show's constants; the inexact ones define the tables.
constexpr double ROT_PI = 3.14159265;
constexpr double ROT_QUARTER_TURN = 1.571;
constexpr double WOBBLE_PI = 3.1416;
constexpr double TURN_STEPS_256 = 0.0078125;
constexpr double DEGREE = 0.01744444444444445;  // 3.14 / 180
constexpr double TUNNEL_ANGLE_SCALE = 40.74366541323608;  // a little below 128 / pi

}  // namespace

int32_t* rot_sin_table = nullptr;
int32_t* rot_cos_table = nullptr;
int32_t* rot_sin_perp_table = nullptr;
int32_t* rot_cos_perp_table = nullptr;
int32_t* wobble_table_x = nullptr;
int32_t* wobble_table_y = nullptr;
int32_t cos_table[360];
int32_t sin_table[360];
int32_t row_offset_table[200];
int32_t zoom_table[360];
int32_t* flicker_table = nullptr;
float fine_cos_table[1280];
float fine_sin_table[1280];
float secant_table[321];

int flicker_index = 0;
int wobble_phase_x = 0;
int wobble_phase_y = 0;
int wobble_x = 0;
int wobble_y = 0;

void make_rotation_tables() {
  rot_sin_table = rot_sin_storage;
  rot_cos_table = rot_cos_storage;
  rot_sin_perp_table = rot_sin_perp_storage;
  rot_cos_perp_table = rot_cos_perp_storage;
  for (int i = 0; i < 256; ++i) {
    double a = i * ROT_PI * TURN_STEPS_256;
    rot_sin_table[i] = trunc_to_int(256.0 * std::sin(a));
    rot_cos_table[i] = trunc_to_int(256.0 * std::cos(a));
    // A quarter turn taken as 1.571, so the perpendicular peaks at 255.
    rot_sin_perp_table[i] = trunc_to_int(256.0 * std::sin(a + ROT_QUARTER_TURN));
    rot_cos_perp_table[i] = trunc_to_int(256.0 * std::cos(a + ROT_QUARTER_TURN));
  }
}

void make_wobble_tables() {
  wobble_table_x = wobble_x_storage;
  wobble_table_y = wobble_y_storage;
  for (int i = 0; i < 256; ++i) {
    double s = std::sin(i * WOBBLE_PI * TURN_STEPS_256);
    // Rounded up, so x runs -79..80 and y -39..40.
    wobble_table_x[i] = trunc_to_int(std::ceil(80.0 * s));
    wobble_table_y[i] = trunc_to_int(std::ceil(40.0 * s));
  }
}

void make_degree_tables() {
  for (int i = 0; i < 360; ++i) {
    double b = i * DEGREE;
    cos_table[i] = trunc_to_int(1024.0 * std::cos(b));
    sin_table[i] = trunc_to_int(1024.0 * std::sin(b));
  }
  for (int y = 0; y < 200; ++y) row_offset_table[y] = 320 * y;
  // A single-precision running value; 1/64 steps stay exact, so entry i is 16 * (i + 1).
  float v = 0.015625f;
  for (int i = 0; i < 360; ++i) {
    zoom_table[i] = trunc_to_int(v * 1024.0f);
    v += 0.015625f;
  }
}

void make_tunnel_tables(int scale, uint8_t* angle_out, uint8_t* depth_out, float* radius_out) {
  // 32-bit product, as the original's registers; r is at least 1 where it divides.
  const int32_t numerator = wrap_mul(scale, 64);
  for (int p = 0; p < 64000; ++p) {
    int x = p % 320 - 160;
    int y = p / 320 - 100;
    float radius = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y)));
    radius_out[p] = radius;
    // atan2 of 0, 0 is 0, so the centre pixel has angle 0.
    angle_out[p] = static_cast<uint8_t>(
        trunc_to_int(std::atan2(static_cast<double>(y), static_cast<double>(x)) * TUNNEL_ANGLE_SCALE));
    int32_t r = trunc_to_int(radius);
    int32_t depth = r != 0 ? numerator / r : numerator;
    // Only the low byte is kept: with scale 64 the depth wraps for r <= 16.
    depth_out[p] = static_cast<uint8_t>(depth);
  }
}

void make_flicker_table() {
  flicker_table = flicker_storage;
  for (int i = 0; i < 200; ++i) flicker_table[i] = demo_rand() % 16 + 15;
}

void discard_random_draws() {
  // Kept nowhere: the draws only move the generator on for the rest of the show.
  for (int i = 0; i < 50; ++i) discarded_draws[i] = demo_rand();
}

void make_view_tables() {
  // Both factors are single-precision constants; the product and everything
  // after it are computed in double. 1280 steps make one turn.
  const double step = static_cast<double>(0.28125f) * static_cast<double>(0.0174533f);
  for (int i = 0; i < 1280; ++i) {
    fine_cos_table[i] = static_cast<float>(std::cos(i * step));
    fine_sin_table[i] = static_cast<float>(std::sin(i * step));
  }
  for (int k = 0; k <= 160; ++k) {
    float secant = static_cast<float>(1.0 / std::cos(k * step));
    secant_table[160 + k] = secant;
    secant_table[160 - k] = secant;
  }
}

}  // namespace vexil
