// The data pack's pictures and colour tables: layout, sizes, the scenes' index rules, determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/commands.h"
#include "assets/gif.h"
#include "assets/gif_writer.h"
#include "assets/sheet.h"
#include "support/asset_fixtures.h"
#include "support/paths.h"

namespace {

using vexil::testing::make_temp_dir;

// Brightness of a 6-bit palette entry, 0..63.
float light(const uint8_t* palette, int i) {
  return 0.299f * palette[3 * i] + 0.587f * palette[3 * i + 1] + 0.114f * palette[3 * i + 2];
}

// Relative luminance (as for photosensitive flashes) of a 6-bit palette entry, 0..1.
float luminance(const uint8_t* rgb) {
  float lin[3];
  for (int k = 0; k < 3; ++k) {
    float c = rgb[k] / 63.0f;
    lin[k] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  }
  return 0.2126f * lin[0] + 0.7152f * lin[1] + 0.0722f * lin[2];
}

// The pack is built once for the whole suite, straight from the asset tool's code.
class PackPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(make_temp_dir("pack-pictures"));
    ASSERT_EQ(vexil::tools::build_pictures(dir_->c_str()), 0);
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*dir_);
    delete dir_;
    dir_ = nullptr;
  }
  static std::string image(const char* name) { return *dir_ + "/images/" + name; }
  static std::string chunk(const char* name) { return *dir_ + "/chunks/" + name; }
  static std::vector<uint8_t> palette_of(const char* name) {
    std::vector<uint8_t> bytes = vexil::testing::read_file(image(name)), palette(768, 0);
    EXPECT_TRUE(vexil::decode_gif(bytes.data(), bytes.size(), nullptr, palette.data(), nullptr, nullptr, 0))
        << name;
    return palette;
  }
  static std::string* dir_;
};
std::string* PackPictures::dir_ = nullptr;

// What the show needs of every picture it opens.
enum Rule {
  ANY = 0,
  SPRITE = 1,     // keyed over a frame: colour 0 is present (transparent or see-through)
  KEY = 2,        // colour a is present: the scene keys an effect on it
  KEY_LEFT = 4,   // colour a is present in the left half only
  RANGE = 8,      // only entries a..b are used: the rest of the palette is never faded in
  BLUE0 = 16,     // the blue of entry 0 is 0: the scene waits for it
  NO_ZERO = 32,   // colour 0 is not used: the reader skips it
  PAL_ONLY = 64,  // only the palette is read
};

struct Expect {
  const char* name;
  int width, height;
  int capacity;  // bytes of the buffer (or the room before the next picture) it is loaded into
  int rules;
  int a, b;
};

constexpr int PAGE = 64000, TEX = 65536, SMALL_TEX = 16384;

