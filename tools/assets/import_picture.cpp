// A PNG into a GIF slot: resampled to the slot's size, quantized into the scene's palette or a palette of its own.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "art_canvas.h"
#include "assets/gif.h"
#include "gif_writer.h"
#include "import.h"
#include "lighttable.h"
#include "pack_io.h"

namespace vexil::tools {

namespace {

constexpr float IMPORT_DITHER = 0.035f;  // as the pack's own full-screen pictures
// A full-size picture takes 4096 x 4096 x 4 = 67108864 bytes as RGBA, so read_png tests the sides
// before it sizes the pixel buffer.
constexpr int MAX_PNG_SIDE = 4096;

// Rows run top to bottom without padding, so pixel (x, y) starts at byte (y * w + x) * 4; resample
// relies on that layout.
struct Rgba {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // 4 bytes a pixel, straight alpha
};

// Goes through libpng's simplified interface in two stages: the begin call parses only the header,
// which gives the size to test, and the finish call decodes into a buffer of that size. On false
// the contents of `out` are not to be used, as a damaged file fails after the buffer has been
// filled in part.
bool read_png(const std::string& path, Rgba* out, std::string* why) {
  std::vector<uint8_t> bytes;
  if (!read_bytes(path, &bytes, why)) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  // The simplified interface needs a zeroed struct with its version set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    *why = std::string("not a PNG picture: ") + image.message;
    return false;
  }
  if (image.width == 0 || image.height == 0 || image.width > MAX_PNG_SIDE || image.height > MAX_PNG_SIDE) {
    // After a successful begin call the image owns libpng's read state, so leaving before the
    // finish call has to release it.
    png_image_free(&image);
    *why = "a PNG of at most 4096 x 4096 pixels is read";
    return false;
  }
  // This makes the finish call convert grey, paletted and 16-bit pictures to 8-bit RGBA. It has to
  // come before PNG_IMAGE_SIZE, which computes the buffer size from the format.
  image.format = PNG_FORMAT_RGBA;
  out->w = static_cast<int>(image.width);
  out->h = static_cast<int>(image.height);
  out->px.assign(PNG_IMAGE_SIZE(image), 0);
  // The null background goes with an output that keeps its alpha, and a row stride of 0 asks for
  // tightly packed rows.
  if (!png_image_finish_read(&image, nullptr, out->px.data(), 0, nullptr)) {
    *why = std::string("damaged PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

// Box filter over the source footprint of each slot pixel (with coverage
// weights at its edges); colours are weighted by alpha so that transparent
// pixels lend no colour.
void resample(const Rgba& src, int w, int h, Canvas* c) {
  canvas_init(c, w, h, {0, 0, 0}, 0.0f);
  const double sx = static_cast<double>(src.w) / w, sy = static_cast<double>(src.h) / h;
  for (int y = 0; y < h; ++y) {
    double y0 = y * sy, y1 = (y + 1) * sy;
    for (int x = 0; x < w; ++x) {
      double x0 = x * sx, x1 = (x + 1) * sx;
      double r = 0, g = 0, b = 0, a = 0, weight = 0;
      // Rounding can put y1 a hair above src.h, and ceil would then give one row too many; the min
      // keeps the index inside the picture. The column loop does the same.
      for (int yy = static_cast<int>(y0); yy < std::min(src.h, static_cast<int>(std::ceil(y1))); ++yy) {
        double wy = std::min(y1, yy + 1.0) - std::max(y0, static_cast<double>(yy));
        for (int xx = static_cast<int>(x0); xx < std::min(src.w, static_cast<int>(std::ceil(x1))); ++xx) {
          double wx = std::min(x1, xx + 1.0) - std::max(x0, static_cast<double>(xx));
          const uint8_t* p = &src.px[(static_cast<size_t>(yy) * src.w + xx) * 4];
          double k = wx * wy, pa = p[3] / 255.0;
          r += k * pa * p[0];
          g += k * pa * p[1];
          b += k * pa * p[2];
          a += k * pa;
          weight += k;
        }
      }
      size_t i = static_cast<size_t>(y) * w + x;
      // Alpha is divided by the area and colour by the summed alpha. Half opaque red and half
      // transparent gives alpha 0.5 and still full red, not a darkened one.
      c->alpha[i] = weight > 0 ? static_cast<float>(a / weight) : 0.0f;
      if (a > 0) c->rgb[i] = {static_cast<float>(r / a / 255), static_cast<float>(g / a / 255), static_cast<float>(b / a / 255)};
    }
  }
}

// Median cut of the opaque colours into at most `count` boxes; each box's
// mean, rounded to 6 bits, becomes one palette entry.
std::vector<Colour> median_cut(const Canvas& c, int count) {
  std::vector<std::array<float, 3>> colours;
  for (size_t i = 0; i < c.rgb.size(); ++i)
    if (c.alpha[i] >= 0.5f && c.force[i] < 0) colours.push_back({c.rgb[i].r, c.rgb[i].g, c.rgb[i].b});
  // A half-open range lo..hi of `colours`. Sorting inside one box moves only its own members, so
  // the ranges of the other boxes stay valid.
  struct Box {
    size_t lo, hi;
  };
  std::vector<Box> boxes;
  if (!colours.empty()) boxes.push_back({0, colours.size()});
  // Each turn splits the box with the widest range in a single channel, across all boxes and
  // channels. The loop can end below `count` when no box is worth splitting.
  while (static_cast<int>(boxes.size()) < count) {
    int best = -1, axis = 0;
    float spread = 0;
    for (size_t k = 0; k < boxes.size(); ++k) {
      if (boxes[k].hi - boxes[k].lo < 2) continue;
      for (int a = 0; a < 3; ++a) {
        float lo = 1e9f, hi = -1e9f;
        for (size_t i = boxes[k].lo; i < boxes[k].hi; ++i) lo = std::min(lo, colours[i][a]), hi = std::max(hi, colours[i][a]);
        if (hi - lo > spread) spread = hi - lo, best = static_cast<int>(k), axis = a;
      }
    }
    // 1/64 is about one step of a 6-bit component; finer splits would spend entries on nearly
    // equal colours. A picture of a single colour stops here with one box.
    if (best < 0 || spread < 1.0f / 64) break;
    Box box = boxes[static_cast<size_t>(best)];
    std::sort(colours.begin() + static_cast<long>(box.lo), colours.begin() + static_cast<long>(box.hi),
              [axis](const auto& p, const auto& q) { return p[axis] < q[axis]; });
    // The cut is at the middle by number of pixels, not by value: a box of 5 becomes 2 and 3. Only
    // boxes of 2 or more get here, so both halves hold something and the division by n below never
    // meets zero.
    size_t mid = (box.lo + box.hi) / 2;
    boxes[static_cast<size_t>(best)] = {box.lo, mid};
    boxes.push_back({mid, box.hi});
  }
  std::vector<Colour> out;
  for (const Box& box : boxes) {
    double s[3] = {0, 0, 0};
    for (size_t i = box.lo; i < box.hi; ++i)
      for (int a = 0; a < 3; ++a) s[a] += colours[i][a];
    double n = static_cast<double>(box.hi - box.lo);
    out.push_back({static_cast<float>(s[0] / n), static_cast<float>(s[1] / n), static_cast<float>(s[2] / n)});
  }
  return out;
}

// Maps 0..1 to 0..63 with rounding: 0.5 gives 31.5 and so 32. Values outside the range end at 0 or
// 63.
uint8_t to6(float v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v * 63.0f)), 0, 63)); }

