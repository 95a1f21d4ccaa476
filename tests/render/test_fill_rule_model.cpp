// The flat and Gouraud fillers against the row-by-row walk model: every row walked from the top corner, every pixel stepped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/buffers.h"
#include "render/fill.h"
#include "render/pipeline.h"
#include "support/frames.h"
#include "support/render_state.h"
#include "support/triangle_walk_model.h"

namespace vexil {
namespace {

// ---- The rules, written out step by step in 32-bit wrap-around arithmetic ----

using testing::add32;
using testing::idiv;
using testing::nearer;
using testing::shl32;
using testing::sub32;
using testing::WalkCorner;

// The model's own page and depth store, one entry per pixel. start() overwrites both before any
// drawing, so the zeros set here never reach a comparison.
struct RefPage {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(PAGE_BYTES, 0);
  std::vector<float> depth = std::vector<float>(PAGE_BYTES, 0.0f);
};

// Bounds as the checks below use them, inclusive on all four sides. A right of 320 therefore lets
// column 320 through, and the separate page test has to stop it.
struct RefClip {
  int32_t left, right, top, bottom;
};

// Every attribute of these fillers is walked in 64ths.
constexpr int SHIFTS[4] = {6, 6, 6, 6};

// Forwards to the shared walk, with n attributes per corner besides the row: 2 for flat (x, z), 3
// for Gouraud (x, z, shade). The span callback gets the left and right values in the order the
// WalkCorner braces list them.
template <typename RowVisible, typename Span>
void ref_triangle(WalkCorner c0, WalkCorner c1, WalkCorner c2, int n, RowVisible visible, Span span) {
  testing::walk_triangle(c0, c1, c2, n, SHIFTS, visible, span);
}

// Draws one row from xl to xr, both ends included, with depth held in 256ths. From z 10 at x 0 to
// z 20 at x 5, z starts at 2560 and steps by 2560 / 5 = 512, reaching 5120 = 20 * 256 at the last
// pixel.
void ref_span_flat(RefPage* pg, int32_t y, int32_t xl, int32_t xr, int32_t zl, int32_t zr, uint8_t colour) {
  int32_t d = sub32(xr, xl);
  // A one-pixel span has no width to divide by; a divisor of 1 keeps idiv valid and the single
  // pixel still gets zl.
  if (d == 0) d = 1;
  int32_t z = shl32(zl, 8);
  const int32_t dz = idiv(shl32(sub32(zr, zl), 8), d);
  // The counter is 64-bit so that an xr at the top of the int32_t range cannot overflow it. If xr
  // is left of xl, nothing is drawn.
  for (int64_t x = xl; x <= xr; ++x) {
    if (x >= 0 && x <= 319) {
      const int p = y * 320 + static_cast<int>(x);
      if (nearer(z, pg->depth[p])) {
        pg->pixels[p] = colour;
        pg->depth[p] = static_cast<float>(z);
      }
    }
    // Steps on hidden columns too, so the first visible pixel has the depth accumulated from the
    // span's true left end.
    z = add32(z, dz);
  }
}

// The flat span plus a shade, also in 256ths, and a clip rectangle. Rows are not checked here: the
// caller's visible test must already have kept y within 0 to 199, or p would leave the page.
void ref_span_gouraud(RefPage* pg, const RefClip& c, int32_t y, int32_t xl, int32_t xr, int32_t zl, int32_t zr,
                      int32_t sl, int32_t sr) {
  int32_t d = sub32(xr, xl);
  if (d == 0) d = 1;
  int32_t z = shl32(zl, 8);
  const int32_t dz = idiv(shl32(sub32(zr, zl), 8), d);
  // A left shade of exactly 0 becomes 1 before the step is taken, so it alters the slope as well
  // as the start. Shades 0 to 4 over d = 3 start at 256 and step by 768 / 3 = 256, giving 1, 2, 3,
  // 4.
  const int32_t s1 = sl == 0 ? 1 : sl;
  int32_t s = shl32(s1, 8);
  const int32_t ds = idiv(shl32(sub32(sr, s1), 8), d);
  for (int64_t x = xl; x <= xr; ++x) {
    if (x >= c.left && x <= c.right && x >= 0 && x <= 319) {
      const int p = y * 320 + static_cast<int>(x);
      if (nearer(z, pg->depth[p])) {
        int32_t colour = s >> 8;
        // Only the low end is held. A shade above 255 keeps its low byte, so 260 is stored as 4.
        if (colour < 1) colour = 1;
        pg->pixels[p] = static_cast<uint8_t>(colour);
        pg->depth[p] = static_cast<float>(z);
      }
    }
    z = add32(z, dz);
    s = add32(s, ds);
  }
}

// ---- Random triangles, drawn by the fillers and by the rules ----

using testing::Lcg;

struct Tri {
  int32_t x[3], y[3], z[3], u[3], v[3], s[3];
};

class FillRuleModel : public ::testing::Test {
 protected:
  std::vector<uint8_t> page = std::vector<uint8_t>(PAGE_BYTES, 0);
  std::vector<float> zstore = std::vector<float>(PAGE_BYTES, 0.0f);
  void SetUp() override { testing::draw_against(zstore.data()); }
  // set_clip() writes globals that outlive the test, so the rectangle is reset for whatever runs
  // next.
  void TearDown() override { testing::clip_to_page(); }

