// Randomized bounds test of the fillers: extreme corners, depths, clip rectangles and textures.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "common/numeric.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "support/render_state.h"

namespace vexil {
namespace {

// Throws seeded pseudo-random corners, depths, clip rectangles and texture coordinates at the
// triangle fillers and their spans, and checks where pixels land rather than how they look. The
// page and the depth buffer lie between guard bands, and the textures from make_texture carry a
// guard value that their bodies never contain. An iteration copies the page to `before`, draws
// once, then compares: changed pixels must fit the given rectangle and the bands must be intact.
// Page and depths carry over between iterations until SetUp rebuilds them, so the copy has to be
// taken right before the draw.
constexpr int GUARD = 8192;
constexpr uint8_t PAGE_GUARD = 0xA5;
constexpr float Z_GUARD = -777.0f;
// Texture bodies never hold this value; their guards do. A pixel of this
// value means a texel was read outside its texture.
constexpr uint8_t TEX_GUARD = 0xEE;

// Held in 64 bits so that check_changes can take bottom - 1 even when the bound is INT32_MIN.
struct Rect {
  int64_t left, right, top, bottom;
};

class Randomized : public ::testing::Test {
 protected:
  // The fixed seed lets a failing iteration number be replayed. Adding or removing a single draw
  // shifts the cases after it.
  std::mt19937 rng{20261221};
  std::vector<uint8_t> page_block = std::vector<uint8_t>(PAGE_BYTES + 2 * GUARD, PAGE_GUARD);
  std::vector<float> z_block = std::vector<float>(PAGE_BYTES + 2 * GUARD, Z_GUARD);
  // Members are initialised in declaration order, so this must stay below page_block, and the
  // block must not be resized afterwards.
  uint8_t* page = page_block.data() + GUARD;
  std::vector<uint8_t> before = std::vector<uint8_t>(PAGE_BYTES);

  void SetUp() override {
    testing::draw_against(z_block.data() + GUARD);
    // Every seventh pixel is 0, which gives the under filler something to paint. The rest stay
    // below 200, so the starting page never holds TEX_GUARD.
    for (int i = 0; i < PAGE_BYTES; ++i) page[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : i % 200);
    // The lit filler shows the texel it read; column 220 (the blend's)
    // moves every colour but the guard's on by one.
    for (int t = 0; t < 256; ++t) {
      for (int s = 0; s < 256; ++s) {
        // The modulo keeps ordinary colours off the guard value: 237 becomes 238 % 238 = 0, and
        // 255 becomes 18. Colour 238 maps to itself in every column, so a stray guard texel still
        // shows after lighting.
        const int moved = s == 220 && t != TEX_GUARD ? (t + 1) % TEX_GUARD : t;
        light_table[t * 256 + s] = static_cast<uint8_t>(moved);
      }
    }
  }
  // clip_rect overwrites global clip bounds, which would otherwise leak into later tests.
  void TearDown() override { testing::clip_to_page(); }

  int32_t pick(int32_t lo, int32_t hi) {
    // Both ends are inclusive, so pick(0, 9) has ten outcomes and can index a ten-element array
    // directly.
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  }

  // A coordinate: mostly near the page, sometimes far, sometimes what the
  // saturating conversion makes of infinities and NaN.
  int32_t coordinate() {
    const double inf = std::numeric_limits<double>::infinity();
    switch (pick(0, 9)) {
      case 0:
      case 1:
      case 2:
        return pick(-400, 720);
      case 3:
        return pick(-100000, 100000);
      case 4:
        return pick(-(1 << 30), 1 << 30);
      case 5:
        return pick(INT32_MIN, INT32_MAX);
      case 6: {
        const int32_t extremes[] = {INT32_MIN, INT32_MAX, INT32_MIN + 1, INT32_MAX - 1,
                                    trunc_to_int(inf), trunc_to_int(-inf),
                                    trunc_to_int(std::nan("")), 1 << 25, -(1 << 25), 0};
        return extremes[pick(0, 9)];
      }
      // Outcomes 7 to 9 land here; with 0 to 2 above, about six in ten coordinates come from the
      // ranges near the page.
      default:
        return pick(-20, 340);
    }
  }

  Rect clip_rect() {
    if (pick(0, 2) == 0) return Rect{0, 320, 0, 200};
    Rect r{coordinate(), coordinate(), coordinate(), coordinate()};
    // The bounds are drawn independently, so left may exceed right or top exceed bottom. Such a
    // rectangle contains no pixel, and any change to the page then fails.
    if (pick(0, 1)) r = Rect{pick(-50, 330), pick(-50, 400), pick(-50, 220), pick(-50, 260)};
    clip_left = static_cast<int32_t>(r.left);
    clip_right = static_cast<int32_t>(r.right);
    clip_top = static_cast<int32_t>(r.top);
    clip_bottom = static_cast<int32_t>(r.bottom);
    return r;
  }

