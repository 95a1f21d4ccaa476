// The clipped pixel write and the keyed sprite copy.
#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <vector>

#include "display/primitives.h"

namespace vexil {
namespace {

// Checks a clipped pixel write and a keyed sprite copy on 320x200 byte pages, most of them filled
// with one known value so that a stray write shows. The pixel write is judged by counting changed
// bytes, the copy by hand-worked cases and by a plain per-pixel reference run on a second page.
// Upper clip bounds are exclusive throughout.
constexpr uint8_t BACKGROUND = 0x33;

TEST(PutPixelClipped, WritesOnlyInsideTheBounds) {
  struct Case {
    int x, y, x_min, x_end, y_min, y_end;
    bool written;
  };
  // With bounds 10 to 11 only pixel 10 is inside, so each neighbour of (10, 10) tests one edge of
  // the rectangle.
  const Case cases[] = {
      {0, 0, 0, 320, 0, 200, true},       {319, 199, 0, 320, 0, 200, true},
      {320, 5, 0, 320, 0, 200, false},    {5, 200, 0, 320, 0, 200, false},
      {-1, 5, 0, 320, 0, 200, false},     {5, -1, 0, 320, 0, 200, false},
      {10, 10, 10, 11, 10, 11, true},     {11, 10, 10, 11, 10, 11, false},
      {10, 11, 10, 11, 10, 11, false},    {9, 10, 10, 11, 10, 11, false},
      // Bounds beyond the page are held to it.
      {320, 0, 0, 400, 0, 200, false},    {0, 200, 0, 320, 0, 300, false},
      {-5, 0, -10, 320, 0, 200, false},   {INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MAX, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> page(64000, BACKGROUND);
    put_pixel_clipped(c.x, c.y, 7, page.data(), c.x_min, c.x_end, c.y_min, c.y_end);
    int changed = 0;
    // Counting over the whole page also catches a write that lands in the wrong place.
    for (uint8_t p : page) changed += p != BACKGROUND;
    EXPECT_EQ(changed, c.written ? 1 : 0) << c.x << "," << c.y;
    if (c.written) {
      EXPECT_EQ(page[c.y * 320 + c.x], 7) << c.x << "," << c.y;
    }
  }
}

TEST(BlitKeyed, CopiesOnlyBytesAboveTheKeyAsUnsigned) {
  const uint8_t sprite[8] = {0, 1, 5, 100, 128, 200, 254, 255};
  struct Case {
    int32_t key;
    int first_copied;  // sprite bytes from this index on are copied (they ascend)
  };
  // A byte is copied only when strictly above the key. Key 127 lets 128 through, which a signed
  // comparison would reject; key -1 admits even 0, and key 255 admits nothing.
  const Case cases[] = {{-1, 0}, {0, 1}, {4, 2}, {5, 3}, {127, 4}, {128, 5}, {254, 7}, {255, 8}};
  for (const Case& c : cases) {
    std::vector<uint8_t> page(64000, BACKGROUND);
    blit_keyed(page.data(), 3, 10, sprite, 8, 1, 0, 320, 0, 200, c.key);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(page[3 * 320 + 10 + i], i >= c.first_copied ? sprite[i] : BACKGROUND)
          << "key " << c.key << " byte " << i;
    EXPECT_EQ(page[3 * 320 + 9], BACKGROUND);
    EXPECT_EQ(page[3 * 320 + 18], BACKGROUND);
  }
}

TEST(BlitKeyed, FivePixelSpriteIsDrawnEightWideWithEightByteRows) {
  std::vector<uint8_t> sprite(16);
  std::iota(sprite.begin(), sprite.end(), 1);
  std::vector<uint8_t> page(64000, BACKGROUND);
  // Width 5 is rounded up to 8 in both the drawing and the source stride, so row 1 starts at
  // sprite[8] and the sprite needs 16 bytes.
  blit_keyed(page.data(), 20, 40, sprite.data(), 5, 2, 0, 320, 0, 200, 0);
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 8; ++col)
      EXPECT_EQ(page[(20 + row) * 320 + 40 + col], sprite[row * 8 + col]) << row << "," << col;
    EXPECT_EQ(page[(20 + row) * 320 + 48], BACKGROUND);
  }
  EXPECT_EQ(page[22 * 320 + 40], BACKGROUND);
}

// Independent reference: the per-pixel walk in groups of four, clip bounds as given.
void reference_blit(std::vector<uint8_t>& page, int top, int left, const uint8_t* sprite,
                    int width, int height, int x_min, int x_end, int y_min, int y_end, int key) {
  // The source index runs on through clipped pixels and is not reset per row, so each row uses the
  // width rounded up to four. Bounds are not held to the page here; callers must pass ones inside
  // it.
  int s = 0;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; x += 4, s += 4)
      for (int j = 0; j < 4; ++j)
        if (x + j >= x_min && x + j < x_end && y >= y_min && y < y_end && sprite[s + j] > key)
          page[y * 320 + x + j] = sprite[s + j];
}

TEST(BlitKeyed, CutAtTheClipRectangleLikeThePerPixelWalk) {
  const int height = 13;
  // Width 70 reads 72 bytes a row, the larger of the two strides used.
  std::vector<uint8_t> sprite(72 * height);
  // Gives multiples of 40 from 0 to 240, so key 0 drops the zeros, 120 keeps 160 and above, and -3
  // copies everything.
  for (size_t i = 0; i < sprite.size(); ++i) sprite[i] = static_cast<uint8_t>(i * 37 % 7 * 40);
  struct Case {
    int top, left, x_min, x_end, y_min, y_end;
  };
  // Includes an empty rectangle (0 to 0) and a reversed one (30 to 20), where nothing may be
  // drawn.
  const Case cases[] = {
      {-5, -7, 0, 320, 0, 200},   {190, 300, 0, 320, 0, 200}, {50, 50, 55, 60, 52, 58},
      {0, 0, 0, 320, 0, 200},     {-12, 100, 0, 320, 0, 200}, {100, -23, 0, 320, 0, 200},
      {10, 10, 0, 0, 0, 200},     {10, 10, 30, 20, 0, 200},   {20, 3, 5, 300, 21, 30},
  };
  for (int width : {22, 70})
    for (int key : {0, 120, -3})
      for (const Case& c : cases) {
        std::vector<uint8_t> page(64000, BACKGROUND), want(64000, BACKGROUND);
        blit_keyed(page.data(), c.top, c.left, sprite.data(), width, height, c.x_min, c.x_end,
                   c.y_min, c.y_end, key);
        reference_blit(want, c.top, c.left, sprite.data(), width, height, c.x_min, c.x_end,
                       c.y_min, c.y_end, key);
        EXPECT_EQ(page, want) << c.top << "," << c.left << " width " << width << " key " << key;
      }
}

TEST(BlitKeyed, SpriteReadFromItsOwnPageWalksByteByByte) {
  // The sprite starts three bytes before its destination: each copied byte
  // is read again three columns on, as in the per-pixel walk.
  std::vector<uint8_t> page(64000), want(64000);
  for (int p = 0; p < 64000; ++p) page[p] = want[p] = static_cast<uint8_t>(p % 13);
  // Column 37 holds 12 and is copied to column 40, which is then read for column 43. Reading the
  // whole source first would put the old 2 there instead.
  blit_keyed(page.data(), 5, 40, page.data() + 5 * 320 + 37, 64, 1, 0, 320, 0, 200, 0);
  reference_blit(want, 5, 40, want.data() + 5 * 320 + 37, 64, 1, 0, 320, 0, 200, 0);
  EXPECT_EQ(page, want);
}

}  // namespace
}  // namespace vexil
