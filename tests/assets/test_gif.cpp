// The GIF reader: its one layout, its LZW, its three results, and giflib's agreement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "assets/gif.h"
#include "common/files.h"
#include "support/asset_fixtures.h"
#include "support/gif_encoder.h"
#include "support/giflib_reference.h"
#include "support/paths.h"

namespace vexil {
namespace {

using testing::encode_gif;
using testing::GifEncodeOptions;
using testing::LzwBitWriter;
using testing::make_test_picture;
using testing::ReferenceImage;
using testing::wrap_lzw_stream;

// A destination with a guard band after it: the decoder must leave the band
// as it was whatever the file says.
constexpr size_t GUARD_BYTES = 4096;
// Differs from 0xEE, the usual fill of the usable part, so untouched pixels and untouched guard
// bytes can be told apart.
constexpr uint8_t GUARD_FILL = 0xA5;

// The first size bytes are the destination handed to the decoder, and the rest is the guard band.
// The vector holds at least GUARD_BYTES, so data() is not null even for a size of 0; a null pixel
// pointer would ask decode_gif for the header alone.
struct GuardedBuffer {
  std::vector<uint8_t> bytes;
  size_t size;
  // Fills the whole vector with the guard value first, then overwrites the usable n bytes with
  // fill.
  explicit GuardedBuffer(size_t n, uint8_t fill = 0xEE) : bytes(n + GUARD_BYTES, GUARD_FILL), size(n) {
    std::memset(bytes.data(), fill, n);
  }
  uint8_t* data() { return bytes.data(); }
  bool guard_intact() const {
    for (size_t i = size; i < bytes.size(); ++i)
      if (bytes[i] != GUARD_FILL) return false;
    return true;
  }
};

// The -1 values differ from what a successful decode stores, so a field that was not written
// stands out.
struct Decoded {
  int result = -1;
  int width = -1;
  int height = -1;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
};

// Decodes in two calls: the first, without a pixel buffer, learns the size, and the second fills a
// guarded buffer. A pixels_size of 0 stands for width times height; another value lets a test give
// a larger or smaller buffer than the image needs.
Decoded decode(const std::vector<uint8_t>& file, size_t pixels_size = 0) {
  Decoded d;
  int w = 0, h = 0;
  // If the header is refused, w and h keep their 0 and the buffer has no usable bytes.
  decode_gif(file.data(), file.size(), nullptr, nullptr, &w, &h, 0);
  if (pixels_size == 0) pixels_size = static_cast<size_t>(w) * static_cast<size_t>(h);
  GuardedBuffer buf(pixels_size);
  d.palette.assign(768, 0xEE);
  d.result = decode_gif(file.data(), file.size(), buf.data(), d.palette.data(), &d.width, &d.height, pixels_size);
  EXPECT_TRUE(buf.guard_intact());
  // Drops the guard band, so callers compare the usable bytes alone.
  d.pixels.assign(buf.bytes.begin(), buf.bytes.begin() + static_cast<long>(pixels_size));
  return d;
}

// --- Hand-made LZW streams -------------------------------------------------

struct CodeStreamCase {
  const char* what;
  // With a size of s, the clear code is 1 << s, the end code is one more and the first free entry
  // is two more; codes start s + 1 bits wide. For s = 2 that is 4, 5, 6 and 3 bits.
  int min_code_size;
  std::vector<std::pair<int, int>> codes;  // (code, width in bits)
  std::vector<uint8_t> expected;
};

void PrintTo(const CodeStreamCase& c, std::ostream* os) { *os << c.what; }

std::vector<uint8_t> repeat(uint8_t value, int n) { return std::vector<uint8_t>(static_cast<size_t>(n), value); }

class CodeStreams : public ::testing::TestWithParam<CodeStreamCase> {};

TEST_P(CodeStreams, DecodeToTheirPixels) {
  const CodeStreamCase& c = GetParam();
  LzwBitWriter bits;
  // The widths come from the case, not from a counter here, so the case itself states where the
  // decoder has to change width.
  for (auto [code, width] : c.codes) bits.put(code, width);
  bits.flush();
  const int n = static_cast<int>(c.expected.size());
  std::vector<uint8_t> file = wrap_lzw_stream(n, 1, c.min_code_size - 1, c.min_code_size, bits.bytes);
  // Eight spare bytes show writes past the image. They also keep the size above 0 for the case
  // without pixels, where 0 would make decode take the size from the header.
  Decoded d = decode(file, static_cast<size_t>(n) + 8);
  EXPECT_EQ(d.result, 1);
  std::vector<uint8_t> got(d.pixels.begin(), d.pixels.begin() + n);
  EXPECT_EQ(got, c.expected) << c.what;
  // Nothing is written beyond width x height pixels.
  EXPECT_EQ(std::vector<uint8_t>(d.pixels.begin() + n, d.pixels.end()), repeat(0xEE, 8)) << c.what;
}

// In the first case, root 1 gives one pixel and codes 6, 7 and 8 give two, three and four, ten in
// all. In the second, roots 2 and 1 make entry 6 "2 1"; code 7 is not yet in the table, so it is
// the last string plus its own first pixel, "1 1"; code 6 then repeats "2 1". The third adds up 1
// + 2 + ... + 8 = 36.
INSTANTIATE_TEST_SUITE_P(
    Lzw, CodeStreams,
    ::testing::Values(
        // Every code after the first is the next code; 7 is the last 3-bit
        // code, so 8 already comes in 4 bits.
        CodeStreamCase{"next code at the 3-to-4 bit change", 2,
                       {{4, 3}, {1, 3}, {6, 3}, {7, 3}, {8, 4}, {5, 4}},
                       repeat(1, 10)},
        CodeStreamCase{"next code after two roots, then an older entry", 2,
                       {{4, 3}, {2, 3}, {1, 3}, {7, 3}, {6, 4}, {5, 4}},
                       {2, 1, 1, 1, 2, 1}},
        CodeStreamCase{"next code through the 4-to-5 bit change", 3,
                       {{8, 4}, {5, 4}, {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {15, 4}, {16, 5}, {9, 5}},
                       repeat(5, 36)},
        CodeStreamCase{"a code above the table right after a clear reads as 0", 2,
                       {{4, 3}, {7, 3}, {1, 3}, {5, 3}},
                       {0, 1}},
        CodeStreamCase{"clear codes in a row, then the table starts again", 2,
                       {{4, 3}, {3, 3}, {2, 3}, {4, 3}, {4, 3}, {1, 3}, {6, 3}, {5, 3}},
                       {3, 2, 1, 1, 1}},
        // Without a leading clear the first code still assigns an entry, from
        // the previous code 0: entry 6 is then "0 1", not "1 1".
        CodeStreamCase{"no leading clear: the first code assigns an entry", 2,
                       {{1, 3}, {6, 3}, {5, 3}},
                       {1, 0, 1}},
        CodeStreamCase{"end code first: no pixel", 2, {{4, 3}, {5, 3}}, {}}));

// --- The header and the three results --------------------------------------

std::vector<uint8_t> small_file(int table_bits, int min_code_size, uint32_t seed = 7) {
  // Two colours keep the pixels inside even the smallest colour table, while the code size stays
  // at 2 or more, the least the reader accepts.
  std::vector<uint8_t> px = make_test_picture(8, 4, 2, testing::PICTURE_NOISE, seed);
  GifEncodeOptions o;
  o.min_code_size = min_code_size;
  // A value of t gives 2 << t entries of three bytes: 6 bytes for 0, 12 for 1 and 768 for 7.
  // Offsets into the file in the tests below depend on it.
  o.table_bits = table_bits;
  o.seed = seed;
  return encode_gif(px.data(), 8, 4, o);
}

TEST(GifHeader, TwoColourTableFillsEntriesZeroAndOne) {
  std::vector<uint8_t> file = small_file(0, 2);
  Decoded d = decode(file);
  ASSERT_EQ(d.result, 1);
  // The colour table starts at byte 13, after the 6-byte signature and the 7-byte screen
  // descriptor.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.palette[i], file[13 + i] >> 2) << i;
  // Entries the file does not define come back as 0, not as the 0xEE that decode put there.
  EXPECT_EQ(std::vector<uint8_t>(d.palette.begin() + 6, d.palette.end()), repeat(0, 768 - 6));
}

TEST(GifHeader, ComponentsAreShiftedToSixBits) {
  std::vector<uint8_t> file = small_file(1, 2);
  const uint8_t components[12] = {255, 3, 4, 128, 252, 0, 1, 2, 63, 64, 200, 127};
  std::memcpy(file.data() + 13, components, sizeof components);
  Decoded d = decode(file);
  // The shift drops the low two bits without rounding: 255 >> 2 is 63, 3 >> 2 is 0 and 127 >> 2 is
  // 31.
  const uint8_t expected[12] = {63, 0, 1, 32, 63, 0, 0, 0, 15, 16, 50, 31};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(d.palette[i], expected[i]) << i;
}

TEST(GifHeader, NullPixelsGiveSizeAndPaletteOfADamagedFile) {
  std::vector<uint8_t> file = small_file(7, 8);
  // Image data replaced by garbage: the size and palette still come back.
  for (size_t i = 13 + 768 + 11; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 37);
  std::vector<uint8_t> palette(768, 0xEE);
  int w = -1, h = -1;
  // With no pixel buffer the call succeeds without judging the image data, which the loop above
  // has replaced from the first count byte on.
  EXPECT_EQ(decode_gif(file.data(), file.size(), nullptr, palette.data(), &w, &h, 0), 1);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(palette[0], file[13] >> 2);
  // And a file cut right after the height.
  file.resize(13 + 768 + 9);
  // The nine bytes kept after the table are the separator, left, top, width and height, two bytes
  // for each number. Resetting both variables proves that the second call writes them.
  w = h = -1;
  EXPECT_EQ(decode_gif(file.data(), file.size(), nullptr, nullptr, &w, &h, 0), 1);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 4);
}

struct FailureCase {
  const char* what;
  size_t offset;  // byte to overwrite
  uint8_t value;
  // Tells how far the reader got. A bad signature stops it before anything is written, while a bad
  // code size is found after the size and palette are stored.
  bool fills_palette_and_size;
};

class GifFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(GifFailures, ReturnZero) {
  const FailureCase& c = GetParam();
  // Two table bits' worth of entries, four in all, put the colour table at bytes 13 to 24 and the
  // code size byte at 35, where the cases write.
  std::vector<uint8_t> file = small_file(1, 2);
  file[c.offset] = c.value;
  std::vector<uint8_t> palette(768, 0xEE);
  GuardedBuffer px(32);
  int w = -1, h = -1;
  EXPECT_EQ(decode_gif(file.data(), file.size(), px.data(), palette.data(), &w, &h, 32), 0) << c.what;
  // Whatever the failure, the pixels keep their fill.
  EXPECT_EQ(std::vector<uint8_t>(px.bytes.begin(), px.bytes.begin() + 32), repeat(0xEE, 32)) << c.what;
  if (c.fills_palette_and_size) {
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(palette[0], file[13] >> 2);
    // Byte 12 is the first one behind the four entries of the file, so the unused part of the
    // palette was cleared even though the call failed.
    EXPECT_EQ(palette[12], 0);
  } else {
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(palette, repeat(0xEE, 768));
  }
}

// Offsets in a file with a 4-entry table: the code size byte is at 13 + 12 + 10.
INSTANTIATE_TEST_SUITE_P(Gif, GifFailures,
                         ::testing::Values(FailureCase{"signature", 2, 'X', false},
                                           FailureCase{"code size 1", 35, 1, true},
                                           FailureCase{"code size 10", 35, 10, true},
                                           FailureCase{"code size 0", 35, 0, true}));

TEST(GifHeader, CodeSizeNineIsAccepted) {
  // A 9-bit stream: clear 512, end 513; roots above 255 keep their low byte.
  LzwBitWriter bits;
  // With a code size of 9 the first codes are 10 bits wide.
  bits.put(512, 10);
  bits.put(7, 10);
  bits.put(300, 10);
  bits.put(513, 10);
  bits.flush();
  std::vector<uint8_t> file = wrap_lzw_stream(2, 1, 7, 9, bits.bytes);
  Decoded d = decode(file);
  EXPECT_EQ(d.result, 1);
  // 300 is below the clear code 512 and so is a root; its low byte is 44.
  EXPECT_EQ(d.pixels, (std::vector<uint8_t>{7, 300 & 0xFF}));
}

TEST(GifHeader, MissingOrTruncatedFiles) {
  std::vector<uint8_t> file = small_file(1, 2);
  // Shorter than the signature: fails.
  std::vector<uint8_t> two(file.begin(), file.begin() + 2);
  EXPECT_EQ(decode_gif(two.data(), two.size(), nullptr, nullptr, nullptr, nullptr, 0), 0);
  // A null file of length 0 fails in the same way, with no destination to write to.
  EXPECT_EQ(decode_gif(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
  // Cut before the code size byte: fails as a bad code size.
  std::vector<uint8_t> cut(file.begin(), file.begin() + 35);
  GuardedBuffer px(32);
  // The cut leaves bytes 0 to 34, so the code size byte at 35 is the first one absent.
  EXPECT_EQ(decode_gif(cut.data(), cut.size(), px.data(), nullptr, nullptr, nullptr, 32), 0);
  EXPECT_TRUE(px.guard_intact());
}

// --- Limits: width x height, the buffer, the end of the data ----------------

TEST(GifLimits, BufferSizeCutsTheImage) {
  std::vector<uint8_t> px = make_test_picture(320, 200, 256, testing::PICTURE_BANDS, 3);
  GifEncodeOptions o;
  std::vector<uint8_t> file = encode_gif(px.data(), 320, 200, o);
  // The picture has 64000 pixels, so even the largest of these sizes is one short. A full buffer
  // is no error: the result stays 1 and the pixels that fit must be right.
  for (size_t size : {size_t{1}, size_t{999}, size_t{40000}, size_t{63999}}) {
    GuardedBuffer buf(size);
    EXPECT_EQ(decode_gif(file.data(), file.size(), buf.data(), nullptr, nullptr, nullptr, size), 1);
    EXPECT_TRUE(buf.guard_intact()) << size;
    EXPECT_EQ(0, std::memcmp(buf.data(), px.data(), size)) << size;
  }
}

TEST(GifLimits, DecodingStopsAfterWidthTimesHeight) {
  // The stream holds 12 pixels but the image claims 3x2.
  std::vector<uint8_t> px = make_test_picture(12, 1, 4, testing::PICTURE_NOISE, 5);
  GifEncodeOptions o;
  o.min_code_size = 2;
  std::vector<uint8_t> file = encode_gif(px.data(), 12, 1, o);
  // Behind the 13-byte header and a 12-byte table come the separator, left and top, five bytes,
  // and then the width.
  size_t width_at = 13 + 12 + 5;
  // Setting the low byte is enough, since 12 and 1 leave the high bytes of width and height at 0.
  file[width_at] = 3;
  file[width_at + 2] = 2;
  GuardedBuffer buf(12);
  EXPECT_EQ(decode_gif(file.data(), file.size(), buf.data(), nullptr, nullptr, nullptr, 12), 1);
  EXPECT_EQ(std::vector<uint8_t>(buf.bytes.begin(), buf.bytes.begin() + 6), std::vector<uint8_t>(px.begin(), px.begin() + 6));
  // Both the stream and the buffer have room for twelve pixels, so these six stay untouched
  // because of the 3 x 2 limit alone.
  EXPECT_EQ(std::vector<uint8_t>(buf.bytes.begin() + 6, buf.bytes.begin() + 12), repeat(0xEE, 6));
}

TEST(GifLimits, EndOfFileOrBlockTerminatorEndsTheData) {
  std::vector<uint8_t> px = make_test_picture(64, 64, 16, testing::PICTURE_NOISE, 9);
  GifEncodeOptions o;
  o.min_code_size = 4;
  // Fixed block sizes put the second count byte at data_at + 256, behind one count byte and 255
  // data bytes; the cuts and the terminator below rely on it.
  o.random_block_sizes = false;
  std::vector<uint8_t> file = encode_gif(px.data(), 64, 64, o);
  const size_t data_at = 13 + 48 + 11;  // the first count byte
  // The cuts fall before the first count byte, right behind it, inside the first block, inside the
  // second, and before the last two bytes, the block terminator and the trailer. The last cut
  // loses no image data.
  for (size_t cut : {data_at, data_at + 1, data_at + 100, data_at + 256 + 17, file.size() - 2}) {
    std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<long>(cut));
    GuardedBuffer buf(4096);
    // Running out of data counts as success, even when there was no code at all.
    EXPECT_EQ(decode_gif(part.data(), part.size(), buf.data(), nullptr, nullptr, nullptr, 4096), 1);
    EXPECT_TRUE(buf.guard_intact());
    // What was decoded is the start of the picture; the rest keeps its bytes.
    size_t n = 0;
    while (n < 4096 && buf.bytes[n] == px[n]) ++n;
    // Pixels here are below 16, so 0xEE cannot be mistaken for a decoded one.
    for (size_t i = n; i < 4096; ++i) ASSERT_EQ(buf.bytes[i], 0xEE) << "cut " << cut << " at " << i;
    if (cut == file.size() - 2) {
      EXPECT_EQ(n, 4096u);
    }
  }
  // A block terminator in place of the second count byte ends the data there.
  std::vector<uint8_t> stopped = file;
  stopped[data_at + 256] = 0;
  GuardedBuffer buf(4096);
  decode_gif(stopped.data(), stopped.size(), buf.data(), nullptr, nullptr, nullptr, 4096);
  // The last pixel keeps its fill, so decoding ended early, and the first one shows that it had
  // begun.
  EXPECT_EQ(buf.bytes[4095], 0xEE);
  EXPECT_EQ(buf.bytes[0], px[0]);
}

TEST(GifLimits, CodesAboveTheTableStayInside) {
  // Every code the widest reader can give, repeated after one root: each is
  // above the table and links entries in ways no encoder makes.
  for (int mcs = 2; mcs <= 9; ++mcs) {
    LzwBitWriter bits;
    const int clear = 1 << mcs;
    // The writer keeps this width throughout while the decoder widens its own as the table grows,
    // so the two soon cut the bits at different places.
    int width = mcs + 1;
    bits.put(clear, width);
    bits.put(1, width);
    // The unsigned product wraps and scatters the values, and the mask keeps each one within width
    // bits.
    for (int i = 0; i < 20000; ++i) bits.put((i * 2654435761u >> 7) & ((1 << width) - 1), width);
    bits.flush();
    std::vector<uint8_t> file = wrap_lzw_stream(300, 300, 7, mcs, bits.bytes);
    GuardedBuffer buf(90000);
    // Codes that make no sense are no failure; what counts is that they cannot push a write past
    // the buffer.
    EXPECT_EQ(decode_gif(file.data(), file.size(), buf.data(), nullptr, nullptr, nullptr, 90000), 1);
    EXPECT_TRUE(buf.guard_intact()) << mcs;
  }
}

// --- Damaged streams against the decoding steps taken one at a time --------

// The decoding steps written out plainly: one bit at a time, a pixel stack of
// 4097 bytes that stops taking pixels when full, pixels popped one by one.
std::vector<uint8_t> stepwise_decode(const std::vector<uint8_t>& file, size_t limit) {
  // The low three bits of the flags byte give the table size: 0 means 3 << 1 = 6 bytes and 7 means
  // 3 << 8 = 768.
  const size_t table_bytes = 3u << ((file[10] & 7) + 1);
  size_t pos = 13 + table_bytes + 10;
  const int s = file[pos++];
  std::vector<uint8_t> data;  // the sub-blocks' bytes, up to a count of 0 or the end
  while (pos < file.size() && file[pos] != 0) {
    size_t n = file[pos++];
    // A block whose count reaches beyond the file gives just the bytes that are there.
    for (size_t i = 0; i < n && pos < file.size(); ++i) data.push_back(file[pos++]);
  }
  size_t bit = 0;
  // Takes bits from the low end of each byte upwards. Codes 4 and 1 at 3 bits are stored as 4 + (1
  // << 3) = 12. It returns -1, without moving on, when fewer than width bits remain.
  auto read_code = [&](int width) {
    if (bit + width > data.size() * 8) return -1;
    int v = 0;
    for (int i = 0; i < width; ++i, ++bit) v |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    return v;
  };
  // The zeros matter: a damaged stream can refer to an entry before it is assigned, which then
  // reads as suffix 0 leading to root 0.
  std::vector<int> prefix(4097, 0), suffix(4097, 0);
  std::vector<uint8_t> stack, out;
  const int clear = 1 << s, end = clear + 1, first_free = clear + 2;
  int next = first_free, width = s + 1, limit_code = 1 << width, prev = 0, prev_first = 0;
  auto push = [&](int v) {
    if (stack.size() < 4097) stack.push_back(static_cast<uint8_t>(v));
  };
  while (out.size() < limit) {
    int c = read_code(width);
    if (c < 0 || c == end) break;
    if (c == clear) {
      // A clear puts back the width and the first free entry but leaves old prefix and suffix
      // values in place.
      width = s + 1;
      next = first_free;
      limit_code = 1 << width;
      // Several clears in a row act as one.
      do c = read_code(width);
      while (c == clear);
      if (c < 0 || c == end) break;
      // Right after a clear just the roots are valid, so a higher code is read as 0. This first
      // code gives a pixel but assigns no entry, since no string precedes it.
      if (c >= next) c = 0;
      out.push_back(static_cast<uint8_t>(c));
      prev = prev_first = c;
      continue;
    }
    int k = c;
    if (c >= next) {
      // The code is not in the table yet, so its string is the previous one plus that string's
      // first pixel. That pixel is pushed first because the stack is emptied from the top and it
      // has to come out last.
      k = prev;
      push(prev_first);
    }
    // The stack limit also ends chains that form a loop. With s = 2, the codes 1, 7, 7 after a
    // clear make entry 7 its own prefix; a further 7 would otherwise go round forever.
    while (k >= first_free && stack.size() < 4097) {
      push(suffix[k]);
      k = prefix[k];
    }
    push(k);
    // Once the table is full at 4096 entries nothing here runs, so prev and prev_first stay frozen
    // together with the table until a clear.
    if (next < limit_code) {
      prev_first = k;
      suffix[next] = k;
      prefix[next] = prev;
      next++;
      prev = c;
    }
    // The width grows as soon as the last code of the present width is assigned: with s = 2,
    // filling entry 7 makes next 8, and the following code has 4 bits. It stops at 12 bits.
    if (next >= limit_code && width < 12) {
      limit_code <<= 1;
      width++;
    }
    while (!stack.empty()) {
      // Pixels beyond the limit are dropped while the stack still empties, so nothing is left over
      // for the next code.
      if (out.size() < limit) out.push_back(stack.back());
      stack.pop_back();
    }
  }
  return out;
}

TEST(GifDamaged, DecodeAsTheStepsDo) {
  // A fixed seed gives the same streams on each run, so a reported round can be repeated.
  std::mt19937 rng(2024);
  int compared = 0;
  for (int round = 0; round < 300; ++round) {
    // Runs from 2 to 9. Because the parity of the round also picks the kind of file, random codes
    // get sizes 2, 4, 6 and 8, and changed files get 3, 5, 7 and 9, the last lowered to 8.
    const int mcs = 2 + round % 8;
    std::vector<uint8_t> file;
    if (round % 2 == 0) {
      // Codes of any value at widths that drift from the decoder's.
      LzwBitWriter bits;
      int width = mcs + 1;
      bits.put(1 << mcs, width);
      const int n = 50 + static_cast<int>(rng() % 3000);
      for (int i = 0; i < n; ++i) {
        // About once in 97 codes the width jumps to a value from mcs + 1 to 12.
        if (rng() % 97 == 0) width = mcs + 1 + static_cast<int>(rng() % (12 - mcs));
        int code = static_cast<int>(rng() % (1u << width));
        if (rng() % 5 == 0) code = static_cast<int>(rng() % (1u << mcs));  // roots now and then
        bits.put(code, width);
      }
      bits.flush();
      file = wrap_lzw_stream(200, 200, 7, mcs, bits.bytes);
    } else {
      // An encoder's file with bytes of its image data changed.
      std::vector<uint8_t> px = make_test_picture(120, 90, 1 << (mcs > 8 ? 8 : mcs), testing::PICTURE_RUNS, round);
      GifEncodeOptions o;
      // Pixels are single bytes, so 8 bits is the most an encoded picture needs.
      o.min_code_size = mcs > 8 ? 8 : mcs;
      o.seed = static_cast<uint32_t>(round);
      file = encode_gif(px.data(), 120, 90, o);
      const size_t data_at = 13 + (3u << ((file[10] & 7) + 1)) + 11;
      // The bound is drawn anew at each check, which gives between one and six changes.
      for (int i = 0; i < 1 + static_cast<int>(rng() % 6); ++i) {
        // Positions run from the byte after the first count byte to the last one before the
        // terminator and trailer. The header and first count stay whole, but later count bytes can
        // change.
        size_t at = data_at + 1 + rng() % (file.size() - data_at - 3);
        file[at] = static_cast<uint8_t>(rng());
      }
    }
    int w = 0, h = 0;
    decode_gif(file.data(), file.size(), nullptr, nullptr, &w, &h, 0);
    const size_t limit = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<uint8_t> expected = stepwise_decode(file, limit);
    GuardedBuffer buf(limit, 0xEE);
    ASSERT_EQ(decode_gif(file.data(), file.size(), buf.data(), nullptr, nullptr, nullptr, limit), 1);
    ASSERT_TRUE(buf.guard_intact());
    // stepwise_decode ends where the data does, so its length tells how many pixels must match;
    // the loop below checks that the rest kept their fill.
    ASSERT_EQ(std::vector<uint8_t>(buf.bytes.begin(), buf.bytes.begin() + static_cast<long>(expected.size())),
              expected)
        << "round " << round;
    for (size_t i = expected.size(); i < limit; ++i) ASSERT_EQ(buf.bytes[i], 0xEE) << "round " << round;
    ++compared;
  }
  EXPECT_EQ(compared, 300);
}

// --- giflib agreement -------------------------------------------------------

void expect_same_as_giflib(const std::vector<uint8_t>& file, const std::string& what) {
  ReferenceImage ref;
  // In this void helper an ASSERT leaves the helper alone; the calling test goes on with its next
  // file.
  ASSERT_TRUE(testing::giflib_decode(file, &ref)) << what;
  Decoded d = decode(file);
  EXPECT_EQ(d.result, 1) << what;
  EXPECT_EQ(d.width, ref.width) << what;
  EXPECT_EQ(d.height, ref.height) << what;
  EXPECT_EQ(d.palette, ref.palette6) << what;
  // Equal sizes are required before the pixels are compared by index.
  ASSERT_EQ(d.pixels.size(), ref.pixels.size()) << what;
  size_t first_diff = 0;
  while (first_diff < d.pixels.size() && d.pixels[first_diff] == ref.pixels[first_diff]) ++first_diff;
  // Reports one position instead of printing two whole pictures.
  EXPECT_EQ(first_diff, d.pixels.size()) << what << ": first difference at pixel " << first_diff;
}

struct EncoderCase {
  int width, height, min_code_size;
  testing::GifPictureKind kind;
  testing::GifFullTable full;
  // A value of 0 skips the check for extra clears; above 0, pictures of more than 50 pixels must
  // show more than one clear.
  int clear_one_in;
  bool expect_full = false;  // the table fills and codes follow without a clear
};

void PrintTo(const EncoderCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " mcs " << c.min_code_size << " kind " << c.kind;
}

class EncodedFiles : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(EncodedFiles, AgreeWithGiflib) {
  const EncoderCase& c = GetParam();
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    // Colours number 1 << min_code_size, so each pixel value is a root of the stream.
    std::vector<uint8_t> px = make_test_picture(c.width, c.height, 1 << c.min_code_size, c.kind, seed);
    GifEncodeOptions o;
    o.min_code_size = c.min_code_size;
    o.full_table = c.full;
    o.clear_one_in = c.clear_one_in;
    // Gives the encoder a seed other than the picture's.
    o.seed = seed * 7919;
    testing::GifEncodeStats stats;
    std::vector<uint8_t> file = encode_gif(px.data(), c.width, c.height, o, &stats);
    std::ostringstream what;
    what << c.width << "x" << c.height << " mcs " << c.min_code_size << " kind " << c.kind << " full " << c.full
         << " clears 1/" << c.clear_one_in << " seed " << seed;
    // The stream is of the kind the case names.
    if (c.expect_full) {
      // The statistics prove that the stream has the feature the case is there for; without them a
      // case could pass without reaching a full table.
      EXPECT_GT(stats.codes_when_full, 100) << what.str();
    }
    if (c.full != testing::GIF_KEEP_FULL) {
      EXPECT_EQ(stats.codes_when_full, 0) << what.str();
    }
    if (c.clear_one_in > 0 && c.width * c.height > 50) {
      EXPECT_GT(stats.clears, 1) << what.str();
    }
    expect_same_as_giflib(file, what.str());
    // And the picture itself comes back.
    Decoded d = decode(file);
    // Agreement between two decoders would not show a picture that the encoder spoiled, so the
    // source pixels are compared as well.
    EXPECT_EQ(d.pixels, px) << what.str();
  }
}

using testing::GIF_CLEAR_AT_4095;
using testing::GIF_CLEAR_AT_4096;
using testing::GIF_KEEP_FULL;
using testing::PICTURE_BANDS;
using testing::PICTURE_NOISE;
using testing::PICTURE_RUNS;
using testing::PICTURE_SOLID;

// Sizes go from a single pixel to 640 x 480 and code sizes from 2 to 8. Two of the GIF_KEEP_FULL
// cases, one with bands and one solid, leave expect_full off, so for them a full table is not
// demanded.
INSTANTIATE_TEST_SUITE_P(
    Gif, EncodedFiles,
    ::testing::Values(EncoderCase{1, 1, 2, PICTURE_NOISE, GIF_CLEAR_AT_4096, 0},
                      EncoderCase{1, 1, 8, PICTURE_NOISE, GIF_CLEAR_AT_4096, 0},
                      EncoderCase{2, 3, 3, PICTURE_NOISE, GIF_CLEAR_AT_4096, 0},
                      EncoderCase{17, 5, 2, PICTURE_RUNS, GIF_CLEAR_AT_4096, 3},
                      EncoderCase{256, 256, 2, PICTURE_NOISE, GIF_KEEP_FULL, 0, true},
                      EncoderCase{128, 128, 3, PICTURE_NOISE, GIF_CLEAR_AT_4095, 0},
                      EncoderCase{256, 256, 4, PICTURE_NOISE, GIF_KEEP_FULL, 0, true},
                      EncoderCase{256, 256, 5, PICTURE_RUNS, GIF_CLEAR_AT_4096, 97},
                      EncoderCase{320, 200, 6, PICTURE_BANDS, GIF_KEEP_FULL, 0},
                      EncoderCase{320, 200, 6, PICTURE_NOISE, GIF_KEEP_FULL, 0, true},
                      EncoderCase{320, 200, 7, PICTURE_NOISE, GIF_CLEAR_AT_4095, 0},
                      EncoderCase{320, 200, 8, PICTURE_NOISE, GIF_KEEP_FULL, 0, true},
                      EncoderCase{320, 200, 8, PICTURE_RUNS, GIF_CLEAR_AT_4096, 0},
                      EncoderCase{320, 200, 8, PICTURE_BANDS, GIF_CLEAR_AT_4096, 1000},
                      EncoderCase{640, 480, 2, PICTURE_SOLID, GIF_KEEP_FULL, 0},
                      EncoderCase{640, 480, 8, PICTURE_SOLID, GIF_CLEAR_AT_4096, 0},
                      EncoderCase{640, 480, 8, PICTURE_NOISE, GIF_CLEAR_AT_4096, 5001},
                      EncoderCase{640, 480, 5, PICTURE_RUNS, GIF_KEEP_FULL, 0, true},
                      EncoderCase{640, 480, 3, PICTURE_BANDS, GIF_CLEAR_AT_4095, 0},
                      EncoderCase{333, 77, 2, PICTURE_NOISE, GIF_CLEAR_AT_4096, 2}));

struct TestdataFile {
  std::string path;
  // The text after the colon in classes.txt, including its leading blank.
  std::string classes;
};

std::vector<TestdataFile> testdata_gifs() {
  std::vector<TestdataFile> files;
  // If the list cannot be opened the result is empty, and the minimum counts in the tests below
  // turn that into a failure.
  std::ifstream in(vexil::testing::testdata_dir() + "/gif/classes.txt");
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // A line "a.gif: PLAIN" gives a path ending in a.gif and the classes " PLAIN".
    files.push_back({vexil::testing::testdata_dir() + "/gif/" + line.substr(0, colon), line.substr(colon + 1)});
  }
  return files;
}

// The blank is part of the match, and PLAIN has to be the first class named.
bool is_plain(const TestdataFile& f) { return f.classes.find(" PLAIN") == 0; }

TEST(GifTestdata, PlainFilesAgreeWithGiflib) {
  int plain = 0;
  for (const TestdataFile& f : testdata_gifs()) {
    if (!is_plain(f)) continue;
    ++plain;
    expect_same_as_giflib(vexil::testing::read_file(f.path), f.path);
  }
  EXPECT_GE(plain, 30);
}

TEST(GifTestdata, OtherFilesStayInsideTheirBuffer) {
  int others = 0;
  for (const TestdataFile& f : testdata_gifs()) {
    if (is_plain(f)) continue;
    ++others;
    std::vector<uint8_t> file = vexil::testing::read_file(f.path);
    int w = 0, h = 0;
    decode_gif(file.data(), file.size(), nullptr, nullptr, &w, &h, 0);
    size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (size > (1u << 20)) size = 1u << 20;  // a lying header is cut at the buffer's end
    // The smaller buffer ends in the middle of most images; the added 1 keeps it from being empty
    // when the header gave no size.
    for (size_t s : {size, size / 2 + 1}) {
      GuardedBuffer buf(s);
      // The palette gets its own guard band behind its 768 bytes.
      std::vector<uint8_t> palette(768 + GUARD_BYTES, GUARD_FILL);
      // The result is ignored, because these files may fail or succeed; just the limits of the two
      // buffers are checked.
      decode_gif(file.data(), file.size(), buf.data(), palette.data(), &w, &h, s);
      EXPECT_TRUE(buf.guard_intact()) << f.path;
      EXPECT_EQ(std::vector<uint8_t>(palette.begin() + 768, palette.end()), repeat(GUARD_FILL, GUARD_BYTES))
          << f.path;
    }
  }
  EXPECT_GE(others, 30);
}

// The decoder writes rows as they are stored, while the reference has them in display order, so
// the test maps one to the other.
TEST(GifTestdata, InterlacedFileComesOutInStoredRowOrder) {
  std::vector<uint8_t> file = vexil::testing::read_file(vexil::testing::testdata_dir() + "/gif/giflib/pic_treescap-interlaced.gif");
  ReferenceImage ref;
  ASSERT_TRUE(testing::giflib_decode(file, &ref));
  ASSERT_TRUE(ref.interlaced);
  Decoded d = decode(file);
  ASSERT_EQ(d.width, ref.width);
  // The stored order: rows 0, 8, 16, ... then 4, 12, ... then 2, 6, ... then 1, 3, ...
  std::vector<int> order;
  for (int pass = 0; pass < 4; ++pass) {
    const int start[4] = {0, 4, 2, 1};
    const int step[4] = {8, 8, 4, 2};
    // For eight rows the four passes give 0, then 4, then 2 and 6, then 1, 3, 5 and 7.
    for (int y = start[pass]; y < ref.height; y += step[pass]) order.push_back(y);
  }
  // A matching count confirms that the passes cover the picture before order is used as an index.
  ASSERT_EQ(static_cast<int>(order.size()), ref.height);
  for (int stored = 0; stored < ref.height; ++stored) {
    const uint8_t* ours = d.pixels.data() + static_cast<size_t>(stored) * d.width;
    const uint8_t* theirs = ref.pixels.data() + static_cast<size_t>(order[stored]) * ref.width;
    EXPECT_EQ(0, std::memcmp(ours, theirs, static_cast<size_t>(ref.width))) << "stored row " << stored;
  }
}

// --- load_gif: the file, its DOS name, its offset ---------------------------

class LoadGif : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vexil::testing::make_temp_dir("gif");
    set_data_dir(dir_.c_str());
  }
  // Sets the global data directory back for other tests.
  void TearDown() override { set_data_dir("."); }
  std::string dir_;
};

