// Writer of the one GIF layout the show reads: one global 256-entry table, one plain image.
#pragma once

#include <cstdint>

namespace vexil::tools {

// Writes width x height colour indexes under a 768-byte 6-bit palette as a
// GIF with a 256-entry global colour table, one image descriptor covering the
// screen, no extension block, not interlaced, LZW minimum code size 8. Each
// 6-bit component v is stored as (v << 2) | (v >> 4), so the show's >> 2 gives
// v back. Returns 0 when written, -1 (with a message on stderr) when not.
int write_gif(const char* path, const uint8_t* pixels, int width, int height, const uint8_t* palette6);

// The plain layout read back through giflib, for checks and the contact sheet.
// Fills pixels (width * height bytes, at most max_pixels) and palette6 (768
// bytes, >> 2 of the stored components). Returns 0 when the file is one plain
// image with a 256-entry global table and nothing else; otherwise -1 and a
// reason in why (at least 96 bytes).
int read_gif_plain(const char* path, uint8_t* pixels, int max_pixels, uint8_t* palette6, int* width,
                   int* height, char* why);

}  // namespace vexil::tools
