// PNG dumps of pages for visual checks.
#include "support/png_dump.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace vexil::testing {

bool write_page_png(const std::string& path, const uint8_t* page, const uint8_t* dac, int scale) {
  if (scale < 1) scale = 1;
  const int w = 320 * scale, h = 200 * scale;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = page + (y / scale) * 320;
    for (int x = 0; x < w; ++x) {
      const uint8_t* c = dac + src[x / scale] * 3;
      for (int k = 0; k < 3; ++k) {
        uint8_t v = c[k] & 63;
        row[static_cast<size_t>(x) * 3 + k] = static_cast<uint8_t>((v << 2) | (v >> 4));
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace vexil::testing