  // Gives both sides the same start. The model copies the cleared z-buffer byte for byte, so
  // pixels that nobody draws still compare equal.
  void start(RefPage* ref) {
    std::fill(page.begin(), page.end(), 0);
    clear_zbuffer();
    std::memcpy(ref->depth.data(), zbuffer, PAGE_BYTES * 4);
    ref->pixels = page;
  }

  // Pixels and depths must agree bit for bit.
  void expect_same(const RefPage& ref, const char* what, int round) {
    int wrong = 0;
    for (int p = 0; p < PAGE_BYTES && wrong < 4; ++p) {
      uint32_t a, b;
      // Depths are compared as raw bits because a cleared entry is NaN, which is unequal even to
      // itself; a float compare would report every untouched pixel.
      std::memcpy(&a, &zbuffer[p], 4);
      std::memcpy(&b, &ref.depth[p], 4);
      if (page[p] != ref.pixels[p] || a != b) {
        ADD_FAILURE() << what << " round " << round << ": pixel (" << p % 320 << ", " << p / 320 << ") is "
                      << int(page[p]) << " depth " << zbuffer[p] << ", the rule gives " << int(ref.pixels[p])
                      << " depth " << ref.depth[p];
        ++wrong;
      }
    }
  }
};

// Screen-sized, far-off-screen and thin triangles, at depths that compete.
Tri random_tri(Lcg* g, int kind) {
  // All numbers come from one generator in a fixed order, so adding or removing a draw changes
  // every later triangle of the test.
  Tri t{};
  for (int k = 0; k < 3; ++k) {
    switch (kind % 4) {
      case 0:  // on the page
        t.x[k] = g->in(-20, 340);
        t.y[k] = g->in(-20, 220);
        break;
      case 1:  // reaching far outside it
        t.x[k] = g->in(-3000, 3000);
        t.y[k] = g->in(-900, 1100);
        break;
      case 2:  // thin: two corners on one row
        t.x[k] = g->in(-50, 370);
        // Only the third corner draws a row; the other two stay on row 0, giving a flat top, a
        // flat bottom, or a single row when the draw is 0.
        t.y[k] = k == 2 ? g->in(-10, 210) : 0;
        break;
      default:  // small
        t.x[k] = g->in(100, 130);
        t.y[k] = g->in(80, 110);
        break;
    }
    // The largest corner depth in 256ths is 60000 * 256 = 15360000, below 2^24, so a float holds
    // it exactly. Ties from rounding have their own test below.
    t.z[k] = g->in(-3000, 60000);
    t.u[k] = g->in(-40, 300);
    t.v[k] = g->in(-40, 300);
    // The range goes below 1 and above 255 to reach both the shade floor and the low-byte store.
    t.s[k] = g->in(-20, 300);
  }
  if (kind % 4 == 2) t.y[1] = t.y[0];
  return t;
}

// Takes turns between the whole page, its left half and a random rectangle. The random one may
// have left beyond right, in which case the Gouraud model draws nothing.
RefClip random_clip(Lcg* g, int round) {
  if (round % 3 == 0) return RefClip{0, 320, 0, 200};
  if (round % 3 == 1) return RefClip{0, 160, 0, 200};
  return RefClip{g->in(-10, 200), g->in(100, 330), g->in(-10, 120), g->in(60, 210)};
}

void set_clip(const RefClip& c) {
  clip_left = c.left;
  clip_right = c.right;
  clip_top = c.top;
  clip_bottom = c.bottom;
}

TEST_F(FillRuleModel, FlatFillerMatchesTheRuleRowByRow) {
  Lcg g{11};
  for (int round = 0; round < 60; ++round) {
    RefPage ref;
    start(&ref);
    set_clip(random_clip(&g, round));  // the flat filler clips to the page only
    // Six triangles share one page, so later ones compete with depths already stored. Six
    // consecutive kinds also cover all four shapes in each round.
    for (int k = 0; k < 6; ++k) {
      const Tri t = random_tri(&g, round + k);
      // Colours beyond a byte are meant to occur: the model keeps the low 8 bits, so 600 is
      // expected as 88.
      const int32_t colour = g.in(0, 600);
      fill_tri_flat_z(t.x[0], t.y[0], t.z[0], t.x[1], t.y[1], t.z[1], t.x[2], t.y[2], t.z[2], colour, page.data());
      ref_triangle(
          WalkCorner{t.y[0], {t.x[0], t.z[0]}}, WalkCorner{t.y[1], {t.x[1], t.z[1]}},
          WalkCorner{t.y[2], {t.x[2], t.z[2]}}, 2, [](int64_t y) { return y >= 0 && y <= 199; },
          [&](int32_t y, const int32_t* l, const int32_t* r) {
            ref_span_flat(&ref, y, l[0], r[0], l[1], r[1], static_cast<uint8_t>(colour));
          });
    }
    expect_same(ref, "flat", round);
  }
}

TEST_F(FillRuleModel, GouraudFillerMatchesTheRuleRowByRow) {
  Lcg g{22};
  for (int round = 0; round < 60; ++round) {
    RefPage ref;
    start(&ref);
    const RefClip c = random_clip(&g, round);
    set_clip(c);
    for (int k = 0; k < 6; ++k) {
      const Tri t = random_tri(&g, round + k);
      fill_tri_gouraud_z(t.x[0], t.y[0], t.z[0], t.x[1], t.y[1], t.z[1], t.x[2], t.y[2], t.z[2], t.s[0], t.s[1],
                         t.s[2], page.data());
      // The row test needs the page limits besides the clip: with a bottom of 200, row 200 would
      // pass the clip alone and index beyond the page.
      ref_triangle(
          WalkCorner{t.y[0], {t.x[0], t.z[0], t.s[0]}}, WalkCorner{t.y[1], {t.x[1], t.z[1], t.s[1]}},
          WalkCorner{t.y[2], {t.x[2], t.z[2], t.s[2]}}, 3,
          [&](int64_t y) { return y >= c.top && y <= c.bottom && y >= 0 && y <= 199; },
          [&](int32_t y, const int32_t* l, const int32_t* r) {
            ref_span_gouraud(&ref, c, y, l[0], r[0], l[1], r[1], l[2], r[2]);
          });
    }
    expect_same(ref, "gouraud", round);
  }
}

// Triangles whose depths round to ties in float (testing::DEPTH_TIE_CASES).
TEST_F(FillRuleModel, FlatAndGouraudDepthTiesMatchTheRule) {
  // The top rows of the second cross the page, where its depth passes the
  // first's; its shade runs from 40 to 90 (the flat filler draws colour 40).
  const Tri under{{-10, 330, -10}, {10, 10, 100}, {0, 0, 0}, {}, {}, {20, 20, 20}};
  const Tri over_shape{{-8, 320, -8}, {20, 20, 90}, {0, 0, 0}, {}, {}, {40, 90, 40}};
  for (const bool gouraud : {false, true}) {
    for (const testing::DepthTieCase& d : testing::DEPTH_TIE_CASES) {
      RefPage ref;
      start(&ref);
      set_clip(RefClip{0, 320, 0, 200});
      Tri first = under, second = over_shape;
      // The first triangle has one depth throughout, so its z step is 0; the second runs from
      // d.left at its two left corners to d.right at its right one.
      first.z[0] = first.z[1] = first.z[2] = d.under;
      second.z[0] = second.z[2] = d.left;
      second.z[1] = d.right;
      for (const Tri& t : {first, second}) {
        auto visible = [](int64_t y) { return y >= 0 && y <= 199; };
        if (gouraud) {
          fill_tri_gouraud_z(t.x[0], t.y[0], t.z[0], t.x[1], t.y[1], t.z[1], t.x[2], t.y[2], t.z[2], t.s[0],
                             t.s[1], t.s[2], page.data());
          ref_triangle(
              WalkCorner{t.y[0], {t.x[0], t.z[0], t.s[0]}}, WalkCorner{t.y[1], {t.x[1], t.z[1], t.s[1]}},
              WalkCorner{t.y[2], {t.x[2], t.z[2], t.s[2]}}, 3, visible,
              [&](int32_t y, const int32_t* l, const int32_t* r) {
                ref_span_gouraud(&ref, RefClip{0, 320, 0, 200}, y, l[0], r[0], l[1], r[1], l[2], r[2]);
              });
        } else {
          fill_tri_flat_z(t.x[0], t.y[0], t.z[0], t.x[1], t.y[1], t.z[1], t.x[2], t.y[2], t.z[2], t.s[0],
                          page.data());
          ref_triangle(
              WalkCorner{t.y[0], {t.x[0], t.z[0]}}, WalkCorner{t.y[1], {t.x[1], t.z[1]}},
              WalkCorner{t.y[2], {t.x[2], t.z[2]}}, 2, visible,
              [&](int32_t y, const int32_t* l, const int32_t* r) {
                ref_span_flat(&ref, y, l[0], r[0], l[1], r[1], static_cast<uint8_t>(t.s[0]));
              });
        }
      }
      expect_same(ref, gouraud ? "gouraud depth ties" : "flat depth ties", d.under);
      int second_drawn = 0;
      // The first triangle draws only shade 20 and the second 40 or more, so this counts where the
      // second won. Without it, the comparison could pass with the second hidden everywhere.
      for (int p = 0; p < PAGE_BYTES; ++p) second_drawn += page[p] >= 40;
      EXPECT_GT(second_drawn, 1000) << d.under;
    }
  }
}

// The textured and blend fillers against the same walk:
// FastPathTest.TexturedFillersMatchTheRowByRowRule (test_fast_paths.cpp).

}  // namespace
}  // namespace vexil
