// Colour arithmetic, OKLab conversion, palette ramps and nearest-colour search.
#include "palette_design.h"

#include <algorithm>
#include <cmath>

namespace vexil::tools {

// Turns packed RGB into gamma-encoded floats and carries colours through linear light to OKLab and
// back, which the ramps, the flash and the nearest-entry search build on. Palettes are 768 bytes,
// three components of 0..63 per entry. The search keeps its state in a ColourMatch: match_init
// stores the palette as Lab values, match_exact scans them and match_cube caches what the scan
// finds.
Colour hex(uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f};
}
Colour mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour scale(Colour a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Colour add(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

namespace {

float to_linear(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
// The clamp here is what clips from_oklab to the gamut, one channel at a time: a linear 1.2 comes
// out as 1.0.
float to_srgb(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

}  // namespace

Lab to_oklab(Colour c) {
  float r = to_linear(c.r), g = to_linear(c.g), b = to_linear(c.b);
  float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
  float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
  float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

Colour from_oklab(Lab c) {
  float l = c.l + 0.3963377774f * c.a + 0.2158037573f * c.b;
  float m = c.l - 0.1055613458f * c.a - 0.0638541728f * c.b;
  float s = c.l - 0.0894841775f * c.a - 1.2914855480f * c.b;
  // Cubing undoes the cube root in to_oklab and keeps the sign, so out-of-gamut values reach
  // to_srgb and are clipped there.
  l = l * l * l, m = m * m * m, s = s * s * s;
  return {to_srgb(4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s),
          to_srgb(-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s),
          to_srgb(-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s)};
}

float luma(Colour c) { return to_oklab(c).l; }

Colour palette_colour(const uint8_t* palette6, int index) {
  return {palette6[3 * index] / 63.0f, palette6[3 * index + 1] / 63.0f, palette6[3 * index + 2] / 63.0f};
}

void palette_set(uint8_t* palette6, int index, uint32_t rgb) {
  Colour c = hex(rgb);
  palette6[3 * index] = static_cast<uint8_t>(std::lround(c.r * 63));
  palette6[3 * index + 1] = static_cast<uint8_t>(std::lround(c.g * 63));
  palette6[3 * index + 2] = static_cast<uint8_t>(std::lround(c.b * 63));
}

void palette_ramp(uint8_t* palette6, int first, int count, std::initializer_list<uint32_t> stops) {
  std::vector<Lab> labs;
  for (uint32_t s : stops) labs.push_back(to_oklab(hex(s)));
  int n = static_cast<int>(labs.size());
  for (int i = 0; i < count; ++i) {
    // t counts in stops: with 64 entries and 5 stops, entry 32 gets 32 / 63 * 4 = 2.03, just past
    // the third stop. A single entry takes the first stop.
    float t = count > 1 ? static_cast<float>(i) / (count - 1) * (n - 1) : 0.0f;
    // The last entry has t = n - 1; holding k at n - 2 gives it f = 1 instead of a read past the
    // end. At least two stops are needed.
    int k = std::min(static_cast<int>(t), n - 2);
    float f = t - k;
    Lab a = labs[k], b = labs[k + 1];
    Colour c = from_oklab({a.l + (b.l - a.l) * f, a.a + (b.a - a.a) * f, a.b + (b.b - a.b) * f});
    uint8_t* p = palette6 + 3 * (first + i);
    p[0] = static_cast<uint8_t>(std::lround(c.r * 63));
    p[1] = static_cast<uint8_t>(std::lround(c.g * 63));
    p[2] = static_cast<uint8_t>(std::lround(c.b * 63));
  }
}

float relative_luminance(Colour c) {
  return 0.2126f * to_linear(c.r) + 0.7152f * to_linear(c.g) + 0.0722f * to_linear(c.b);
}

void palette_flash(const uint8_t* src, uint8_t* dst) {
  for (int i = 0; i < 256; ++i) {
    Colour c = palette_colour(src, i);
    float y = relative_luminance(c);
    Lab lab = to_oklab(c);
    // The opposite hue at the chroma that fits the gamut and is not a
    // saturated red, then the lightness that gives back the same luminance.
    Colour best = c;
    // Chroma falls in twentieths from full; step 0 is grey and accepted unconditionally, so the
    // search ends with a result.
    for (int step_k = 20; step_k >= 0; --step_k) {
      float k = step_k / 20.0f;
      Lab turned{lab.l, -lab.a * k, -lab.b * k};
      float lo = 0.0f, hi = 1.0f;
      // Bisection on lightness: a result that is too dark raises lo, otherwise hi drops. 24
      // halvings narrow 0..1 to about 6e-8.
      for (int step = 0; step < 24; ++step) {
        float mid = 0.5f * (lo + hi);
        turned.l = mid;
        (relative_luminance(from_oklab(turned)) < y ? lo : hi) = mid;
      }
      turned.l = 0.5f * (lo + hi);
      Colour t = from_oklab(turned);
      // from_oklab clips to the gamut: a colour outside comes back elsewhere.
      Lab back = to_oklab(t);
      bool in_gamut = std::fabs(back.l - turned.l) + std::fabs(back.a - turned.a) + std::fabs(back.b - turned.b) < 0.004f;
      float sum = std::max(t.r, 0.0f) + std::max(t.g, 0.0f) + std::max(t.b, 0.0f);
      // Red means at least 70% of the component sum: 0.8, 0.1, 0.1 is rejected, 0.6, 0.2, 0.2
      // passes.
      bool red = t.r >= 0.7f * sum;
      if (step_k == 0 || (in_gamut && !red)) {
        best = t;
        break;
      }
    }
    uint8_t* p = dst + 3 * i;
    p[0] = static_cast<uint8_t>(std::lround(std::clamp(best.r, 0.0f, 1.0f) * 63));
    p[1] = static_cast<uint8_t>(std::lround(std::clamp(best.g, 0.0f, 1.0f) * 63));
    p[2] = static_cast<uint8_t>(std::lround(std::clamp(best.b, 0.0f, 1.0f) * 63));
  }
}

// Call again when the palette or the allowed set changes, since both are copied and the cube's
// answers depend on them. A null allowed admits all 256 entries.
void match_init(ColourMatch* m, const uint8_t* palette6, const uint8_t* allowed) {
  for (int i = 0; i < 256; ++i) {
    m->lab[i] = to_oklab(palette_colour(palette6, i));
    m->allowed[i] = allowed ? allowed[i] : 1;
  }
  m->cube.assign(64 * 64 * 64, -1);
}

// Squared distance is enough for ranking. Ties keep the lower index, and with no entry allowed the
// result is 0.
int match_exact(const ColourMatch* m, Lab c) {
  int best = 0;
  float best_d = 1e30f;
  for (int i = 0; i < 256; ++i) {
    if (!m->allowed[i]) continue;
    float dl = c.l - m->lab[i].l, da = c.a - m->lab[i].a, db = c.b - m->lab[i].b;
    float d = dl * dl + da * da + db * db;
    if (d < best_d) best_d = d, best = i;
  }
  return best;
}

int match_cube(ColourMatch* m, Colour c) {
  auto cell = [](float v) { return std::clamp(static_cast<int>(v * 63.0f + 0.5f), 0, 63); };
  int r = cell(c.r), g = cell(c.g), b = cell(c.b);
  int16_t& slot = m->cube[(r * 64 + g) * 64 + b];
  // The scan uses the cell's own colour, not c, so the cached answer does not depend on which
  // colour reached the cell first.
  if (slot < 0) slot = static_cast<int16_t>(match_exact(m, to_oklab({r / 63.0f, g / 63.0f, b / 63.0f})));
  return slot;
}

}  // namespace vexil::tools