// Passes no pixel buffer to decode_gif, as only the 768 palette bytes are wanted. The reason for a
// failed read is dropped; the caller prints its own message.
bool pack_palette(const std::string& pack, const PictureRow& row, uint8_t* palette6) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!read_bytes(pack + "/images/" + row.name, &bytes, &why)) return false;
  return decode_gif(bytes.data(), bytes.size(), nullptr, palette6, nullptr, nullptr, 0) == 1;
}

// A new palette of a picture that others depend on: the colour tables made
// from it are made again, and its negative swatches are its negative again.
// The pictures shown under it keep their indexes.
bool remake_dependents(const std::string& pack, const PictureRow& row, const uint8_t* palette6) {
  std::string why;
  for (int i = 0; i < TABLE_ROW_COUNT; ++i) {
    const TableRow& t = TABLE_ROWS[i];
    // Owners are compared by address, so `row` has to be the table's own entry; a copy would match
    // nothing.
    if (owner_of_palette(t.palette) != &row) continue;
    std::vector<uint8_t> table(TABLE_BYTES);
    make_light_table(palette6, t.kind, t.max_level, t.dark_column, table.data());
    const SlotRow* s = find_slot((std::string("chunks/") + t.name).c_str());
    if (s == nullptr || !replace_file(slot_file(pack, *s), table.data(), table.size(), &why)) {
      std::fprintf(stderr, "vexil-assets: chunks/%s: %s\n", t.name, why.c_str());
      return false;
    }
    std::printf("chunks/%s: made again from the new palette\n", t.name);
  }
  for (int i = 0; i < PICTURE_ROW_COUNT; ++i) {
    const PictureRow& r = PICTURE_ROWS[i];
    if (!(r.flags & PIC_FLASH) || owner_of_palette(r.file_palette) != &row) continue;
    const SlotRow* s = find_slot(r.name);
    // The indexes are drawn again by the row's own function; a row without one stays all index 0.
    std::vector<uint8_t> pixels(static_cast<size_t>(r.width) * r.height, 0);
    if (r.direct) r.direct(pixels.data(), r.width, r.height, r.variant);
    uint8_t negative[768];
    make_flash_palette(r, palette6, negative);
    std::string candidate = s ? candidate_path(pack, *s) : std::string();
    if (s == nullptr || write_gif(candidate.c_str(), pixels.data(), r.width, r.height, negative) != 0 ||
        !commit_candidate(pack, *s, candidate, false, &why)) {
      std::fprintf(stderr, "vexil-assets: images/%s: %s\n", r.name, why.c_str());
      return false;
    }
    std::printf("images/%s: the flash of the new palette\n", r.name);
  }
  return true;
}

}  // namespace