const Expect EXPECTED[] = {
    // Preloaded at start-up.
    {"boxtxt.gif", 128, 128, SMALL_TEX, ANY, 0, 0},
    {"negpal.gif", 0, 0, 0, PAL_ONLY, 0, 0},
    {"tunnelp.gif", 320, 200, PAGE, KEY, 2, 0},
    {"clip00.gif", 320, 200, PAGE, ANY, 0, 0},
    {"clip01.gif", 320, 200, PAGE, ANY, 0, 0},
    {"clip02.gif", 320, 200, PAGE, ANY, 0, 0},
    {"clip03.gif", 320, 200, PAGE, ANY, 0, 0},
    {"clip04.gif", 320, 200, PAGE, ANY, 0, 0},
    {"clip05.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play00.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play01.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play02.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play03.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play04.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play05.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play06.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play07.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play08.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play09.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play10.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play11.gif", 320, 200, PAGE, ANY, 0, 0},
    {"play12.gif", 320, 200, PAGE, ANY, 0, 0},
    {"feedback.gif", 256, 256, TEX, RANGE | NO_ZERO, 1, 191},
    {"fadepng2.gif", 256, 256, TEX, ANY, 0, 0},
    {"faderot.gif", 256, 256, TEX, ANY, 0, 0},
    {"fadetrn.gif", 256, 256, TEX, ANY, 0, 0},
    {"fadepng.gif", 256, 256, TEX, ANY, 0, 0},
    {"introwrl.gif", 256, 256, TEX, ANY, 0, 0},
    {"spike.gif", 256, 256, TEX, ANY, 0, 0},
    {"symbols.gif", 32, 244, 8000, SPRITE, 0, 0},
    {"radiosym.gif", 32, 346, 12000, SPRITE, 0, 0},
    {"phongmap.gif", 256, 256, TEX, ANY, 0, 0},
    {"princep.gif", 256, 256, TEX, ANY, 0, 0},
    {"princew.gif", 256, 256, TEX, ANY, 0, 0},
    {"princeg.gif", 256, 256, TEX, ANY, 0, 0},
    {"balltxt.gif", 256, 256, TEX, ANY, 0, 0},
    {"radiow.gif", 128, 128, SMALL_TEX, ANY, 0, 0},
    {"radiog.gif", 128, 128, SMALL_TEX, ANY, 0, 0},
    {"radioenv.gif", 256, 256, TEX, ANY, 0, 0},
    {"puzzenv.gif", 256, 256, TEX, ANY, 0, 0},
    {"bittun.gif", 256, 256, TEX, ANY, 0, 0},
    {"bittxt.gif", 256, 256, TEX, ANY, 0, 0},
    {"cred00.gif", 300, 80, 24000, SPRITE, 0, 0},
    {"cred01.gif", 300, 80, PAGE - 24000, SPRITE, 0, 0},
    {"cred02.gif", 300, 80, 24000, SPRITE, 0, 0},
    {"dualxr.gif", 72, 25, PAGE - 24000, SPRITE, 0, 0},
    // Opening.
    {"cyberpnk.gif", 220, 60, PAGE, SPRITE, 0, 0},
    {"vexil00.gif", 320, 200, PAGE, KEY, 1, 0},
    // Star.
    {"imgpal.gif", 0, 0, 0, PAL_ONLY, 0, 0},
    {"dravopt.gif", 320, 200, PAGE, SPRITE, 0, 0},
    {"tip.gif", 140, 60, PAGE, SPRITE, 0, 0},
    // Spike.
    {"zorpal.gif", 0, 0, 0, PAL_ONLY, 0, 0},
    {"rorpal.gif", 0, 0, 0, PAL_ONLY, 0, 0},
    {"infpal.gif", 0, 0, 0, PAL_ONLY, 0, 0},
    // Picture fade and the closing scene's first picture.
    {"gorb2.gif", 320, 200, PAGE, BLUE0, 0, 0},
    // Prince.
    {"prince.gif", 320, 200, PAGE, ANY, 0, 0},
    {"asmgfx.gif", 172, 300, PAGE, SPRITE, 0, 0},
    {"ph00.gif", 200, 60, 12000, SPRITE, 0, 0},
    {"ph01.gif", 320, 30, 21600 - 12000, SPRITE, 0, 0},
    {"ph02.gif", 160, 60, PAGE - 21600, SPRITE, 0, 0},
    {"pnegpal.gif", 0, 0, 0, PAL_ONLY, 0, 0},
    // Brain.
    {"brainb.gif", 320, 200, PAGE, ANY, 0, 0},
    {"brain00.gif", 212, 70, 14840, SPRITE, 0, 0},
    {"brain01.gif", 212, 100, PAGE - 14840, SPRITE, 0, 0},
    {"bstar.gif", 24, 24, PAGE, SPRITE, 0, 0},
    // Glass ball.
    {"ballback.gif", 320, 200, PAGE, NO_ZERO, 0, 0},
    {"ball00.gif", 160, 70, PAGE, SPRITE, 0, 0},
    {"nballpal.gif", 0, 0, 0, PAL_ONLY, 0, 0},
    {"trans00.gif", 320, 200, PAGE, RANGE, 0, 159},
    {"trans01.gif", 320, 200, PAGE, RANGE, 0, 159},
    // Radio.
    {"radiobk.gif", 320, 200, PAGE, ANY, 0, 0},
    {"radio00.gif", 212, 60, 12720, SPRITE, 0, 0},
    {"radio01.gif", 180, 60, PAGE - 12720, SPRITE, 0, 0},
    {"keep00.gif", 280, 40, 11200, SPRITE, 0, 0},
    {"keep01.gif", 180, 70, PAGE - 11200, SPRITE, 0, 0},
    {"rnpal.gif", 0, 0, 0, PAL_ONLY, 0, 0},
    // Feedback blob: entries 192-255 stay white, 0 shows the waving texture.
    {"feedbw.gif", 320, 200, PAGE, SPRITE | RANGE | BLUE0, 0, 191},
    {"feedtxt.gif", 160, 50, PAGE, SPRITE | RANGE, 0, 191},
    {"feednp.gif", 0, 0, 0, PAL_ONLY, 0, 0},
    // Puzzle floor: the tile is read with rows of 320.
    {"plane.gif", 320, 200, PAGE, ANY, 0, 0},
    {"pshade.gif", 320, 200, PAGE, ANY, 0, 0},
    {"clone.gif", 160, 160, PAGE, SPRITE, 0, 0},
    {"lirabel.gif", 320, 200, PAGE, RANGE, 0, 65},
    // Split screen.
    {"dual.gif", 320, 200, PAGE, KEY_LEFT, 127, 0},
    {"bits.gif", 160, 200, PAGE, SPRITE, 0, 0},
    {"dnpal.gif", 0, 0, 0, PAL_ONLY, 0, 0},
    {"tipze.gif", 320, 200, PAGE, RANGE | BLUE0, 0, 127},
    {"fadeaway.gif", 320, 200, PAGE, ANY, 0, 0},
    // Rotozoom layers and house.
    {"fadepth.gif", 320, 200, PAGE, SPRITE, 0, 0},
    {"info00.gif", 624, 30, PAGE, SPRITE, 0, 0},
    // Closing.
    {"end1.gif", 320, 200, PAGE, ANY, 0, 0},
    {"end2.gif", 320, 200, PAGE, ANY, 0, 0},
    {"end3.gif", 320, 200, PAGE, ANY, 0, 0},
    {"cya.gif", 320, 200, PAGE, BLUE0, 0, 0},
};

