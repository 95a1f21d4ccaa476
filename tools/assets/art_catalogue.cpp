// Every picture and colour table the show opens, with its size, palette and index rules.
#include "art_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vexil::tools {

namespace {

constexpr int Z = PIC_ZERO_CLEAR;
constexpr int NZ = PIC_NO_ZERO;
constexpr int FLASH = PIC_FLASH;
constexpr float BACK = 0.035f;  // dither of full-screen pictures
constexpr float TEX = 0.02f;    // of textures
constexpr float FLAT = 0.0f;    // of captions and sprites

#define PIC(name, w, h, pal, fn, var, lo, hi, ex, fl, di, sheet) \
  {name, w, h, pal, pal, fn, nullptr, var, lo, hi, ex, fl, di, sheet}
#define PIC2(name, w, h, dpal, fpal, fn, var, fl, di, sheet) \
  {name, w, h, dpal, fpal, fn, nullptr, var, 0, 255, -1, fl, di, sheet}
#define SWATCH(name, pal, fl) {name, 16, 16, pal, pal, nullptr, art_swatch, 0, 0, 255, -1, fl, 0, nullptr}

}  // namespace

const PictureRow PICTURE_ROWS[] = {
    // Opening: the logo's palette is the scene's; colour 1 of the backdrop is the tunnel.
    PIC("cyberpnk.gif", 220, 60, PAL_OPENING, art_opening_logo, 0, 0, 255, -1, Z, FLAT, nullptr),
    PIC("vexil00.gif", 320, 200, PAL_OPENING, art_opening_backdrop, 0, 0, 255, 1, 0, BACK, "cyberpnk.gif"),
    PIC("introwrl.gif", 256, 256, PAL_OPENING, art_opening_tunnel, 0, 0, 255, -1, 0, TEX, "cyberpnk.gif"),
    PIC("boxtxt.gif", 128, 128, PAL_OPENING, art_opening_box, 0, 0, 255, -1, 0, TEX, "cyberpnk.gif"),
    // Star.
    SWATCH("imgpal.gif", PAL_STAR, 0),
    SWATCH("negpal.gif", PAL_STAR, FLASH),
    PIC("play00.gif", 320, 200, PAL_STAR, art_star_backdrop, 0, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play01.gif", 320, 200, PAL_STAR, art_star_backdrop, 1, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play02.gif", 320, 200, PAL_STAR, art_star_backdrop, 2, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play03.gif", 320, 200, PAL_STAR, art_star_backdrop, 3, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play04.gif", 320, 200, PAL_STAR, art_star_backdrop, 4, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play05.gif", 320, 200, PAL_STAR, art_star_backdrop, 5, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play06.gif", 320, 200, PAL_STAR, art_star_backdrop, 6, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play07.gif", 320, 200, PAL_STAR, art_star_backdrop, 7, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play08.gif", 320, 200, PAL_STAR, art_star_backdrop, 8, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play09.gif", 320, 200, PAL_STAR, art_star_backdrop, 9, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play10.gif", 320, 200, PAL_STAR, art_star_backdrop, 10, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play11.gif", 320, 200, PAL_STAR, art_star_backdrop, 11, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("play12.gif", 320, 200, PAL_STAR, art_star_backdrop, 12, 0, 255, -1, 0, BACK, "imgpal.gif"),
    PIC("dravopt.gif", 320, 200, PAL_STAR, art_star_overlay, 0, 0, 255, -1, Z, FLAT, "imgpal.gif"),
    PIC("tip.gif", 140, 60, PAL_STAR, art_star_caption, 0, 0, 255, -1, Z, FLAT, "imgpal.gif"),
    PIC("phongmap.gif", 256, 256, PAL_STAR, art_env, ENV_PHONG, 0, 255, -1, 0, TEX, "imgpal.gif"),
    // Spike: drawn in the zorpal layout, which rorpal and infpal share.
    SWATCH("zorpal.gif", PAL_ZOR, 0),
    SWATCH("rorpal.gif", PAL_ROR, 0),
    SWATCH("infpal.gif", PAL_INF, 0),
    PIC("clip00.gif", 320, 200, PAL_ZOR, art_spike_backdrop, 0, 0, 255, -1, 0, BACK, "zorpal.gif"),
    PIC("clip01.gif", 320, 200, PAL_ZOR, art_spike_backdrop, 1, 0, 255, -1, 0, BACK, "zorpal.gif"),
    PIC("clip02.gif", 320, 200, PAL_ZOR, art_spike_backdrop, 2, 0, 255, -1, 0, BACK, "rorpal.gif"),
    PIC("clip03.gif", 320, 200, PAL_ZOR, art_spike_backdrop, 3, 0, 255, -1, 0, BACK, "rorpal.gif"),
    PIC("clip04.gif", 320, 200, PAL_ZOR, art_spike_backdrop, 4, 0, 255, -1, 0, BACK, "infpal.gif"),
    PIC("clip05.gif", 320, 200, PAL_ZOR, art_spike_backdrop, 5, 0, 255, -1, 0, BACK, "infpal.gif"),
    PIC("symbols.gif", 32, 244, PAL_ZOR, art_spike_symbols, 0, 0, 255, -1, Z, FLAT, "zorpal.gif"),
    PIC("spike.gif", 256, 256, PAL_ZOR, art_env, ENV_SPIKE, 0, 255, -1, 0, TEX, "zorpal.gif"),
    PIC2("cred00.gif", 300, 80, PAL_ZOR, PAL_ZOR, art_spike_credit, 0, Z, FLAT, "zorpal.gif"),
    PIC2("cred01.gif", 300, 80, PAL_ZOR, PAL_ROR, art_spike_credit, 1, Z, FLAT, "rorpal.gif"),
    PIC2("cred02.gif", 300, 80, PAL_ZOR, PAL_INF, art_spike_credit, 2, Z, FLAT, "infpal.gif"),
    // Title, shown again by the closing scene: entry 0 has blue 0.
    PIC("gorb2.gif", 320, 200, PAL_TITLE, art_title, 0, 0, 255, -1, 0, BACK, nullptr),
    // Prince: the textures are seen through "chunks\prince.tbl" in this palette.
    PIC("prince.gif", 320, 200, PAL_PRINCE, art_prince_backdrop, 0, 0, 255, -1, 0, BACK, nullptr),
    PIC("asmgfx.gif", 172, 300, PAL_PRINCE, art_prince_mask, 0, 0, 255, -1, Z, FLAT, "prince.gif"),
    PIC("ph00.gif", 200, 60, PAL_PRINCE, art_prince_caption, 0, 0, 255, -1, Z, FLAT, "prince.gif"),
    PIC("ph01.gif", 320, 30, PAL_PRINCE, art_prince_caption, 1, 0, 255, -1, Z, FLAT, "prince.gif"),
    PIC("ph02.gif", 160, 60, PAL_PRINCE, art_prince_caption, 2, 0, 255, -1, Z, FLAT, "prince.gif"),
    SWATCH("pnegpal.gif", PAL_PRINCE, FLASH),
    PIC("princep.gif", 256, 256, PAL_PRINCE, art_env, ENV_PRINCE, 0, 255, -1, 0, TEX, "prince.gif"),
    PIC("princew.gif", 256, 256, PAL_PRINCE, art_prince_marble, 0, 0, 255, -1, 0, TEX, "prince.gif"),
    PIC("princeg.gif", 256, 256, PAL_PRINCE, art_prince_gold, 0, 0, 255, -1, 0, TEX, "prince.gif"),
    // Brain: entries 0-126 are the brain's shades.
    PIC("brainb.gif", 320, 200, PAL_BRAIN, art_brain_backdrop, 0, 0, 255, -1, 0, BACK, nullptr),
    PIC("brain00.gif", 212, 70, PAL_BRAIN, art_brain_caption, 0, 0, 255, -1, Z, FLAT, "brainb.gif"),
    PIC("brain01.gif", 212, 100, PAL_BRAIN, art_brain_caption, 1, 0, 255, -1, Z, FLAT, "brainb.gif"),
    PIC("bstar.gif", 24, 24, PAL_BRAIN, art_brain_star, 0, 0, 255, -1, Z, FLAT, "brainb.gif"),
    // Glass ball: the rotozoomed picture never uses 0-2 (0 is skipped, 2 is the window key).
    PIC("ballback.gif", 320, 200, PAL_BALL, art_ball_picture, 0, 3, 255, 220, NZ, BACK, nullptr),
    PIC("tunnelp.gif", 320, 200, PAL_BALL, art_ball_frame, 0, 0, 255, 2, 0, BACK, "ballback.gif"),
    PIC("ball00.gif", 160, 70, PAL_BALL, art_ball_caption, 0, 0, 255, -1, Z, FLAT, "ballback.gif"),
    SWATCH("nballpal.gif", PAL_BALL, FLASH),
    PIC("balltxt.gif", 256, 256, PAL_BALL, art_env, ENV_BALL, 3, 255, 220, 0, TEX, "ballback.gif"),
    PIC("trans00.gif", 320, 200, PAL_TRANS0, art_ball_transition, 0, 0, 159, -1, 0, BACK, nullptr),
    PIC("trans01.gif", 320, 200, PAL_TRANS1, art_ball_transition, 1, 0, 159, -1, 0, BACK, nullptr),
    // Radio.
    PIC("radiobk.gif", 320, 200, PAL_RADIO, art_radio_backdrop, 0, 0, 255, -1, 0, BACK, nullptr),
    PIC("radio00.gif", 212, 60, PAL_RADIO, art_radio_caption, 2, 0, 255, -1, Z, FLAT, "radiobk.gif"),
    PIC("radio01.gif", 180, 60, PAL_RADIO, art_radio_caption, 3, 0, 255, -1, Z, FLAT, "radiobk.gif"),
    PIC("keep00.gif", 280, 40, PAL_RADIO, art_radio_caption, 0, 0, 255, -1, Z, FLAT, "radiobk.gif"),
    PIC("keep01.gif", 180, 70, PAL_RADIO, art_radio_caption, 1, 0, 255, -1, Z, FLAT, "radiobk.gif"),
    SWATCH("rnpal.gif", PAL_RADIO, FLASH),
    PIC("radiosym.gif", 32, 346, PAL_RADIO, art_radio_symbols, 0, 0, 255, -1, Z, FLAT, "radiobk.gif"),
    PIC("radiog.gif", 128, 128, PAL_RADIO, art_radio_grill, 0, 0, 255, -1, 0, TEX, "radiobk.gif"),
    PIC("radiow.gif", 128, 128, PAL_RADIO, art_radio_wood, 0, 0, 255, -1, 0, TEX, "radiobk.gif"),
    PIC("radioenv.gif", 256, 256, PAL_RADIO, art_env, ENV_RADIO, 0, 255, -1, 0, FLAT, "radiobk.gif"),
    // Feedback: only entries 0-191 emerge from white; 0 is where the waving texture shows.
    PIC("feedbw.gif", 320, 200, PAL_FEED, art_feed_frame, 0, 0, 191, -1, Z, BACK, nullptr),
    PIC("feedtxt.gif", 160, 50, PAL_FEED, art_feed_caption, 0, 0, 191, -1, Z, FLAT, "feedbw.gif"),
    SWATCH("feednp.gif", PAL_FEED, FLASH),
    PIC("feedback.gif", 256, 256, PAL_FEED, art_feed_texture, 0, 1, 191, -1, NZ, TEX, "feedbw.gif"),
    // Puzzle floor.
    PIC("plane.gif", 320, 200, PAL_PLANE, art_puzzle_tile, 0, 0, 255, -1, 0, TEX, nullptr),
    {"pshade.gif", 320, 200, PAL_SHADE, PAL_SHADE, nullptr, art_shade_map, 0, 0, 255, -1, 0, 0, nullptr},
    PIC("clone.gif", 160, 160, PAL_PLANE, art_puzzle_piece, 0, 0, 255, -1, Z, FLAT, "plane.gif"),
    PIC("puzzenv.gif", 256, 256, PAL_PLANE, art_env, ENV_PUZZLE, 0, 255, -1, 0, TEX, "plane.gif"),
    PIC("lirabel.gif", 320, 200, PAL_PORTRAIT, art_portrait, 0, 0, 65, -1, 0, BACK, nullptr),
    // Split screen: colour 127 of the left half is the tunnel.
    PIC("dual.gif", 320, 200, PAL_DUAL, art_dual_backdrop, 0, 0, 255, 127, 0, BACK, nullptr),
    PIC("bits.gif", 160, 200, PAL_DUAL, art_dual_bits, 0, 0, 255, -1, Z, FLAT, "dual.gif"),
    SWATCH("dnpal.gif", PAL_DUAL, FLASH),
    PIC("dualxr.gif", 72, 25, PAL_DUAL, art_dual_caption, 0, 0, 255, -1, Z, FLAT, "dual.gif"),
    PIC("bittun.gif", 256, 256, PAL_DUAL, art_dual_tunnel, 0, 0, 255, -1, 0, TEX, "dual.gif"),
    PIC("bittxt.gif", 256, 256, PAL_DUAL, art_env, ENV_BITS, 0, 255, -1, 0, TEX, "dual.gif"),
    PIC("tipze.gif", 320, 200, PAL_TIPZE, art_tipze, 0, 0, 127, -1, 0, BACK, nullptr),
    // Whirl.
    PIC("fadeaway.gif", 320, 200, PAL_WHIRL, art_whirl_backdrop, 0, 0, 255, -1, 0, BACK, nullptr),
    PIC("fadepng.gif", 256, 256, PAL_WHIRL, art_env, ENV_WHIRL, 0, 255, -1, 0, TEX, "fadeaway.gif"),
    // Rotozoom layers and house: 0 of the picture shows the layers.
    PIC("fadepth.gif", 320, 200, PAL_HOUSE, art_house_frame, 0, 0, 255, -1, Z, BACK, nullptr),
    PIC("info00.gif", 624, 30, PAL_HOUSE, art_house_strip, 0, 0, 255, -1, Z, FLAT, "fadepth.gif"),
    PIC("faderot.gif", 256, 256, PAL_HOUSE, art_house_layer, 0, 1, 255, -1, NZ, TEX, "fadepth.gif"),
    PIC("fadetrn.gif", 256, 256, PAL_HOUSE, art_house_layer, 1, 0, 255, -1, 0, TEX, "fadepth.gif"),
    PIC("fadepng2.gif", 256, 256, PAL_HOUSE, art_env, ENV_HOUSE, 0, 255, -1, 0, TEX, "fadepth.gif"),
    // Closing.
    PIC("end1.gif", 320, 200, PAL_END, art_end, 0, 0, 255, -1, 0, BACK, nullptr),
    PIC("end2.gif", 320, 200, PAL_END, art_end, 1, 0, 255, -1, 0, BACK, nullptr),
    PIC("end3.gif", 320, 200, PAL_END, art_end, 2, 0, 255, -1, 0, BACK, nullptr),
    PIC("cya.gif", 320, 200, PAL_END, art_end, 3, 0, 255, -1, 0, BACK, nullptr),
};
const int PICTURE_ROW_COUNT = sizeof(PICTURE_ROWS) / sizeof(PICTURE_ROWS[0]);

const TableRow TABLE_ROWS[] = {
    // The first table serves the opening scenes' palette; nothing before the
    // prince scene looks it up.
    {"vexil00.tbl", PAL_OPENING, LIGHT_SHADE, 180, 200},
    // Texel by shade level 0-180; column 200 darkens under the scrolling mask.
    {"prince.tbl", PAL_PRINCE, LIGHT_SHADE, 180, 200},
    // Column 220: the glass the shells are made of.
    {"3dball.tbl", PAL_BALL, LIGHT_GLASS, 0, -1},
    // Texel by shade level 0-126.
    {"radio.tbl", PAL_RADIO, LIGHT_SHADE, 126, -1},
    // Tile texel by shade-map level.
    {"puzzle.tbl", PAL_PLANE, LIGHT_FLOOR, 255, -1},
    // Screen colour seen through a layer texel.
    {"house.tbl", PAL_HOUSE, LIGHT_MIX, 0, -1},
};
const int TABLE_ROW_COUNT = sizeof(TABLE_ROWS) / sizeof(TABLE_ROWS[0]);

namespace {

// The scenes whose whole palette flickers between about half and full
// brightness every frame, and the layers that slide in large blocks: the
// eye (and the flash rules) take a flash as a patch of the screen, about
// 20 pixels a side, whose mean light swings. A picture or texture that
// covers much of the screen there keeps the mean light of every such
// patch below this relative luminance, so the flicker stays a shimmer and
// never a flash; inside a patch the contrast stays as drawn.
struct FlickerCap {
  const char* name;
  float cap;
  int patch = 20;  // pixels of the picture a screen patch of 20 pixels shows
};
constexpr float DEEP = 0.075f;
constexpr float LIT = 0.11f;
// The flicker swings a patch between 15/32 and 30/32 of its light, at most
// 0.69 of it in linear light through the DAC, and a swing of 0.1 counts as
// a flash: a patch stays a shimmer below 0.145. The star, spike and brain
// scenes, whose backdrops fill the screen behind a single subject, go up
// to this.
constexpr float BRIGHT = 0.12f;
constexpr float SHAKEN = 0.05f;  // the opening logo jumps by up to 10 pixels every frame
const FlickerCap FLICKER_CAPS[] = {
    {"vexil00.gif", DEEP},  {"introwrl.gif", DEEP}, {"play00.gif", BRIGHT},   {"play01.gif", BRIGHT},
    {"play02.gif", BRIGHT},   {"play03.gif", BRIGHT},   {"play04.gif", BRIGHT},   {"play05.gif", BRIGHT},
    {"play06.gif", BRIGHT},   {"play07.gif", BRIGHT},   {"play08.gif", BRIGHT},   {"play09.gif", BRIGHT},
    {"play10.gif", BRIGHT},   {"play11.gif", BRIGHT},   {"play12.gif", BRIGHT},   {"dravopt.gif", BRIGHT},
    {"clip00.gif", BRIGHT},   {"clip01.gif", BRIGHT},   {"clip02.gif", BRIGHT},   {"clip03.gif", BRIGHT},
    {"clip04.gif", BRIGHT},   {"clip05.gif", BRIGHT},   {"spike.gif", BRIGHT},    {"prince.gif", BRIGHT},
    {"princep.gif", BRIGHT},  {"princeg.gif", BRIGHT},  {"brainb.gif", BRIGHT},
    {"ballback.gif", DEEP}, {"tunnelp.gif", DEEP},  {"balltxt.gif", DEEP},  {"radiobk.gif", BRIGHT},
    {"radiog.gif", BRIGHT},   {"radiow.gif", BRIGHT},   {"plane.gif", DEEP},
    // The radio's knot shows its whole map over about 50 pixels: a patch of
    // the screen sees some 100 of its texels, so the map keeps its highlight.
    {"radioenv.gif", BRIGHT, 96},
    {"dual.gif", DEEP},     {"bits.gif", DEEP},     {"bittun.gif", DEEP},
    {"bittxt.gif", DEEP},   {"faderot.gif", DEEP},  {"fadetrn.gif", DEEP},
    // Sprites and the maps of small subjects: their type and highlights
    // keep more light, but not a whole patch of white.
    {"cyberpnk.gif", SHAKEN}, {"boxtxt.gif", LIT},    {"tip.gif", LIT},       {"phongmap.gif", LIT},
    {"symbols.gif", LIT},   {"cred00.gif", LIT},    {"cred01.gif", LIT},    {"cred02.gif", LIT},
    {"brain00.gif", LIT},   {"brain01.gif", LIT},   {"bstar.gif", LIT},     {"dualxr.gif", LIT},
};
// The same for the red that a patch shows beyond its green and blue, in
// linear light: deep oranges and reds count as saturated reds, and their
// swing under the flicker is a red flash above about 0.08.
constexpr float RED_CAP = 0.05f;

float to_lin(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float to_gamma(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Scales the light of every pixel (in linear light, so the hue stays) by
// cap over the mean luminance of the patch round it, where that is above
// the cap. Textures (256 wide) wrap, as they do on the screen.
void cap_light(Canvas* c, float cap, int patch) {
  const int w = c->w, h = c->h;
  const bool wrap = w == 256;
  // Mean over the patch round each pixel, by a box filter along rows, then
  // columns; a picture's edges average what lies inside it.
  auto box = [&](const std::vector<float>& in, std::vector<float>& out, bool along_x) {
    int n = along_x ? w : h, lines = along_x ? h : w;
    for (int l = 0; l < lines; ++l) {
      for (int i = 0; i < n; ++i) {
        float total = 0;
        int count = 0;
        for (int d = -patch / 2; d < patch / 2; ++d) {
          int j = i + d;
          if (wrap) j = (j % n + n) % n;
          else if (j < 0 || j >= n) continue;
          total += in[along_x ? static_cast<size_t>(l) * w + j : static_cast<size_t>(j) * w + l];
          ++count;
        }
        out[along_x ? static_cast<size_t>(l) * w + i : static_cast<size_t>(i) * w + l] = total / count;
      }
    }
  };
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<float> y(static_cast<size_t>(w) * h), red(y.size()), rows(y.size()), mean(y.size()),
        red_mean(y.size());
    for (size_t i = 0; i < y.size(); ++i) {
      const Colour& p = c->rgb[i];
      bool shown = c->alpha[i] > 0.5f;
      y[i] = shown ? relative_luminance(p) : 0.0f;
      red[i] = shown ? std::max(0.0f, to_lin(p.r) - to_lin(p.g) - to_lin(p.b)) : 0.0f;
    }
    box(y, rows, true);
    box(rows, mean, false);
    box(red, rows, true);
    box(rows, red_mean, false);
    for (size_t i = 0; i < y.size(); ++i) {
      float k = std::min(mean[i] > cap ? cap / mean[i] : 1.0f, red_mean[i] > RED_CAP ? RED_CAP / red_mean[i] : 1.0f);
      if (k >= 1.0f) continue;
      Colour& p = c->rgb[i];
      p = {to_gamma(to_lin(p.r) * k), to_gamma(to_lin(p.g) * k), to_gamma(to_lin(p.b) * k)};
    }
  }
}

// "images\negpal.gif" flashes the star scene, and the spike and brain
// scenes load it too, over their own colours: each of its first 128
// entries is held to the light of the darkest of those scenes' entries,
// so a flash frame is never brighter than the frame it replaces.
void shared_flash_light(uint8_t* palette6) {
  const PaletteId users[] = {PAL_STAR, PAL_ZOR, PAL_ROR, PAL_INF, PAL_BRAIN};
  uint8_t p[5][768];
  for (int u = 0; u < 5; ++u) make_palette(users[u], p[u]);
  for (int i = 0; i < 128; ++i) {
    float lowest = 1.0f;
    for (int u = 0; u < 5; ++u) lowest = std::min(lowest, relative_luminance(palette_colour(p[u], i)));
    Colour c = palette_colour(palette6, i);
    float y = relative_luminance(c);
    if (y <= lowest || y <= 0.0f) continue;
    float k = lowest / y;
    uint8_t* e = palette6 + 3 * i;
    e[0] = static_cast<uint8_t>(std::floor(to_gamma(to_lin(c.r) * k) * 63));
    e[1] = static_cast<uint8_t>(std::floor(to_gamma(to_lin(c.g) * k) * 63));
    e[2] = static_cast<uint8_t>(std::floor(to_gamma(to_lin(c.b) * k) * 63));
  }
}

// A flash palette is shown as it is, while the frames round it show the
// palette scaled by the flicker, 15/32 to 30/32: held at the light of a
// middle flicker value, a flash frame sits inside the range the flicker
// swings through instead of above it.
constexpr float FLASH_MID = 0.44f;  // (22/32)^2.2, in linear light
void flash_mid_light(uint8_t* palette6) {
  for (int i = 0; i < 256; ++i) {
    Colour c = palette_colour(palette6, i);
    uint8_t* e = palette6 + 3 * i;
    e[0] = static_cast<uint8_t>(std::lround(to_gamma(to_lin(c.r) * FLASH_MID) * 63));
    e[1] = static_cast<uint8_t>(std::lround(to_gamma(to_lin(c.g) * FLASH_MID) * 63));
    e[2] = static_cast<uint8_t>(std::lround(to_gamma(to_lin(c.b) * FLASH_MID) * 63));
  }
}

}  // namespace

void make_flash_palette(const PictureRow& row, const uint8_t* positive, uint8_t* palette6) {
  palette_flash(positive, palette6);
  if (std::strcmp(row.name, "negpal.gif") == 0) shared_flash_light(palette6);
  if (std::strcmp(row.name, "feednp.gif") != 0) flash_mid_light(palette6);
}

int render_picture(const PictureRow& row, uint8_t* pixels, uint8_t* palette6) {
  uint8_t draw_palette[768];
  make_palette(row.draw_palette, draw_palette);
  make_palette(row.file_palette, palette6);
  if (row.flags & PIC_FLASH) {
    uint8_t positive[768];
    std::memcpy(positive, palette6, 768);
    make_flash_palette(row, positive, palette6);
  }
  if (row.direct) {
    row.direct(pixels, row.width, row.height, row.variant);
    return 0;
  }
  Canvas c;
  canvas_init(&c, row.width, row.height, {0, 0, 0}, (row.flags & PIC_ZERO_CLEAR) ? 0.0f : 1.0f);
  row.draw(&c, row.variant);
  for (const FlickerCap& f : FLICKER_CAPS) {
    if (std::strcmp(f.name, row.name) == 0) cap_light(&c, f.cap, f.patch);
  }
  uint8_t allowed[256];
  for (int i = 0; i < 256; ++i) {
    allowed[i] = i >= row.lo && i <= row.hi && i != row.exclude;
    if (i == 0 && (row.flags & (PIC_ZERO_CLEAR | PIC_NO_ZERO))) allowed[i] = 0;
  }
  quantize(&c, draw_palette, allowed, row.dither, (row.flags & PIC_ZERO_CLEAR) != 0, pixels);
  return 0;
}

}  // namespace vexil::tools
