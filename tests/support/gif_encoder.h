// A seeded GIF writer for tests: plain one-image files with chosen LZW habits.
#pragma once

#include <cstdint>
#include <vector>

namespace vexil::testing {

// What the encoder does when its 4096-entry table fills.
enum GifFullTable {
  GIF_CLEAR_AT_4095,  // a clear code once 4095 entries are assigned (as most writers do)
  GIF_CLEAR_AT_4096,  // a clear code once the last entry, 4095, is assigned
  GIF_KEEP_FULL,      // no clear: go on with the full table
};

struct GifEncodeOptions {
  int min_code_size = 8;            // 2..8; pixels must be below 2^min_code_size
  int table_bits = -1;              // N of the colour table (2^(N+1) entries); -1: min_code_size - 1
  GifFullTable full_table = GIF_CLEAR_AT_4096;
  int clear_one_in = 0;             // > 0: an extra clear after a code, one time in this many
  bool random_block_sizes = true;   // sub-blocks of 1..255 bytes, else all 255
  bool interlace_flag = false;      // sets the flag only; rows stay in the given order
  uint32_t seed = 1;
};

// What the encoder did, for tests that must know their stream is what they asked for.
struct GifEncodeStats {
  int codes = 0;            // image codes, clear and end codes not counted
  int clears = 0;           // clear codes, the leading one included
  int codes_when_full = 0;  // codes written while all 4096 entries were assigned
};

// The whole file: header, global colour table (a seeded palette), one image
// descriptor, the LZW data with a leading clear and an end code, the trailer.
std::vector<uint8_t> encode_gif(const uint8_t* pixels, int width, int height, const GifEncodeOptions& options,
                                GifEncodeStats* stats = nullptr);

// Seeded test pictures with pixel values below `colours`.
enum GifPictureKind { PICTURE_NOISE, PICTURE_RUNS, PICTURE_BANDS, PICTURE_SOLID };
std::vector<uint8_t> make_test_picture(int width, int height, int colours, GifPictureKind kind, uint32_t seed);

// Codes written least significant bit first, each with its own width, for
// hand-made LZW streams.
struct LzwBitWriter {
  std::vector<uint8_t> bytes;
  uint32_t pending = 0;
  int pending_bits = 0;
  void put(int code, int width);
  void flush();
};

// A file around an LZW stream given as bytes: a colour table of
// 2^(table_bits+1) entries (component i of the table is i % 256), the image
// descriptor, the code size byte, the stream in 255-byte sub-blocks and the
// block terminator, then the trailer.
std::vector<uint8_t> wrap_lzw_stream(int width, int height, int table_bits, int min_code_size,
                                     const std::vector<uint8_t>& stream);

}  // namespace vexil::testing