TEST_F(PackPictures, EveryPictureHasThePlainLayoutTheSizeAndTheIndexRulesOfItsScene) {
  for (const Expect& e : EXPECTED) {
    SCOPED_TRACE(e.name);
    std::vector<uint8_t> bytes = vexil::testing::read_file(image(e.name));
    ASSERT_GT(bytes.size(), 13u + 768u + 11u) << "missing or short";
    // Header, a 256-entry global table, the image descriptor straight after it
    // (no extension block), not interlaced, no local table, LZW code size 8.
    EXPECT_TRUE(std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
    EXPECT_EQ(bytes[10] & 0x87, 0x87);
    const uint8_t* d = bytes.data() + 13 + 768;
    EXPECT_EQ(d[0], 0x2C);
    EXPECT_EQ(d[1] | d[2] | d[3] | d[4], 0) << "image not at the top left";
    EXPECT_EQ(d[5] | d[6] << 8, bytes[6] | bytes[7] << 8);
    EXPECT_EQ(d[7] | d[8] << 8, bytes[8] | bytes[9] << 8);
    EXPECT_EQ(d[9], 0) << "interlaced or with a local table";
    EXPECT_EQ(d[10], 8);
    // Each stored component is the 8-bit form of a 6-bit value.
    for (int i = 0; i < 768; ++i) {
      int v = bytes[13 + i] >> 2;
      ASSERT_EQ(bytes[13 + i], (v << 2) | (v >> 4)) << "component " << i;
    }
    // giflib agrees it is one plain image with nothing else.
    std::vector<uint8_t> pixels(624 * 300);
    uint8_t palette[768];
    int w = 0, h = 0;
    char why[96] = "";
    ASSERT_EQ(vexil::tools::read_gif_plain(image(e.name).c_str(), pixels.data(), static_cast<int>(pixels.size()),
                                           palette, &w, &h, why),
              0)
        << why;
    if (e.rules & PAL_ONLY) continue;
    EXPECT_EQ(w, e.width);
    EXPECT_EQ(h, e.height);
    EXPECT_LE(w * h, e.capacity) << "does not fit the buffer it is loaded into";
    // The show's own reader, given exactly that buffer, reads the same pixels and palette.
    std::vector<uint8_t> shown(static_cast<size_t>(e.capacity), 0xEE);
    uint8_t shown_palette[768];
    int sw = 0, sh = 0;
    ASSERT_EQ(vexil::decode_gif(bytes.data(), bytes.size(), shown.data(), shown_palette, &sw, &sh, shown.size()), 1);
    EXPECT_EQ(sw, e.width);
    EXPECT_EQ(sh, e.height);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + w * h, shown.begin()));
    EXPECT_EQ(std::memcmp(palette, shown_palette, 768), 0);

    int count[256] = {};
    for (int i = 0; i < w * h; ++i) ++count[pixels[i]];
    if (e.rules & SPRITE) {
      EXPECT_GT(count[0], 0) << "no transparent colour 0";
    }
    if (e.rules & NO_ZERO) {
      EXPECT_EQ(count[0], 0);
    }
    if (e.rules & KEY) {
      EXPECT_GT(count[e.a], w * h / 10) << "key colour " << e.a << " (nearly) absent";
    }
    if (e.rules & KEY_LEFT) {
      int left = 0, right = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          if (pixels[y * w + x] == e.a) ++(x < 160 ? left : right);
        }
      }
      EXPECT_GT(left, w * h / 10);
      EXPECT_EQ(right, 0) << "key colour " << e.a << " in the right half";
    }
    if (e.rules & RANGE) {
      for (int i = 0; i < 256; ++i) {
        if (i < e.a || i > e.b) {
          EXPECT_EQ(count[i], 0) << "entry " << i << " outside " << e.a << ".." << e.b;
        }
      }
    }
    if (e.rules & BLUE0) {
      EXPECT_EQ(shown_palette[2], 0);
    }
  }
}

