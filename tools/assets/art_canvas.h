// The drawing kit of the data pack: an sRGB canvas, shapes, noise, text and quantizing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "font.h"
#include "palette_design.h"

namespace vexil::tools {

// A picture being drawn: colour and coverage per pixel, and pixels whose
// palette index is fixed (key colours), -1 where it is not.
struct Canvas {
  int w = 0, h = 0;
  std::vector<Colour> rgb;
  std::vector<float> alpha;
  std::vector<int16_t> force;
};

void canvas_init(Canvas* c, int w, int h, Colour fill, float alpha);
Colour& pixel(Canvas* c, int x, int y);
// Paints col over (x, y) with coverage a; the pixel's coverage grows too.
void blend(Canvas* c, int x, int y, Colour col, float a);
void set_force(Canvas* c, int x, int y, int index);

// Colour at t (0..1) along evenly spaced stops, interpolated in sRGB.
Colour grad(float t, std::initializer_list<uint32_t> stops);
Colour grad_v(float t, const std::vector<uint32_t>& stops);

void fill_rect(Canvas* c, float x0, float y0, float x1, float y1, Colour col, float a);
void fill_disc(Canvas* c, float cx, float cy, float r, Colour col, float a);
void draw_ring(Canvas* c, float cx, float cy, float r, float width, Colour col, float a);
void draw_line(Canvas* c, float x0, float y0, float x1, float y1, float width, Colour col, float a);
// A bevelled panel: face colour, lighter top-left edge, darker bottom-right.
void bevel_rect(Canvas* c, int x0, int y0, int x1, int y1, int edge, Colour face, Colour light, Colour dark);

// Deterministic noise: the show's art is seeded, never timed.
uint32_t hash32(uint32_t x);
float hash01(int x, int y, uint32_t seed);
// Value noise tiling with the period (in cells), smooth between cells.
float vnoise(float x, float y, int period, uint32_t seed);
float fbm(float x, float y, int period, int octaves, uint32_t seed);
struct Rng {
  uint64_t state;
};
uint32_t rng_next(Rng* r);
float rng_float(Rng* r);  // 0..1

float frac(float v);  // v - floor(v)

// Strength 0..1 of the lines of a floor grid seen in perspective at (x, y):
// rows below the horizon lie at depth z_scale / rows, cells are cell units
// wide, moved phase cells toward the viewer. 0 above the horizon.
float floor_grid(int x, int y, int horizon, float z_scale, float cell, float phase);

// Text laid out to fit a box, centred on (cx, cy) (align -1: left edge at cx, 1: right edge at cx).
struct TextStyle {
  std::vector<uint32_t> fill;  // top to bottom of the ink
  uint32_t outline = 0x000000;
  int outline_px = 0;
  uint32_t glow = 0x000000;
  int glow_px = 0;
  float glow_a = 0.0f;
  bool hollow = false;  // only the outline is drawn; the letters' inside stays clear
};
TextStyle text_style(std::vector<uint32_t> fill, uint32_t outline, int outline_px);
int draw_text(Canvas* c, const char* text, FontFace face, int max_size, int tracking, float cx, float cy,
              int max_w, int max_h, int align, const TextStyle& style);

// Environment map: a chrome sphere seen from the front. The centre is the
// normal facing the viewer; sky above, horizon band, ground below, and a
// highlight spot of the given size.
struct EnvStyle {
  std::vector<uint32_t> sky, ground;
  uint32_t horizon, spot;
  float spot_size, spot_x, spot_y;
  int grid;  // cells of a reflected floor grid, 0 for none
  uint32_t grid_colour;
};
void env_map(Canvas* c, const EnvStyle& s);

// Into colour indexes: nearest allowed palette entry in OKLab after an
// ordered dither of the given amplitude; forced pixels keep their index; with
// transparent_zero, pixels of coverage below one half become 0.
void quantize(const Canvas* c, const uint8_t* palette6, const uint8_t* allowed, float dither,
              bool transparent_zero, uint8_t* out);

}  // namespace vexil::tools
