// A seeded GIF writer for tests: plain one-image files with chosen LZW habits.
#include "support/gif_encoder.h"

#include <random>

namespace vexil::testing {

namespace {

// Compresses pixel arrays with LZW and wraps the codes as complete one-image GIF files. encode_gif
// tracks both its own string table and the decoder's, packs codes through LzwBitWriter, then adds
// the header, sub-blocks and trailer; wrap_lzw_stream puts the same wrapping around a ready-made
// stream. In encode_gif one seeded generator supplies the colour table, then the extra clears,
// then the block sizes, so changing the order of draws changes the bytes a seed produces.
void put_u16(std::vector<uint8_t>* out, int v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put_header(std::vector<uint8_t>* out, int width, int height, int table_bits, const uint8_t* table,
                bool interlace, int min_code_size) {
  const char* sig = "GIF89a";
  out->insert(out->end(), sig, sig + 6);
  put_u16(out, width);
  put_u16(out, height);
  // The top bit announces a global table; table_bits serves as both colour resolution and table
  // size, so 7 gives 0xF7 and 768 table bytes.
  out->push_back(static_cast<uint8_t>(0x80 | (table_bits << 4) | table_bits));
  out->push_back(0);
  out->push_back(0);
  out->insert(out->end(), table, table + (3 << (table_bits + 1)));
  out->push_back(0x2C);
  put_u16(out, 0);
  put_u16(out, 0);
  put_u16(out, width);
  put_u16(out, height);
  out->push_back(interlace ? 0x40 : 0x00);
  out->push_back(static_cast<uint8_t>(min_code_size));
}

void put_blocks(std::vector<uint8_t>* out, const std::vector<uint8_t>& data, std::mt19937* rng) {
  size_t pos = 0;
  while (pos < data.size()) {
    size_t n = 255;
    if (rng != nullptr) n = 1 + (*rng)() % 255;
    // The cut keeps the last block inside the data: 600 bytes without a generator become 255, 255
    // and 90. n stays at least 1, because a zero length would end the image data early.
    if (n > data.size() - pos) n = data.size() - pos;
    out->push_back(static_cast<uint8_t>(n));
    out->insert(out->end(), data.begin() + static_cast<long>(pos), data.begin() + static_cast<long>(pos + n));
    pos += n;
  }
  out->push_back(0);
}

}  // namespace

void LzwBitWriter::put(int code, int width) {
  // Fewer than 8 bits remain between calls, so a 12-bit code always fits. The code must be below
  // 2^width or it spills into the next one. Codes 256 and 5 at width 9 give the bytes 00 0B, with
  // 2 bits left pending.
  pending |= static_cast<uint32_t>(code) << pending_bits;
  pending_bits += width;
  while (pending_bits >= 8) {
    bytes.push_back(static_cast<uint8_t>(pending & 0xFF));
    pending >>= 8;
    pending_bits -= 8;
  }
}

void LzwBitWriter::flush() {
  // The last partial byte is padded with zero bits; nothing is added when the codes end on a byte
  // boundary.
  if (pending_bits > 0) bytes.push_back(static_cast<uint8_t>(pending & 0xFF));
  pending = 0;
  pending_bits = 0;
}

std::vector<uint8_t> encode_gif(const uint8_t* pixels, int width, int height, const GifEncodeOptions& options,
                                GifEncodeStats* stats) {
  GifEncodeStats counted;
  std::mt19937 rng(options.seed);
  const int s = options.min_code_size;
  const int table_bits = options.table_bits >= 0 ? options.table_bits : (s - 1 > 0 ? s - 1 : 0);
  std::vector<uint8_t> table(3u << (table_bits + 1));
  for (uint8_t& b : table) b = static_cast<uint8_t>(rng());

  const int clear = 1 << s;
  const int end = clear + 1;
  const int first_free = clear + 2;
  // The limit is exclusive: 4095 leaves code 4094 as the last one assigned, 4096 also uses 4095.
  const int full_at = options.full_table == GIF_CLEAR_AT_4095 ? 4095 : 4096;

  // children[prefix * 256 + pixel]: the code of that string, or -1.
  std::vector<int16_t> children(4096 * 256, -1);
  // Keys set since the last clear, so that a clear resets those alone and not all 1,048,576 slots.
  std::vector<int> used;
  int enc_next = first_free;
  // What the decoder will have: it assigns one entry per code but the first
  // after a clear, one step behind the encoder, and widens as soon as the
  // last code of a width is assigned.
  int dec_next = first_free;
  int width_bits = s + 1;
  bool first_after_clear = true;
  LzwBitWriter bits;

  // The code goes out at the current width before the width can grow. With s = 8, the first code
  // after a clear adds no entry and the 255th brings dec_next to 512, so the 256th is the first of
  // 10 bits.
  auto emit = [&](int code) {
    bits.put(code, width_bits);
    counted.codes++;
    if (dec_next >= 4096) counted.codes_when_full++;
    if (!first_after_clear && dec_next < 4096) {
      dec_next++;
      if (dec_next == (1 << width_bits) && width_bits < 12) width_bits++;
    }
    first_after_clear = false;
  };
  auto emit_clear = [&]() {
    bits.put(clear, width_bits);
    counted.clears++;
    for (int key : used) children[key] = -1;
    used.clear();
    enc_next = first_free;
    dec_next = first_free;
    width_bits = s + 1;
    first_after_clear = true;
  };

  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  emit_clear();
  if (count > 0) {
    int cur = pixels[0];
    for (size_t i = 1; i < count; ++i) {
      int p = pixels[i];
      int key = cur * 256 + p;
      if (children[key] >= 0) {
        cur = children[key];
        continue;
      }
      // The string cannot grow by p, so its code goes out and the longer string gets the next free
      // code. Pixels 7 7 7 give codes 7 and 258, the second arriving just before the decoder has
      // finished that entry.
      emit(cur);
      if (enc_next < full_at) {
        children[key] = static_cast<int16_t>(enc_next++);
        used.push_back(key);
      } else if (options.full_table != GIF_KEEP_FULL) {
        emit_clear();
      }
      // This may directly follow the clear for a full table, giving two in a row. Clearing here
      // loses nothing needed, since cur restarts as a plain pixel code.
      if (options.clear_one_in > 0 && rng() % options.clear_one_in == 0) emit_clear();
      cur = p;
    }
    emit(cur);
  }
  // Written at the tracked width, which the decoder has also reached after the last code.
  bits.put(end, width_bits);
  bits.flush();
  if (stats != nullptr) *stats = counted;

  std::vector<uint8_t> out;
  put_header(&out, width, height, table_bits, table.data(), options.interlace_flag, s);
  put_blocks(&out, bits.bytes, options.random_block_sizes ? &rng : nullptr);
  out.push_back(0x3B);
  return out;
}

// colours must be at least 1, as each kind takes a remainder by it.
std::vector<uint8_t> make_test_picture(int width, int height, int colours, GifPictureKind kind, uint32_t seed) {
  std::mt19937 rng(seed);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> px(count);
  switch (kind) {
    case PICTURE_NOISE:
      for (uint8_t& p : px) p = static_cast<uint8_t>(rng() % colours);
      break;
    case PICTURE_RUNS: {
      size_t i = 0;
      while (i < count) {
        size_t run = 1 + rng() % 300;
        uint8_t c = static_cast<uint8_t>(rng() % colours);
        for (size_t j = 0; j < run && i < count; ++j) px[i++] = c;
      }
      break;
    }
    case PICTURE_BANDS: {
      // Bands are 1 to 7 pixels wide and slant, each row starting 3 further on: with step 2 and 4
      // colours, row 1 begins 1 2 2 3.
      int step = 1 + static_cast<int>(rng() % 7);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          px[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(((x + y * 3) / step) % colours);
      break;
    }
    case PICTURE_SOLID: {
      uint8_t c = static_cast<uint8_t>(rng() % colours);
      for (uint8_t& p : px) p = c;
      break;
    }
  }
  return px;
}

std::vector<uint8_t> wrap_lzw_stream(int width, int height, int table_bits, int min_code_size,
                                     const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> table(3u << (table_bits + 1));
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i % 256);
  std::vector<uint8_t> out;
  put_header(&out, width, height, table_bits, table.data(), false, min_code_size);
  put_blocks(&out, stream, nullptr);
  out.push_back(0x3B);
  return out;
}

}  // namespace vexil::testing