TEST_F(LoadGif, ReadsTheFileByItsDosNameAndOffset) {
  std::vector<uint8_t> px = make_test_picture(256, 256, 256, testing::PICTURE_RUNS, 11);
  GifEncodeOptions o;
  std::vector<uint8_t> file = encode_gif(px.data(), 256, 256, o);
  vexil::testing::write_file(dir_ + "/images/Intro.GIF", file);
  // The filler is the letter G, so the 100 bytes before the picture hold no full signature.
  std::vector<uint8_t> shifted(100 + file.size(), 0x47);
  std::copy(file.begin(), file.end(), shifted.begin() + 100);
  vexil::testing::write_file(dir_ + "/images/shifted.gif", shifted);

  // Both names differ in case from the files on disk, so each load also depends on case folding.
  for (auto [name, offset] : {std::pair<const char*, long>{"images\\intro.gif", 0}, {"IMAGES\\SHIFTED.GIF", 100}}) {
    GuardedBuffer buf(65536);
    std::vector<uint8_t> palette(768, 0xEE);
    int w = 0, h = 0;
    EXPECT_EQ(load_gif(name, offset, buf.data(), palette.data(), &w, &h, 65536), 1) << name;
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    EXPECT_EQ(std::vector<uint8_t>(buf.bytes.begin(), buf.bytes.begin() + 65536), px) << name;
    EXPECT_TRUE(buf.guard_intact());
    // Byte 5 is the third component of the second colour, which checks the palette beyond its
    // first entry.
    EXPECT_EQ(palette[5], file[13 + 5] >> 2);
  }
}

TEST_F(LoadGif, MissingFileOrWrongOffsetLeavesEverythingAsItWas) {
  std::vector<uint8_t> file = small_file(1, 2);
  vexil::testing::write_file(dir_ + "/images/small.gif", file);
  // The three rows are a file that does not exist, an offset that misses the first letter of the
  // signature, and an offset far behind the end of the file.
  for (auto [name, offset] : {std::pair<const char*, long>{"images\\none.gif", 0}, {"images\\small.gif", 1},
                              {"images\\small.gif", 100000}}) {
    GuardedBuffer buf(32);
    std::vector<uint8_t> palette(768, 0xEE);
    int w = -1, h = -1;
    EXPECT_EQ(load_gif(name, offset, buf.data(), palette.data(), &w, &h, 32), 0) << name;
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(palette, repeat(0xEE, 768));
    EXPECT_EQ(std::vector<uint8_t>(buf.bytes.begin(), buf.bytes.begin() + 32), repeat(0xEE, 32));
  }
}

}  // namespace
}  // namespace vexil
