// PNG dumps of pages for visual checks, through the capture's own scaler and writer, and PNGs read back.
#include "support/png_dump.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "outputs/capture.h"

namespace vexil::testing {

bool write_page_png(const std::string& path, const uint8_t* page, const uint8_t* dac, int scale) {
  if (scale < 1) scale = 1;
  const int w = 320 * scale, h = 200 * scale;
  // At scale 2 this is 640 * 400 * 3 = 768000 bytes; the cast comes first so the product is taken
  // in size_t.
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  page_to_rgb(page, dac, w, h, rgb.data());
  return write_png_rgb(path.c_str(), rgb.data(), w, h, false);
}

std::vector<uint8_t> read_png_rgb(const std::string& path, unsigned* width, unsigned* height) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
  // Must come before PNG_IMAGE_SIZE, which counts three bytes a pixel from it, and makes libpng
  // convert other formats.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  // Stride 0 means packed rows; without a background, transparent pixels blend onto the zeroed
  // buffer, so onto black.
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
  if (width != nullptr) *width = img.width;
  if (height != nullptr) *height = img.height;
  return rgb;
}

}  // namespace vexil::testing