TEST_F(PackPictures, PicturesUseManyColoursOfTheirPalette) {
  // Art, not a flat fill: every full-screen picture and texture spreads over many entries.
  for (const Expect& e : EXPECTED) {
    if ((e.rules & (PAL_ONLY | SPRITE)) || e.width * e.height < SMALL_TEX) continue;
    SCOPED_TRACE(e.name);
    std::vector<uint8_t> pixels(624 * 300);
    uint8_t palette[768];
    int w, h;
    char why[96];
    ASSERT_EQ(vexil::tools::read_gif_plain(image(e.name).c_str(), pixels.data(), static_cast<int>(pixels.size()),
                                           palette, &w, &h, why),
              0);
    bool used[256] = {};
    for (int i = 0; i < w * h; ++i) used[pixels[i]] = true;
    EXPECT_GE(std::count(used, used + 256, true), 24);
  }
}

// A flash frame shows the scene's colours turned, at a light inside the range
// the palette flicker shows: the screen changes hue for a frame but does not
// blink.
TEST_F(PackPictures, FlashPalettesTurnTheColoursAndKeepTheLight) {
  struct Flash {
    const char* flash;
    const char* scene;
    int entries;  // the entries the scene copies
  };
  // negpal.gif is loaded by three scenes over their own colours: there it
  // may be darker than its own scene's palette, never brighter than any.
  const Flash FLASHES[] = {{"negpal.gif", "imgpal.gif", 128},     {"pnegpal.gif", "prince.gif", 256},
                           {"nballpal.gif", "ballback.gif", 128}, {"rnpal.gif", "radiobk.gif", 256},
                           {"feednp.gif", "feedbw.gif", 256},     {"dnpal.gif", "dual.gif", 256}};
  const char* const NEGPAL_USERS[] = {"imgpal.gif", "zorpal.gif", "rorpal.gif", "infpal.gif", "brainb.gif"};
  for (const Flash& f : FLASHES) {
    SCOPED_TRACE(f.flash);
    std::vector<uint8_t> flash = palette_of(f.flash), scene = palette_of(f.scene);
    bool shared = std::strcmp(f.flash, "negpal.gif") == 0;
    int coloured = 0, turned = 0;
    for (int i = 0; i < f.entries; ++i) {
      const uint8_t* a = &scene[3 * i];
      const uint8_t* b = &flash[3 * i];
      // The frames round a flash show the palette at 15/32 to 30/32 of its
      // components; the flash keeps inside that range of light.
      const float low = 0.19f, high = 0.87f;
      if (shared) {
        for (const char* user : NEGPAL_USERS) {
          std::vector<uint8_t> u = palette_of(user);
          EXPECT_LE(luminance(b), high * luminance(&u[3 * i]) + 0.02f) << "entry " << i << " against " << user;
        }
      } else if (std::strcmp(f.flash, "feednp.gif") == 0) {
        EXPECT_NEAR(luminance(b), luminance(a), 0.02f) << "entry " << i;  // not shown by its scene
      } else {
        EXPECT_GE(luminance(b), low * luminance(a) - 0.02f) << "entry " << i;
        EXPECT_LE(luminance(b), high * luminance(a) + 0.02f) << "entry " << i;
      }
      int sum = b[0] + b[1] + b[2];
      EXPECT_FALSE(sum > 8 && b[0] * 10 >= 8 * sum) << "entry " << i << " is a saturated red";
      if (*std::max_element(a, a + 3) - *std::min_element(a, a + 3) < 8) continue;
      ++coloured;
      int moved = 0;
      for (int k = 0; k < 3; ++k) moved = std::max(moved, std::abs(a[k] - b[k]));
      turned += moved >= 8;
    }
    EXPECT_GT(coloured, 0);
    EXPECT_GE(turned * 4, coloured * 3) << turned << " of " << coloured << " coloured entries turn";
  }
}