  // A fatal assertion returns only from this helper, not from the test, which is why the two
  // random loops ask HasFatalFailure after each round.
  void check_guards(const char* what, int iteration) {
    static const std::vector<uint8_t> page_guard(GUARD, PAGE_GUARD);
    static const std::vector<float> z_guard(GUARD, Z_GUARD);
    const uint8_t* page_after = page_block.data() + GUARD + PAGE_BYTES;
    const float* z_after = z_block.data() + GUARD + PAGE_BYTES;
    ASSERT_EQ(std::memcmp(page_block.data(), page_guard.data(), GUARD), 0) << what << " #" << iteration;
    ASSERT_EQ(std::memcmp(page_after, page_guard.data(), GUARD), 0) << what << " #" << iteration;
    // GUARD counts elements, so the float bands need four times as many bytes.
    ASSERT_EQ(std::memcmp(z_block.data(), z_guard.data(), GUARD * 4), 0) << what << " #" << iteration;
    ASSERT_EQ(std::memcmp(z_after, z_guard.data(), GUARD * 4), 0) << what << " #" << iteration;
  }

  // Every changed pixel lies inside the rectangle (bounds as given), and no
  // pixel took the texture guard's value.
  void check_changes(const Rect& r, bool bottom_exclusive, bool zeros_only, bool texels,
                     const char* what, int iteration) {
    if (std::memcmp(page, before.data(), PAGE_BYTES) == 0) return;
    for (int p = 0; p < PAGE_BYTES; ++p) {
      // Only a change of value counts: a pixel redrawn in its former colour looks untouched here.
      if (page[p] == before[p]) continue;
      const int64_t x = p % 320, y = p / 320;
      // With a bottom of 120 the last permitted row is 119 when exclusive and 120 otherwise.
      const int64_t bottom = bottom_exclusive ? r.bottom - 1 : r.bottom;
      ASSERT_TRUE(x >= r.left && x <= r.right && y >= r.top && y <= bottom)
          << what << " #" << iteration << " wrote (" << x << ", " << y << ")";
      if (texels) {
        ASSERT_NE(page[p], TEX_GUARD) << what << " #" << iteration << " read outside its texture";
      }
      if (zeros_only) {
        ASSERT_EQ(before[p], 0) << what << " #" << iteration;
      }
    }
  }
};

// A texture of one row width with guard bytes on both sides.
struct GuardedTexture {
  std::vector<uint8_t> block;
  // Points into `block`. Moving the struct keeps it valid because the vector hands over its
  // storage; a copy would still point into the source's block.
  const uint8_t* texels;
  int32_t width;
};

GuardedTexture make_texture(int32_t width, std::mt19937& rng) {
  GuardedTexture t;
  const int bytes = texture_bytes_for_width(width);
  t.block.assign(bytes + 2 * GUARD, TEX_GUARD);
  // The remainder is 0 to 237, so a body byte can never equal the guard.
  for (int i = 0; i < bytes; ++i) t.block[GUARD + i] = static_cast<uint8_t>(rng() % TEX_GUARD);
  t.texels = t.block.data() + GUARD;
  t.width = width;
  return t;
}

TEST_F(Randomized, FillersStayInsideThePageTheZbufferAndTheTexture) {
  const int32_t widths[] = {1, 2, 7, 32, 100, 128, 256, 320};
  std::vector<GuardedTexture> textures;
  for (int32_t w : widths) textures.push_back(make_texture(w, rng));
  // The under filler takes no width argument and is given the 256-wide texture; the assertion
  // catches a reordering of `widths`.
  const GuardedTexture& tex256 = textures[6];
  ASSERT_EQ(tex256.width, 256);

  const char* names[] = {"flat", "gouraud", "textured", "blend", "lit", "under"};
  int drawn[6] = {};
  for (int it = 0; it < 6000; ++it) {
    const int kind = it % 6;
    const Rect r = kind == 0 || kind == 5 ? Rect{0, 319, 0, 199} : clip_rect();
    const GuardedTexture& tex = textures[pick(0, 7)];
    // Per corner: 0 and 1 are the position, 2 the depth, 3 and 4 the texture coordinates, with 3
    // doubling as colour or shade for the untextured fillers. Only the lit filler receives 5.
    int32_t c[3][6];
    for (auto& corner : c)
      for (int32_t& a : corner) a = coordinate();
    std::memcpy(before.data(), page, PAGE_BYTES);
    switch (kind) {
      case 0:
        fill_tri_flat_z(c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1],
                        c[2][2], c[0][3], page);
        break;
      case 1:
        fill_tri_gouraud_z(c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0],
                           c[2][1], c[2][2], c[0][3], c[1][3], c[2][3], page);
        break;
      case 2:
        fill_tri_textured_z(c[0][0], c[0][1], c[0][3], c[0][4], c[1][0], c[1][1], c[1][3],
                            c[1][4], c[2][0], c[2][1], c[2][3], c[2][4], tex.width, tex.texels, 0,
                            c[0][2], c[1][2], c[2][2], page);
        break;
      case 3:
        fill_tri_blend_z(c[0][0], c[0][1], c[0][3], c[0][4], c[1][0], c[1][1], c[1][3], c[1][4],
                         c[2][0], c[2][1], c[2][3], c[2][4], tex.width, tex.texels, 0, c[0][2],
                         c[1][2], c[2][2], page);
        break;
      case 4:
        fill_tri_textured_lit_z(c[0][0], c[0][1], c[0][3], c[0][4], c[0][5], c[1][0], c[1][1],
                                c[1][3], c[1][4], c[1][5], c[2][0], c[2][1], c[2][3], c[2][4],
                                c[2][5], tex.width, tex.texels, c[0][2], c[1][2], c[2][2], page);
        break;
      case 5:
        fill_tri_textured_under(c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1], c[0][3],
                                c[0][4], c[1][3], c[1][4], c[2][3], c[2][4], page, tex256.texels);
        break;
    }
    // The texel check starts at kind 2 because flat and Gouraud colours are random and may
    // legitimately equal the guard value.
    check_changes(r, kind == 4, kind == 5, kind >= 2, names[kind], it);
    check_guards(names[kind], it);
    // Counts iterations that altered the page, out of 1000 per filler, so the test cannot pass by
    // drawing nothing.
    drawn[kind] += std::memcmp(before.data(), page, PAGE_BYTES) != 0;
    // Now and then start from a clean depth buffer and a page with zeros.
    if (it % 97 == 0) SetUp();
    if (HasFatalFailure()) return;
  }
  // The mix must actually draw with every filler, not only reject.
  for (int k = 0; k < 6; ++k) EXPECT_GT(drawn[k], 40) << names[k];
}