// Returns 0 when done, 1 on a failure and 2 when the slot holds no picture. The palette has to be
// final before quantize, since the indexes are chosen against it and both go into the same GIF.
int import_picture(const std::string& pack, const SlotRow& slot, const std::string& png, const ImportOptions& opt) {
  const PictureRow* row = slot_picture(slot);
  if (row == nullptr) return 2;
  Rgba src;
  std::string why;
  if (!read_png(png, &src, &why)) {
    std::fprintf(stderr, "vexil-assets: %s: %s\n", png.c_str(), why.c_str());
    return 1;
  }
  Canvas c;
  resample(src, row->width, row->height, &c);

  // Transparent pixels become the slot's see-through colour; where nothing
  // shows through, they are drawn over black.
  const int key = slot_see_through(slot, *row);
  int clear = 0;
  // The test is on resampled pixels, so `clear` counts pixels of the slot and not of the PNG.
  for (size_t i = 0; i < c.alpha.size(); ++i) {
    if (c.alpha[i] >= 0.5f) continue;
    ++clear;
    if (key >= 0) c.force[i] = static_cast<int16_t>(key);
  }
  // This darkens partly transparent pixels too: red 1.0 at alpha 0.75 becomes 0.75. In a slot with
  // a see-through colour, pixels from alpha 0.5 up keep their full colour instead.
  if (key < 0)
    for (size_t i = 0; i < c.alpha.size(); ++i) c.rgb[i] = scale(c.rgb[i], c.alpha[i]);

  uint8_t allowed[256];
  // The see-through index is barred from matching, or an opaque pixel of a similar colour could
  // turn into a hole.
  for (int i = 0; i < 256; ++i) allowed[i] = index_allowed(slot, *row, i) && i != key;

  const PictureRow* owner = palette_owner(*row);
  uint8_t palette[768];
  // The old palette is needed even when a new one is made, because entries the picture may not
  // take keep their values from it.
  if (owner == nullptr || !pack_palette(pack, *owner, palette)) {
    std::fprintf(stderr, "vexil-assets: %s: the palette of images/%s does not read (run check first)\n",
                 slot.path, owner ? owner->name : "?");
    return 1;
  }
  std::vector<std::string> sharers = palette_sharers(*row);
  std::string how = std::string("quantized into the palette of images/") + owner->name;
  // A new palette is made only by the picture that owns it, and if others share it only on
  // request. Otherwise the palette just read stays unchanged.
  if (owner == row && (sharers.empty() || opt.own_palette)) {
    // A palette of its own: the entries the picture may take get the median
    // cut of its colours; entry 0 stays black and the rest stay as they were.
    std::vector<int> free;
    for (int i = 1; i < 256; ++i)
      if (allowed[i]) free.push_back(i);
    std::vector<Colour> cut = median_cut(c, static_cast<int>(free.size()));
    for (size_t k = 0; k < free.size(); ++k) {
      // Free entries beyond the cut become black: with 200 free and 40 colours found, the last 160
      // are black.
      Colour col = k < cut.size() ? cut[k] : Colour{0, 0, 0};
      palette[free[k] * 3] = to6(col.r);
      palette[free[k] * 3 + 1] = to6(col.g);
      palette[free[k] * 3 + 2] = to6(col.b);
    }
    palette[0] = palette[1] = palette[2] = 0;
    how = "with its own palette";
    if (!sharers.empty()) {
      std::fprintf(stderr, "warning: %s: the new palette is also the palette of", slot.path);
      for (const std::string& s : sharers) std::fprintf(stderr, " %s", s.c_str());
      std::fprintf(stderr, "; they were made for the old one\n");
    }
  } else if (owner == row) {
    how = "quantized into its own palette, kept as it is because";
    for (const std::string& s : sharers) how += " " + s;
    how += " depend on it (-own-palette makes a new one)";
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(row->width) * row->height);
  quantize(&c, palette, allowed, opt.dither ? IMPORT_DITHER : 0.0f, false, pixels.data());

  std::string candidate = candidate_path(pack, slot);
  if (write_gif(candidate.c_str(), pixels.data(), row->width, row->height, palette) != 0 ||
      !commit_candidate(pack, slot, candidate, false, &why)) {
    std::fprintf(stderr, "vexil-assets: %s\n", why.c_str());
    return 1;
  }
  // The text of `how` doubles as the flag that a new palette was made. If the wording set above
  // changes without this one, the dependents are no longer remade.
  if (owner == row && how == "with its own palette" && !remake_dependents(pack, *row, palette)) return 1;
  std::printf("%s: %dx%d from %s (%dx%d), %s", slot.path, row->width, row->height, png.c_str(), src.w, src.h,
              how.c_str());
  if (clear > 0) {
    if (key >= 0)
      std::printf("; %d transparent pixels show through as colour %d", clear, key);
    else
      std::printf("; %d transparent pixels drawn over black (nothing shows through in this slot)", clear);
  }
  std::printf("\n");
  return 0;
}

}  // namespace vexil::tools