TEST_F(PackPictures, ShadeRampsRiseInBrightness) {
  struct Ramp {
    const char* palette;
    int first, last;
  };
  // The opening's Gouraud colours, the brain's flat shades, and the three
  // credit palettes of the spike scene, which share one layout of ramps.
  const Ramp RAMPS[] = {{"cyberpnk.gif", 0, 126}, {"cyberpnk.gif", 128, 190}, {"brainb.gif", 0, 126},
                        {"zorpal.gif", 0, 95},    {"rorpal.gif", 0, 95},       {"infpal.gif", 0, 95},
                        {"zorpal.gif", 160, 223}, {"rorpal.gif", 160, 223},    {"infpal.gif", 160, 223}};
  for (const Ramp& r : RAMPS) {
    SCOPED_TRACE(std::string(r.palette) + " " + std::to_string(r.first));
    std::vector<uint8_t> p = palette_of(r.palette);
    for (int i = r.first + 1; i <= r.last; ++i) EXPECT_GE(light(p.data(), i) + 0.75f, light(p.data(), i - 1)) << i;
    EXPECT_GT(light(p.data(), r.last), light(p.data(), r.first) + 30);
  }
}

TEST_F(PackPictures, ColourTablesMeanWhatTheirScenesLookUp) {
  struct Table {
    const char* name;
    const char* palette;
  };
  const Table TABLES[] = {{"vexil00.tbl", "cyberpnk.gif"}, {"prince.tbl", "prince.gif"}, {"3dball.tbl", "ballback.gif"},
                          {"radio.tbl", "radiobk.gif"},    {"puzzle.tbl", "plane.gif"},  {"house.tbl", "fadepth.gif"}};
  for (const Table& t : TABLES) {
    SCOPED_TRACE(t.name);
    std::vector<uint8_t> table = vexil::testing::read_file(chunk(t.name));
    ASSERT_EQ(table.size(), 65792u);
    std::vector<uint8_t> p = palette_of(t.palette);
    auto lit = [&](int row, int column) { return light(p.data(), table[row * 256 + column]); };
    std::string name = t.name;
    if (name == "prince.tbl" || name == "radio.tbl" || name == "vexil00.tbl") {
      // Texel by shade level: the average over all texels rises with the level,
      // and each texel is darker unlit than fully lit.
      int top = name == "radio.tbl" ? 126 : 180;
      float previous = -1;
      for (int s = 0; s <= top; s += 6) {
        float sum = 0;
        for (int a = 0; a < 256; ++a) sum += lit(a, s);
        EXPECT_GE(sum / 256 + 0.5f, previous) << "level " << s;
        previous = sum / 256;
      }
      for (int a = 0; a < 256; ++a) EXPECT_LE(lit(a, 0), lit(a, top) + 0.75f) << "texel " << a;
    }
    if (name == "prince.tbl") {
      // Column 200 darkens under the mask.
      for (int a = 0; a < 256; ++a) {
        EXPECT_LE(lit(a, 200), light(p.data(), a) + 0.75f) << a;
        if (light(p.data(), a) > 20) {
          EXPECT_LT(lit(a, 200), light(p.data(), a) * 0.8f) << a;
        }
      }
    }
    if (name == "3dball.tbl") {
      // Column 220 is the glass of the shells: what lies behind grows darker.
      for (int a = 0; a < 256; ++a) {
        EXPECT_LE(lit(a, 220), light(p.data(), a) + 0.75f) << a;
        if (light(p.data(), a) > 20) {
          EXPECT_LT(lit(a, 220), light(p.data(), a)) << a;
        }
      }
    }
    if (name == "puzzle.tbl") {
      for (int a = 0; a < 256; ++a) {
        EXPECT_LE(lit(a, 0), lit(a, 255) + 0.75f) << a;
        EXPECT_LE(lit(a, 0), 6.0f) << a;
      }
    }
    if (name == "house.tbl") {
      // A screen colour seen through a layer texel lies between the two.
      for (int a = 0; a < 256; a += 3) {
        for (int b = 0; b < 256; b += 5) {
          float lo = std::min(light(p.data(), a), light(p.data(), b)), hi = std::max(light(p.data(), a), light(p.data(), b));
          EXPECT_GE(lit(a, b), lo - 6.0f);
          EXPECT_LE(lit(a, b), hi + 6.0f);
        }
      }
    }
  }
}

