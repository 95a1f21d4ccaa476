// The program's icon: the show's logo picture laid over a rounded dark square, at any size.
#pragma once

#include <cstdint>

namespace vexil {

// The logo picture of the data pack, whose colour 0 is see-through.
inline constexpr const char* LOGO_PICTURE = "images\\cyberpnk.gif";

// Draws the icon, size x size pixels, into argb (size * size words of
// 0xAARRGGBB, rows from the top) from a decoded picture: its pixels
// (width * height colour indexes) under its 6-bit palette. The logo is
// fitted to the square's width less a margin and centred; each pixel is
// the average of 8x8 samples, so edges are smooth at every size.
// False when a size or the picture is out of range (nothing written).
bool draw_logo_icon(const uint8_t* pixels, int width, int height, const uint8_t* palette, int size,
                    uint32_t* argb);

// The same from the logo picture under the data directory; false when it
// does not read.
bool make_logo_icon(int size, uint32_t* argb);

}  // namespace vexil
