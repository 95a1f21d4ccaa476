// GIF reader of the show's one layout: header, global colour table, one image, LSB-first LZW.
#include "assets/gif.h"

#include <cstring>
#include <vector>

#include "assets/data_file.h"
#include "common/page.h"

namespace vexil {

namespace {

// Codes never exceed 12 bits; the tables hold one entry more than the
// largest code, and the pixel stack one byte per possible entry of a string.
constexpr int LZW_TABLE_SIZE = 4097;
constexpr int LZW_MAX_BITS = 12;

// Decoder tables, cleared for every image. Entries left from before a clear
// code stay as they were until they are assigned again.
uint16_t lzw_prefix[LZW_TABLE_SIZE];
uint8_t lzw_suffix[LZW_TABLE_SIZE];
uint8_t lzw_stack[LZW_TABLE_SIZE];

// The whole file is read into memory once and decoded from there.
std::vector<uint8_t> gif_file_bytes;

// Bytes of the header part, read one at a time; a byte past the end of the
// file reads as 0.
struct HeaderReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

uint8_t header_byte(HeaderReader* r) {
  if (r->pos >= r->size) {
    r->pos++;
    return 0;
  }
  return r->data[r->pos++];
}

// The image data: sub-blocks of 1..255 bytes, each after its count byte. A
// count of 0 or the end of the file ends the data; a sub-block cut short by
// the end of the file gives the bytes it has.
struct BitReader {
  const uint8_t* data;
  size_t size;
  size_t pos;          // next byte of the file
  size_t block_left;   // unread bytes of the current sub-block
  uint64_t bits;       // unread bits, least significant first
  int bit_count;
  bool data_ended;
};

void refill_bits(BitReader* r) {
  while (r->bit_count <= 56) {
    if (r->block_left == 0) {
      if (r->data_ended || r->pos >= r->size) {
        r->data_ended = true;
        return;
      }
      size_t count = r->data[r->pos++];
      size_t available = r->size - r->pos;
      if (count > available) count = available;
      if (count == 0) {
        r->data_ended = true;
        return;
      }
      r->block_left = count;
    }
    // Whole bytes of the current sub-block, as many as the bit buffer takes.
    size_t take = static_cast<size_t>((64 - r->bit_count) >> 3);
    if (take > r->block_left) take = r->block_left;
    const uint8_t* src = r->data + r->pos;
    for (size_t i = 0; i < take; ++i) {
      r->bits |= static_cast<uint64_t>(src[i]) << r->bit_count;
      r->bit_count += 8;
    }
    r->pos += take;
    r->block_left -= take;
  }
}

// Next code of code_size bits; -1 when the data ends before all its bits.
inline int read_lzw_code(BitReader* r, int code_size) {
  if (r->bit_count < code_size) {
    refill_bits(r);
    if (r->bit_count < code_size) return -1;
  }
  int code = static_cast<int>(r->bits & ((1u << code_size) - 1));
  r->bits >>= code_size;
  r->bit_count -= code_size;
  return code;
}

// Decodes the LZW stream after the code size byte into out[0..limit).
void decode_lzw(BitReader* r, int min_code_size, uint8_t* out, size_t limit) {
  const int clear_code = 1 << min_code_size;
  const int end_code = clear_code + 1;
  const int first_free = clear_code + 2;
  int next_code = first_free;
  int code_size = min_code_size + 1;
  int code_limit = 1 << code_size;
  int prev_code = 0;
  uint8_t prev_first = 0;
  size_t written = 0;

  std::memset(lzw_prefix, 0, sizeof lzw_prefix);
  std::memset(lzw_suffix, 0, sizeof lzw_suffix);

  while (written < limit) {
    int c = read_lzw_code(r, code_size);
    if (c < 0 || c == end_code) return;

    if (c == clear_code) {
      code_size = min_code_size + 1;
      next_code = first_free;
      code_limit = 1 << code_size;
      do {
        c = read_lzw_code(r, code_size);
        if (c < 0) return;
      } while (c == clear_code);
      if (c == end_code) return;
      if (c >= next_code) c = 0;
      out[written++] = static_cast<uint8_t>(c);
      prev_code = c;
      prev_first = static_cast<uint8_t>(c);
      continue;
    }

    // The string is built backwards from the top of the stack, so it lies in
    // lzw_stack[sp..LZW_TABLE_SIZE) from its first pixel to its last.
    int sp = LZW_TABLE_SIZE;
    int k = c;
    if (c >= next_code) {
      // Not yet in the table: the previous string plus its own first pixel.
      k = prev_code;
      lzw_stack[--sp] = prev_first;
    }
    // A valid chain always ends within the stack; damaged data that links
    // entries into a loop is cut off when the stack is full.
    while (k >= first_free && sp > 0) {
      lzw_stack[--sp] = lzw_suffix[k];
      k = lzw_prefix[k];
    }
    if (sp > 0) lzw_stack[--sp] = static_cast<uint8_t>(k);

    if (next_code < code_limit) {
      prev_first = static_cast<uint8_t>(k);
      lzw_suffix[next_code] = static_cast<uint8_t>(k);
      lzw_prefix[next_code] = static_cast<uint16_t>(prev_code);
      next_code++;
      prev_code = c;
    }
    // The width grows as soon as the last code of the current width has been
    // assigned.
    if (next_code >= code_limit && code_size < LZW_MAX_BITS) {
      code_limit <<= 1;
      code_size++;
    }

    size_t length = static_cast<size_t>(LZW_TABLE_SIZE - sp);
    if (length > limit - written) length = limit - written;
    std::memcpy(out + written, lzw_stack + sp, length);
    written += length;
  }
}

}  // namespace

int decode_gif(const uint8_t* data, size_t size, uint8_t* pixels, uint8_t* palette, int* width_out,
               int* height_out, size_t pixels_size) {
  if (data == nullptr || size < 3 || std::memcmp(data, "GIF", 3) != 0) return 0;
  HeaderReader h{data, size, 6};

  // Logical screen descriptor: only the colour table size is used.
  h.pos += 4;
  int table_bits = header_byte(&h) & 7;
  h.pos += 2;

  // The colour table is read whatever the table flag says; its entries are
  // scaled to the DAC's six bits and the rest of the palette is black.
  int table_bytes = 3 << (table_bits + 1);
  if (palette != nullptr) std::memset(palette, 0, 768);
  for (int i = 0; i < table_bytes; ++i) {
    uint8_t b = header_byte(&h);
    if (palette != nullptr) palette[i] = static_cast<uint8_t>(b >> 2);
  }

  // Image descriptor: separator, left and top are skipped unexamined.
  h.pos += 5;
  int width = header_byte(&h);
  width |= header_byte(&h) << 8;
  int height = header_byte(&h);
  height |= header_byte(&h) << 8;
  if (width_out != nullptr) *width_out = width;
  if (height_out != nullptr) *height_out = height;
  if (pixels == nullptr) return 1;

  // The image's packed field is not used: no local table, no interlacing.
  h.pos += 1;
  // A file that ends before its code size byte fails as a bad code size.
  if (h.pos >= size) return 0;
  int min_code_size = header_byte(&h);
  if (min_code_size < 2 || min_code_size > 9) return 0;

  size_t limit = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (limit > pixels_size) limit = pixels_size;
  BitReader r{data, size, h.pos, 0, 0, 0, false};
  decode_lzw(&r, min_code_size, pixels, limit);
  return 1;
}

int load_gif(const char* name, long file_offset, uint8_t* pixels, uint8_t* palette, int* width_out,
             int* height_out, size_t pixels_size) {
  if (!read_data_file(name, file_offset, &gif_file_bytes)) return 0;
  return decode_gif(gif_file_bytes.data(), gif_file_bytes.size(), pixels, palette, width_out, height_out,
                    pixels_size);
}

void load_pictures(const PictureLoad* loads, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const PictureLoad& load = loads[i];
    uint8_t* pixels = load.pixels != nullptr ? *load.pixels + load.offset : nullptr;
    size_t size = load.pixels != nullptr ? static_cast<size_t>(PAGE_BYTES - load.offset) : 0;
    load_gif(load.name, 0, pixels, load.palette != nullptr ? *load.palette : nullptr, nullptr,
             nullptr, size);
  }
}

}  // namespace vexil