TEST_F(PackPictures, ShadeMapDarkensTowardTheHorizon) {
  std::vector<uint8_t> pixels(PAGE);
  uint8_t palette[768];
  int w, h;
  char why[96];
  ASSERT_EQ(vexil::tools::read_gif_plain(image("pshade.gif").c_str(), pixels.data(), PAGE, palette, &w, &h, why), 0);
  auto row_mean = [&](int y) {
    long sum = 0;
    for (int x = 0; x < 320; ++x) sum += pixels[y * 320 + x];
    return sum / 320.0;
  };
  // Row 100 is the horizon (furthest), row 199 the nearest floor row.
  for (int y = 101; y < 200; ++y) EXPECT_GE(row_mean(y), row_mean(y - 1)) << y;
  EXPECT_LT(row_mean(100), 32);
  EXPECT_GT(row_mean(199), 200);
}

TEST_F(PackPictures, TwoBuildsAreByteIdentical) {
  std::string again = make_temp_dir("pack-pictures-again");
  ASSERT_EQ(vexil::tools::build_pictures(again.c_str()), 0);
  int files = 0;
  for (const char* sub : {"images", "chunks"}) {
    for (const auto& entry : std::filesystem::directory_iterator(*dir_ + "/" + sub)) {
      std::string other = again + "/" + sub + "/" + entry.path().filename().string();
      EXPECT_EQ(vexil::testing::read_file(entry.path().string()), vexil::testing::read_file(other)) << entry.path();
      ++files;
    }
  }
  EXPECT_EQ(files, static_cast<int>(std::size(EXPECTED)) + 6);
  std::filesystem::remove_all(again);
}

TEST_F(PackPictures, ContactSheetShowsThePack) {
  std::string png = *dir_ + "/sheet.png";
  ASSERT_EQ(vexil::tools::write_contact_sheet(dir_->c_str(), png.c_str(), nullptr, 0), 0);
  std::vector<uint8_t> bytes = vexil::testing::read_file(png);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  std::string empty = make_temp_dir("pack-pictures-empty");
  EXPECT_EQ(vexil::tools::write_contact_sheet(empty.c_str(), (empty + "/sheet.png").c_str(), nullptr, 0), -1);
  std::filesystem::remove_all(empty);
}

TEST(PackGifWriter, SixBitComponentsComeBackThroughTheShowsReader) {
  // Every 6-bit value survives the 8-bit store and the reader's >> 2.
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 7) % 64);
  uint8_t pixels[6] = {0, 255, 17, 128, 3, 64};
  std::string dir = make_temp_dir("pack-gif-writer");
  std::string path = dir + "/t.gif";
  ASSERT_EQ(vexil::tools::write_gif(path.c_str(), pixels, 3, 2, palette), 0);
  std::vector<uint8_t> bytes = vexil::testing::read_file(path);
  uint8_t back[6] = {}, back_palette[768];
  int w = 0, h = 0;
  ASSERT_EQ(vexil::decode_gif(bytes.data(), bytes.size(), back, back_palette, &w, &h, sizeof back), 1);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::memcmp(back, pixels, 6), 0);
  EXPECT_EQ(std::memcmp(back_palette, palette, 768), 0);
  std::filesystem::remove_all(dir);
}

TEST(PackGifWriter, UnwritablePlacesFailWithAResult) {
  uint8_t palette[768] = {};
  uint8_t pixel = 0;
  EXPECT_EQ(vexil::tools::write_gif("/proc/no-such-dir/t.gif", &pixel, 1, 1, palette), -1);
  EXPECT_NE(vexil::tools::build_pictures("/proc/no-such-dir/pack"), 0);
  uint8_t buffer[16];
  int w, h;
  char why[96] = "";
  EXPECT_EQ(vexil::tools::read_gif_plain("/proc/no-such-dir/t.gif", buffer, 16, palette, &w, &h, why), -1);
  EXPECT_STRNE(why, "");
}

}  // namespace
