// PNG dumps of pages for visual checks, through the capture's own scaler and writer.
#include "support/png_dump.h"

#include <vector>

#include "outputs/capture.h"

namespace vexil::testing {

bool write_page_png(const std::string& path, const uint8_t* page, const uint8_t* dac, int scale) {
  if (scale < 1) scale = 1;
  const int w = 320 * scale, h = 200 * scale;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  page_to_rgb(page, dac, w, h, rgb.data());
  return write_png_rgb(path.c_str(), rgb.data(), w, h, false);
}

}  // namespace vexil::testing
