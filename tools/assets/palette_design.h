// Colours, OKLab, palette ramps and nearest-colour matching for the data pack.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vexil::tools {

// An sRGB colour, components 0..1 (gamma encoded, as the VGA shows them).
struct Colour {
  float r, g, b;
};

Colour hex(uint32_t rgb);  // 0xRRGGBB
Colour mix(Colour a, Colour b, float t);
Colour scale(Colour a, float k);
Colour add(Colour a, Colour b);
float luma(Colour c);  // OKLab lightness

struct Lab {
  float l, a, b;
};
Lab to_oklab(Colour c);
Colour from_oklab(Lab c);

// The colour of a 6-bit palette entry.
Colour palette_colour(const uint8_t* palette6, int index);

// Entries first .. first + count - 1 of the palette run through the stops,
// evenly spaced, interpolated in OKLab; components rounded to 6 bits.
void palette_ramp(uint8_t* palette6, int first, int count, std::initializer_list<uint32_t> stops);
void palette_set(uint8_t* palette6, int index, uint32_t rgb);
// WCAG relative luminance of an sRGB colour, 0..1.
float relative_luminance(Colour c);
// The flash of a scene's palette: every entry turned to the opposite hue at
// the same luminance (with less chroma where the gamut or a saturated red
// would need it), so a flash frame changes the colours but not the light.
void palette_flash(const uint8_t* src, uint8_t* dst);

// Nearest palette entry in OKLab among the allowed entries, with a lazily
// filled 64x64x64 cube (one cell per 6-bit DAC colour) for speed.
struct ColourMatch {
  Lab lab[256];
  uint8_t allowed[256];
  std::vector<int16_t> cube;  // -1 while not looked up
};
void match_init(ColourMatch* m, const uint8_t* palette6, const uint8_t* allowed);
int match_exact(const ColourMatch* m, Lab c);
int match_cube(ColourMatch* m, Colour c);

}  // namespace vexil::tools
