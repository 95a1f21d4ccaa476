// PNG dumps of a page under a 6-bit palette, for a person to look at, and PNGs read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexil::testing {

// Writes the 320x200 page under the 768-byte DAC palette (6-bit components)
// as an RGB PNG, each pixel scale x scale. Returns false on a write error.
bool write_page_png(const std::string& path, const uint8_t* page, const uint8_t* dac, int scale = 2);

// A PNG read back with libpng as RGB rows; empty when it cannot be read.
// The size goes to width and height when given.
std::vector<uint8_t> read_png_rgb(const std::string& path, unsigned* width = nullptr, unsigned* height = nullptr);

}  // namespace vexil::testing
