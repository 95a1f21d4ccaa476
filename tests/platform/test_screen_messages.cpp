// The messages' overlay: what it draws where, the hold and the fade, "paused", the key list, and the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/screen_messages.h"

namespace vexil::testing {
namespace {

using platform::MESSAGE_FONT_H;
using platform::MESSAGE_FONT_W;
using platform::OVERLAY_H;
using platform::OVERLAY_W;

struct Overlay {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(OVERLAY_W * OVERLAY_H, 0xDEADBEEFu);
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * OVERLAY_W + x]; }
  int alpha(int x, int y) const { return static_cast<int>(at(x, y) >> 24); }
  bool white(int x, int y) const { return (at(x, y) & 0xFFFFFFu) == 0xFFFFFFu && alpha(x, y) > 0; }
  // The bounding box of every pixel with some alpha; w = 0 when none.
  void extent(int* x0, int* y0, int* w, int* h) const {
    int x1 = -1, y1 = -1;
    *x0 = OVERLAY_W, *y0 = OVERLAY_H;
    for (int y = 0; y < OVERLAY_H; ++y)
      for (int x = 0; x < OVERLAY_W; ++x)
        if (alpha(x, y) > 0) *x0 = std::min(*x0, x), *y0 = std::min(*y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    *w = x1 < 0 ? 0 : x1 - *x0 + 1;
    *h = y1 < 0 ? 0 : y1 - *y0 + 1;
  }
};

// Whether the glyph of `code` stands in white with its top left at (x, y),
// and nothing white where it has no ink.
bool glyph_is_at(const Overlay& o, uint32_t code, int x, int y) {
  const platform::MessageGlyph* g = platform::message_glyph(code);
  for (int row = 0; row < MESSAGE_FONT_H; ++row)
    for (int col = 0; col < MESSAGE_FONT_W; ++col)
      if (((g->rows[row] >> (7 - col)) & 1) != (o.white(x + col, y + row) ? 1 : 0)) return false;
  return true;
}

class ScreenMessages : public ::testing::Test {
 protected:
  void SetUp() override { platform::clear_screen_message(); }
  void TearDown() override { platform::clear_screen_message(); }
};

TEST_F(ScreenMessages, NothingToShowLeavesTheOverlayClear) {
  Overlay o;
  EXPECT_FALSE(platform::compose_overlay(o.pixels.data(), 1000, false, false));
  for (uint32_t p : o.pixels) ASSERT_EQ(p, 0u);
}

TEST_F(ScreenMessages, AMessageIsItsLettersInABoxAtTheTopLeft) {
  screen_message("scene 7 of 14 \xc2\xb7 glass ball");
  Overlay o;
  ASSERT_TRUE(platform::compose_overlay(o.pixels.data(), 5000, false, false));
  int x0, y0, w, h;
  o.extent(&x0, &y0, &w, &h);
  // 26 columns of 6 pixels, 3 of padding each side and one for the shadow.
  EXPECT_EQ(x0, 4);
  EXPECT_EQ(y0, 4);
  EXPECT_EQ(w, 26 * MESSAGE_FONT_W + 7);
  EXPECT_EQ(h, MESSAGE_FONT_H + 7);
  // Each character's glyph at its column, the middle dot among them.
  const char* text = "scene 7 of 14 \xc2\xb7 glass ball";
  int column = 0;
  for (const char* at = text;; ++column) {
    uint32_t code = platform::next_code_point(&at);
    if (code == 0) break;
    EXPECT_TRUE(glyph_is_at(o, code, 7 + column * MESSAGE_FONT_W, 7)) << "column " << column;
  }
  // Under the letters a shadow, one pixel down and right, black.
  const platform::MessageGlyph* s = platform::message_glyph('s');
  int shadows = 0;
  for (int row = 0; row < MESSAGE_FONT_H; ++row)
    for (int col = 0; col < MESSAGE_FONT_W; ++col)
      if (((s->rows[row] >> (7 - col)) & 1) != 0 && !o.white(8 + col, 8 + row)) {
        EXPECT_EQ(o.at(8 + col, 8 + row), 0xFF000000u) << row << "," << col;
        ++shadows;
      }
  EXPECT_GT(shadows, 0);
  // The box is dark and see-through, the letters opaque.
  EXPECT_EQ(o.at(x0, y0), 0xBF000000u);
  EXPECT_EQ(o.at(x0 + w - 1, y0 + h - 1), 0xBF000000u);
  EXPECT_EQ(o.at(x0 + w, y0), 0u);
}

TEST_F(ScreenMessages, AMessageHoldsTwoSecondsFromItsFirstDrawingThenFades) {
  screen_message("volume 80 %");
  Overlay o;
  // Posted long before it is first drawn (a window that presents nothing
  // yet): its time runs from that first drawing, at 10000 ms. The box's
  // corner shows the opacity: 3/4 of it.
  struct Step {
    int64_t now;
    int opacity;  // 0 once gone
  };
  const Step steps[] = {{10000, 255}, {11000, 255}, {11999, 255}, {12000, 255},
                        {12250, 127}, {12499, 0},   {12500, 0},   {20000, 0}};
  for (const Step& step : steps) {
    bool drawn = platform::compose_overlay(o.pixels.data(), step.now, false, false);
    EXPECT_EQ(drawn, step.opacity > 0) << step.now;
    EXPECT_EQ(o.alpha(4, 4), step.opacity * 3 / 4) << step.now;
    EXPECT_EQ(platform::overlay_is_timed(step.now), step.opacity > 0) << step.now;
  }
}

TEST_F(ScreenMessages, PausedStandsWhilePausedAndANewMessageTakesItsPlace) {
  struct Case {
    const char* posted;  // null: none
    int64_t now;
    bool paused;
    const char* seen;  // the text in the box, null: nothing
  };
  const Case cases[] = {
      {nullptr, 0, true, "paused"},
      {nullptr, 600000, true, "paused"},  // it does not fade
      {"volume 80 %", 0, true, "volume 80 %"},
      {nullptr, 3000, true, "paused"},  // back once the message has gone
      {nullptr, 3000, false, nullptr},
  };
  for (const Case& c : cases) {
    if (c.posted != nullptr) screen_message(c.posted);
    Overlay o;
    bool drawn = platform::compose_overlay(o.pixels.data(), c.now, c.paused, false);
    ASSERT_EQ(drawn, c.seen != nullptr) << c.now;
    if (c.seen == nullptr) continue;
    int x0, y0, w, h;
    o.extent(&x0, &y0, &w, &h);
    EXPECT_EQ(w, platform::text_columns(c.seen) * MESSAGE_FONT_W + 7) << c.seen;
    EXPECT_TRUE(glyph_is_at(o, static_cast<unsigned char>(c.seen[0]), 7, 7)) << c.seen;
  }
}

TEST_F(ScreenMessages, TheKeyListIsEveryRowOfTheTableInTheMiddle) {
  Overlay o;
  ASSERT_TRUE(platform::compose_overlay(o.pixels.data(), 0, false, true));
  int x0, y0, w, h;
  o.extent(&x0, &y0, &w, &h);
  EXPECT_EQ(h, WINDOW_KEY_COUNT * (MESSAGE_FONT_H + 1) - 1 + 7);
  EXPECT_LE(w, OVERLAY_W);
  EXPECT_NEAR(x0 + w / 2, OVERLAY_W / 2, 1);
  EXPECT_NEAR(y0 + h / 2, OVERLAY_H / 2, 1);
  // Each row starts with its keys at the left, its text after 12 columns.
  for (int i = 0; i < WINDOW_KEY_COUNT; ++i) {
    int ty = y0 + 3 + i * (MESSAGE_FONT_H + 1);
    EXPECT_TRUE(glyph_is_at(o, static_cast<unsigned char>(WINDOW_KEYS[i].keys[0]), x0 + 3, ty)) << i;
    EXPECT_TRUE(glyph_is_at(o, static_cast<unsigned char>(WINDOW_KEYS[i].does[0]), x0 + 3 + 12 * MESSAGE_FONT_W, ty))
        << i;
  }
}

TEST_F(ScreenMessages, ABoxOverTheEdgeIsCutAndNothingIsWrittenOutside) {
  // The overlay between two guard zones: a write before its start or past
  // its end lands in one (and the address checker sees any further one).
  constexpr int W = 40, H = 20, GUARD_N = 4096;
  constexpr uint32_t GUARD = 0x12345678u;
  const char* lines[] = {"a long line that does not fit", "two"};
  const int corners[][2] = {{-30, -10}, {30, 10}, {-5, 15}, {35, -5}, {-400, 300}, {500, -500}};
  for (const auto& corner : corners) {
    std::vector<uint32_t> buffer(static_cast<size_t>(W) * H + 2 * GUARD_N, GUARD);
    uint32_t* overlay = buffer.data() + GUARD_N;
    std::fill(overlay, overlay + W * H, 0u);
    platform::draw_text_box(overlay, W, H, corner[0], corner[1], lines, 2, 255);
    for (int i = 0; i < GUARD_N; ++i) {
      ASSERT_EQ(buffer[static_cast<size_t>(i)], GUARD) << corner[0] << "," << corner[1];
      ASSERT_EQ(buffer[buffer.size() - 1 - static_cast<size_t>(i)], GUARD) << corner[0] << "," << corner[1];
    }
    bool inside = corner[0] < W && corner[1] < H && corner[0] > -200 && corner[1] > -30;
    bool any = false;
    for (int i = 0; i < W * H; ++i) any = any || overlay[i] != 0;
    EXPECT_EQ(any, inside) << corner[0] << "," << corner[1];
  }
}

TEST_F(ScreenMessages, ALongOrBrokenMessageIsCutToItsBufferAndDrawnWithStandIns) {
  std::string huge(1000, 'x');
  screen_message(huge.c_str());
  Overlay o;
  ASSERT_TRUE(platform::compose_overlay(o.pixels.data(), 0, false, false));
  int x0, y0, w, h;
  o.extent(&x0, &y0, &w, &h);
  EXPECT_EQ(x0 + w, OVERLAY_W);  // cut at the overlay's edge
  // A character the font lacks is drawn as "?"; a broken sequence too.
  screen_message("\xe2\x82\xac\xc2");
  ASSERT_TRUE(platform::compose_overlay(o.pixels.data(), 0, false, false));
  EXPECT_TRUE(glyph_is_at(o, '?', 7, 7));
  EXPECT_TRUE(glyph_is_at(o, '?', 7 + MESSAGE_FONT_W, 7));
  screen_message(nullptr);
  EXPECT_FALSE(platform::compose_overlay(o.pixels.data(), 0, false, false));
}

}  // namespace
}  // namespace vexil::testing