TEST_F(Randomized, SpansStayInsideThePage) {
  const GuardedTexture tex = make_texture(128, rng);
  const char* names[] = {"span flat", "span gouraud", "span textured", "span blend", "span lit",
                         "span under"};
  for (int it = 0; it < 6000; ++it) {
    const int kind = it % 6;
    const Rect r = kind == 0 || kind == 5 ? Rect{0, 319, 0, 199} : clip_rect();
    int32_t a[10];
    for (int32_t& v : a) v = coordinate();
    // Three rows in four are on or near the page; the rest may be extreme.
    const int32_t y = pick(0, 3) ? pick(-5, 205) : coordinate();
    std::memcpy(before.data(), page, PAGE_BYTES);
    switch (kind) {
      case 0: span_flat_z(y, a[0], a[1], a[2], a[3], a[4], page); break;
      case 1: span_gouraud_z(y, a[0], a[1], a[2], a[3], a[4], a[5], page); break;
      case 2:
        span_textured_z(y, a[0], a[1], a[2], a[3], a[4], a[5], tex.width, tex.texels, page, a[6],
                        a[7], 0);
        break;
      case 3:
        span_blend_z(y, a[0], a[1], a[2], a[3], a[4], a[5], tex.width, tex.texels, page, a[6],
                     a[7], 0);
        break;
      case 4:
        span_textured_lit_z(y, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], tex.width,
                            tex.texels, page, a[8], a[9]);
        break;
      case 5: {
        std::vector<uint8_t> under(65536, 3);
        span_textured_under(a[0], a[1], y, a[2], a[3], a[4], a[5], page, under.data());
        break;
      }
    }
    // The spans cut columns to the rectangle; rows are the triangle part's
    // business, so a span bounds its row by the page only.
    const Rect columns{r.left, r.right, 0, 199};
    // The row bound is already the page's last row, 199, so even the lit span is checked with an
    // inclusive bottom.
    check_changes(columns, false, kind == 5, kind >= 2, names[kind], it);
    check_guards(names[kind], it);
    // Runs after the checks because it rewrites the page. As 97 leaves remainder 1 when divided by
    // 6, successive resets follow a different kind each time.
    if (it % 97 == 0) SetUp();
    if (HasFatalFailure()) return;
  }
}

TEST_F(Randomized, WarpGridWithAnyPhaseStaysInside) {
  // WARP_PHASE is a global. A failed check leaves only check_guards, so the restore at the end is
  // still reached.
  const float saved = WARP_PHASE;
  std::vector<uint8_t> tex(65536, 9);
  const float phases[] = {0.0f, -1e30f, 1e30f, std::numeric_limits<float>::infinity(),
                          std::nanf(""), 123456.75f};
  for (float phase : phases) {
    std::memset(page, 0, PAGE_BYTES);
    WARP_PHASE = phase;
    draw_warp_grid(page, tex.data());
    check_guards("warp grid", 0);
  }
  WARP_PHASE = saved;
}

}  // namespace
}  // namespace vexil
