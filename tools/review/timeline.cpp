// The review's timeline picture: luminance, changed pixels, flash marks, scene bands and thumbnails.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "outputs/capture.h"
#include "outputs/flash.h"
#include "review.h"

namespace vexil {

namespace {

// A 5x7 font of capitals, digits and a few signs, one byte a row (bit 4 is
// the left column); small letters are drawn as capitals.
struct Glyph {
  char c;
  uint8_t rows[7];
};
const Glyph FONT[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
};

// `rgb` holds w * h * 3 bytes, rows from the top with no padding. It must have that size before
// anything is drawn, since every drawing step computes offsets into it from w and h.
struct Canvas {
  int w, h;
  std::vector<uint8_t> rgb;
};

struct Rgb {
  uint8_t r, g, b;
};

// A pixel off the canvas is dropped. The row is widened to size_t before the multiplication, so
// the offset is not computed in int.
void put(Canvas& c, int x, int y, Rgb col) {
  if (x < 0 || y < 0 || x >= c.w || y >= c.h) return;
  uint8_t* p = &c.rgb[(static_cast<size_t>(y) * c.w + x) * 3];
  p[0] = col.r;
  p[1] = col.g;
  p[2] = col.b;
}

// x1 and y1 are exclusive, so a rectangle one pixel wide is x to x + 1, and one with x1 <= x0
// draws nothing.
void fill(Canvas& c, int x0, int y0, int x1, int y1, Rgb col) {
  for (int y = std::max(0, y0); y < std::min(c.h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(c.w, x1); ++x) put(c, x, y, col);
}

// Text with its top left at (x, y), cut off at x_end; returns the x after it.
int text(Canvas& c, int x, int y, const char* s, Rgb col, int scale = 1, int x_end = 1 << 30) {
  for (; *s != '\0'; ++s) {
    char ch = *s >= 'a' && *s <= 'z' ? static_cast<char>(*s - 'a' + 'A') : *s;
    // Only the five drawn columns must fit, not the blank one after them, so a letter is drawn
    // whole or not at all. At scale 2 a letter needs 10 pixels.
    if (x + 5 * scale > x_end) break;
    for (const Glyph& g : FONT) {
      if (g.c != ch) continue;
      for (int row = 0; row < 7; ++row)
        for (int col_i = 0; col_i < 5; ++col_i)
          if (g.rows[row] & (0x10 >> col_i)) fill(c, x + col_i * scale, y + row * scale, x + (col_i + 1) * scale, y + (row + 1) * scale, col);
    }
    // The advance happens even when no glyph matched, which is how a space, absent from FONT,
    // becomes a blank cell.
    x += 6 * scale;
  }
  return x;
}

// A name the tool makes in its output folder: never through a link.
bool write_png(const char* path, const Canvas& c) {
  return write_png_rgb(path, c.rgb.data(), c.w, c.h, false);
}

// The label "0 TO 20" beside the plot is fixed text, so it must be changed together with this.
constexpr int FLASH_SCALE = 20;  // flashes a second at the top of their curve

constexpr Rgb BACK{24, 24, 28}, GRID{50, 50, 58}, LABEL{200, 200, 210}, LUMA{240, 220, 120},
    CHANGED{110, 190, 240}, FLASH{255, 40, 40}, RED_FLASH{255, 60, 200}, COUNT{230, 150, 90};

}  // namespace

// Layers are painted back to front: plot backgrounds and grid, then the curves, then the scene
// bands and thumbnails. Moving a step changes what covers what.
bool write_timeline(const Review& review, const ReviewLimits& limits, const char* path, int width) {
  const int margin = 70;  // labels on the left
  const int plot_w = width - margin - 10;
  const int title_h = 24, luma_h = 120, changed_h = 70, flash_h = 50, band_h = 44, gap = 8;
  // A width of 1600 gives 1580 / 108 = 14 columns and one row; 800 gives 7 columns and two rows.
  // At least one column is kept, so the division below is never by zero.
  int thumb_cols = std::max(1, (width - 20) / (THUMB_W + 4));
  int thumb_rows = (REVIEW_SCENES + thumb_cols - 1) / thumb_cols;
  const int thumbs_h = thumb_rows * (THUMB_H + 14) + 6;
  Canvas c;
  c.w = width;
  // The same heights and gaps, in the same order, are added up again for the y_ positions below; a
  // new band has to go into both.
  c.h = title_h + luma_h + gap + changed_h + gap + flash_h + gap + band_h + gap + thumbs_h;
  c.rgb.assign(static_cast<size_t>(c.w) * c.h * 3, 0);
  fill(c, 0, 0, c.w, c.h, BACK);
  size_t n = review.ticks.size();
  char line[160];
  std::snprintf(line, sizeof line, "VEXIL REVIEW%s: %zu TICKS, %.1f S", review.safe ? " (-SAFE)" : "", n,
                ticks_to_seconds(static_cast<int>(n)));
  text(c, 8, 6, line, LABEL, 2);
  // Without ticks the picture is just the title on the background. Leaving here also keeps
  // column_of from dividing by zero.
  if (n == 0) return write_png(path, c);
  // Column x covers ticks [x * n / plot_w, (x + 1) * n / plot_w).
  auto first_of = [&](int x) { return static_cast<size_t>(static_cast<double>(x) * n / plot_w); };
  // Passing n gives the right edge of the plot. With 3040 ticks over 1520 columns, tick 100 lands
  // 50 columns in.
  auto column_of = [&](size_t i) { return margin + static_cast<int>(static_cast<double>(i) * plot_w / n); };
  int y_luma = title_h, y_changed = y_luma + luma_h + gap, y_flash = y_changed + changed_h + gap;
  int y_band = y_flash + flash_h + gap, y_thumbs = y_band + band_h + gap;
  fill(c, margin, y_luma, margin + plot_w, y_luma + luma_h, {0, 0, 0});
  fill(c, margin, y_changed, margin + plot_w, y_changed + changed_h, {0, 0, 0});
  fill(c, margin, y_flash, margin + plot_w, y_flash + flash_h, {0, 0, 0});
  for (int k = 1; k < 4; ++k) {
    fill(c, margin, y_luma + luma_h * k / 4, margin + plot_w, y_luma + luma_h * k / 4 + 1, GRID);
    fill(c, margin, y_changed + changed_h * k / 4, margin + plot_w, y_changed + changed_h * k / 4 + 1, GRID);
  }
  text(c, 4, y_luma + 4, "LUMA", LABEL);
  text(c, 4, y_luma + 14, "MEAN", LABEL);
  text(c, 4, y_luma + 24, "0 TO 1", LABEL);
  text(c, 4, y_changed + 4, "CHANGED", LABEL);
  text(c, 4, y_changed + 14, "PIXELS", LABEL);
  text(c, 4, y_flash + 4, "FLASHES", LABEL);
  text(c, 4, y_flash + 14, "PER S", LABEL);
  text(c, 4, y_flash + 24, "0 TO 20", LABEL);
  // The line at the guidance's limit of flashes a second.
  int limit_y = y_flash + flash_h - 1 - FLASH_LIMIT * (flash_h - 1) / FLASH_SCALE;
  // One pixel in four makes a dotted line; the bars drawn later cover it where they reach that
  // high.
  for (int x = margin; x < margin + plot_w; x += 4) put(c, x, limit_y, {160, 160, 160});
  for (int x = 0; x < plot_w; ++x) {
    // A column takes at least one tick, so when there are fewer ticks than columns, neighbouring
    // columns repeat the same tick.
    size_t a = first_of(x), b = std::max(first_of(x + 1), a + 1);
    if (a >= n) break;
    b = std::min(b, n);
    float lo = 1, hi = 0, ch_hi = 0, ch_sum = 0, fl = 0;
    bool fail = false, red_fail = false, dark = false;
    // Extremes are kept rather than averages alone, so a spike or failure lasting one tick still
    // shows when many ticks share a column.
    for (size_t i = a; i < b; ++i) {
      const ReviewTick& t = review.ticks[i];
      lo = std::min(lo, t.mean_luma);
      hi = std::max(hi, t.mean_luma);
      ch_hi = std::max(ch_hi, t.changed);
      ch_sum += t.changed;
      fl = std::max(fl, std::max(t.flashes, t.red_flashes));
      // A tick exactly at the limit passes; one tick above it marks the whole column.
      fail |= t.flashes > FLASH_LIMIT;
      red_fail |= t.red_flashes > FLASH_LIMIT;
      dark |= t.mean_luma < limits.dark_level;
    }
    int px = margin + x;
    // Painted before the curve so the curve stays visible. A single dark tick is enough, whatever
    // limits.stretch_seconds says.
    if (dark) fill(c, px, y_luma, px + 1, y_luma + luma_h, {30, 30, 70});
    // 0 maps to the bottom pixel row and 1 to the top one: 0.5 gives 24 + 119 - 59 = 84.
    int top = y_luma + luma_h - 1 - static_cast<int>(hi * (luma_h - 1));
    int bottom = y_luma + luma_h - 1 - static_cast<int>(lo * (luma_h - 1));
    // The bar runs from the brightest to the darkest tick; the + 1 leaves one pixel when they are
    // equal.
    fill(c, px, top, px + 1, bottom + 1, LUMA);
    int ch_top = y_changed + changed_h - 1 - static_cast<int>(ch_hi * (changed_h - 1));
    int ch_mean = y_changed + changed_h - 1 - static_cast<int>(ch_sum / static_cast<float>(b - a) * (changed_h - 1));
    // Dim from the peak down to the mean, bright below it. Ticks of 0.2 and 0.8 give dim rows from
    // 166 and bright ones from 187.
    fill(c, px, ch_top, px + 1, ch_mean + 1, {60, 100, 130});
    fill(c, px, ch_mean, px + 1, y_changed + changed_h, CHANGED);
    // Counts above the scale are held to it, so the bar cannot climb into the plot above.
    int fl_top = y_flash + flash_h - 1 - static_cast<int>(std::min(fl, static_cast<float>(FLASH_SCALE)) * (flash_h - 1) / FLASH_SCALE);
    fill(c, px, fl_top, px + 1, y_flash + flash_h, fail || red_fail ? FLASH : COUNT);
    // Marks above the luminance curve where a second breaks the limit.
    if (fail) fill(c, px, y_luma, px + 1, y_luma + 8, FLASH);
    // Placed under the other mark, so a column that breaks both limits shows both.
    if (red_fail) fill(c, px, y_luma + 8, px + 1, y_luma + 14, RED_FLASH);
  }
  text(c, 4, y_band + 4, "SCENES", LABEL);
  text(c, 4, y_band + 14, "SONG", LABEL);
  for (const ReviewScene& s : review.scenes) {
    // A negative first means the scene has no ticks, and it would be a wild index below.
    if (s.first < 0) continue;
    // `last` is inclusive, so the band ends where the tick after it starts and consecutive scenes
    // meet without a gap.
    int x0 = column_of(static_cast<size_t>(s.first)), x1 = column_of(static_cast<size_t>(s.last) + 1);
    Rgb shade = s.number % 2 ? Rgb{60, 64, 80} : Rgb{44, 46, 58};
    fill(c, x0, y_band, x1, y_band + band_h, shade);
    // The dividing line crosses all three plots, drawn after the curves so they do not hide it.
    fill(c, x0, y_luma, x0 + 1, y_band + band_h, {90, 90, 100});
    const ReviewTick& a = review.ticks[static_cast<size_t>(s.first)];
    std::snprintf(line, sizeof line, "%d", s.number);
    // Text stops short of the band's end, so a narrow scene loses letters instead of writing over
    // its neighbour.
    text(c, x0 + 3, y_band + 3, line, LABEL, 2, x1 - 2);
    text(c, x0 + 3, y_band + 20, SCENE_NAMES[s.number - 1], LABEL, 1, x1 - 2);
    std::snprintf(line, sizeof line, "%u:%02u", a.pos, a.row);
    text(c, x0 + 3, y_band + 32, line, {150, 150, 160}, 1, x1 - 2);
  }
  for (const ReviewScene& s : review.scenes) {
    // Scenes without ticks get a caption too, so each one needs a number from 1 to REVIEW_SCENES;
    // the default 0 would index before the names.
    int k = s.number - 1;
    // The place follows from the number: with 7 columns, scene 9 has k = 8 and goes to the second
    // column of the second row.
    int tx = 10 + (k % thumb_cols) * (THUMB_W + 4), ty = y_thumbs + (k / thumb_cols) * (THUMB_H + 14);
    std::snprintf(line, sizeof line, "%d %s", s.number, SCENE_NAMES[k]);
    text(c, tx, ty, line, LABEL, 1, tx + THUMB_W);
    // A scene with no thumbnail keeps only its caption. The exact size matters because the copy
    // below reads full rows.
    if (s.thumb.size() != static_cast<size_t>(THUMB_W) * THUMB_H * 3) continue;
    // Rows are copied directly, without the clipping in put, so the layout must keep the thumbnail
    // inside the canvas. The 10 rows above it hold the caption.
    for (int y = 0; y < THUMB_H; ++y)
      std::memcpy(&c.rgb[(static_cast<size_t>(ty + 10 + y) * c.w + tx) * 3], &s.thumb[static_cast<size_t>(y) * THUMB_W * 3],
                  THUMB_W * 3);
  }
  return write_png(path, c);
}

}  // namespace vexil
