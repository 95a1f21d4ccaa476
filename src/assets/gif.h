// Reader of the show's one GIF layout: global colour table, one plain image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexil {

// Reads the DOS-named file (under the data directory) from file_offset.
// palette (768 bytes, 6-bit) and the size outputs may be null; pixels may be
// null to read only palette and size. Decoding stops at the end code, at the
// end of the data and after width * height pixels, and never writes more
// than pixels_size bytes. Returns 1 when read; 0 when the file does not
// open, lacks "GIF", or has an LZW code size outside 2..9.
int load_gif(const char* name, long file_offset, uint8_t* pixels, uint8_t* palette, int* width_out,
             int* height_out, size_t pixels_size);

// The same decoder over bytes in memory (the fuzzer and the asset tool).
int decode_gif(const uint8_t* data, size_t size, uint8_t* pixels, uint8_t* palette, int* width_out,
               int* height_out, size_t pixels_size);

// One picture a scene loads on entry: its pixels go to the page *pixels at
// byte `offset` (none when pixels is null), its palette to *palette (none
// when null). Every destination is a 64000-byte page.
struct PictureLoad {
  const char* name;
  uint8_t* const* pixels;
  int32_t offset;
  uint8_t* const* palette;
};
// load_gif of each row in order, from file offset 0; results are not looked at.
void load_pictures(const PictureLoad* loads, int32_t count);

}  // namespace vexil
