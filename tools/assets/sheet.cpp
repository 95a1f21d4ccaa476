// Contact sheet of a data pack, written with libpng.
#include "sheet.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "art_catalogue.h"
#include "font.h"
#include "gif_writer.h"

namespace vexil::tools {

namespace {

// Builds one RGB image in memory, a grid of labelled thumbnails, and encodes it with libpng. All
// wanted pictures are decoded before anything is drawn, because the number that loaded fixes the
// grid's height. Each is then scaled to its cell and captioned, and the finished buffer goes to
// the PNG writer in one call. A picture that cannot be read gets a message and leaves no gap, and
// the sheet fails if none loads.
constexpr int CELL_W = 330, CELL_H = 226, COLUMNS = 6, THUMB_W = 320, THUMB_H = 200;

int write_png(const char* path, const std::vector<uint8_t>& rgb, int w, int h) {
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::fprintf(stderr, "vexil-assets: cannot create %s\n", path);
    return -1;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in the png calls below
  // lands in this branch too, which frees both structs and closes the file.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::fprintf(stderr, "vexil-assets: cannot write %s\n", path);
    return -1;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, rgb.data() + static_cast<size_t>(y) * w * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return 0;
}

}  // namespace

int write_contact_sheet(const char* dir, const char* png_path, char** names, int count) {
  struct Found {
    const PictureRow* row;
    std::vector<uint8_t> pixels;
    uint8_t palette[768];
    int w, h;
  };
  std::vector<Found> found;
  // One decode buffer of 187200 bytes serves every read, and its size is the limit handed to the
  // GIF reader.
  std::vector<uint8_t> buffer(624 * 300);
  for (int i = 0; i < PICTURE_ROW_COUNT; ++i) {
    const PictureRow& row = PICTURE_ROWS[i];
    // No names means every row is wanted; otherwise the name must match the catalogue exactly,
    // case included.
    bool wanted = count == 0;
    for (int k = 0; k < count; ++k) wanted = wanted || std::strcmp(names[k], row.name) == 0;
    if (!wanted) continue;
    std::string path = std::string(dir) + "/images/" + row.name;
    Found f{&row, {}, {}, 0, 0};
    char why[96];
    if (read_gif_plain(path.c_str(), buffer.data(), static_cast<int>(buffer.size()), f.palette, &f.w, &f.h, why) != 0) {
      std::fprintf(stderr, "vexil-assets: %s: %s\n", path.c_str(), why);
      continue;
    }
    // The pixels are copied out now because the palette read below decodes into the same buffer.
    f.pixels.assign(buffer.begin(), buffer.begin() + f.w * f.h);
    if (row.sheet_palette) {
      std::string pal_path = std::string(dir) + "/images/" + row.sheet_palette;
      int pw, ph;
      // Only the palette of this second file is kept. If it cannot be read, the picture still goes
      // on the sheet.
      if (read_gif_plain(pal_path.c_str(), buffer.data(), static_cast<int>(buffer.size()), f.palette, &pw, &ph, why) != 0) {
        std::fprintf(stderr, "vexil-assets: %s: %s\n", pal_path.c_str(), why);
      }
    }
    found.push_back(std::move(f));
  }
  if (found.empty()) {
    std::fprintf(stderr, "vexil-assets: no pictures under %s/images\n", dir);
    return -1;
  }
  // Rounds up, so 7 pictures take (7 + 5) / 6 = 2 rows.
  int rows = (static_cast<int>(found.size()) + COLUMNS - 1) / COLUMNS;
  int w = CELL_W * COLUMNS, h = CELL_H * rows;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 40);
  for (size_t n = 0; n < found.size(); ++n) {
    const Found& f = found[n];
    int ox = static_cast<int>(n % COLUMNS) * CELL_W + 5, oy = static_cast<int>(n / COLUMNS) * CELL_H + 3;
    // Whole pixels, shrunk by an integer step when the picture is larger than the cell.
    int step = std::max((f.w + THUMB_W - 1) / THUMB_W, (f.h + THUMB_H - 1) / THUMB_H);
    // Enlarges only when nothing had to shrink, so step or zoom is 1. A 160x100 picture gets step
    // 1 and zoom 2, filling 320x200; a 624x300 one gets step 2 and becomes 312x150.
    int zoom = step > 1 ? 1 : std::max(1, std::min(THUMB_W / f.w, THUMB_H / f.h));
    int tw = f.w * zoom / step, th = f.h * zoom / step;
    for (int y = 0; y < th; ++y) {
      for (int x = 0; x < tw; ++x) {
        int index = f.pixels[static_cast<size_t>(y * step / zoom) * f.w + x * step / zoom];
        uint8_t* d = &rgb[(static_cast<size_t>(oy + y) * w + ox + x) * 3];
        // Widens 6-bit palette values to 8 bits by repeating the top bits, so 63 becomes 255 and
        // 32 becomes 130.
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((f.palette[index * 3 + k] << 2) | (f.palette[index * 3 + k] >> 4));
      }
    }
    TextMask label;
    char text[64];
    std::snprintf(text, sizeof text, "%s  %dx%d", f.row->name, f.w, f.h);
    // A label that cannot be rendered abandons the sheet before the PNG file is created.
    if (font_render(text, FONT_MONO_BOLD, 13, 0, &label) != 0) return -1;
    for (int y = 0; y < label.h; ++y) {
      // Cuts the label at 320 pixels so that a long name does not run into the next cell.
      for (int x = 0; x < label.w && x < CELL_W - 10; ++x) {
        float a = label.a[static_cast<size_t>(y) * label.w + x];
        uint8_t* d = &rgb[(static_cast<size_t>(oy + THUMB_H + 6 + y) * w + ox + x) * 3];
        // Blends towards white by the mask's coverage: on the background of 40, a coverage of 0.5
        // gives 147.
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] + (255 - d[k]) * a);
      }
    }
  }
  return write_png(png_path, rgb, w, h);
}

}  // namespace vexil::tools
