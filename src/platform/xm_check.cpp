// The sound kit's XM reading and error lines, shared by the native and the web sound kits.
#include "platform/xm_check.h"

#include <cstdio>
#include <cstring>

#include "common/console.h"
#include "common/files.h"

namespace vexil::platform {

namespace {

// Assembled byte by byte, low byte first, so neither the host's byte order nor the alignment of p
// matters. The caller checks that the bytes exist.
uint32_t read_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Walks the file with one offset, `at`, checking that each fixed part fits before reading it. The
// offset is 64-bit, so adding 32-bit lengths from the file cannot wrap it past the checks.
bool xm_structure_ok(const uint8_t* data, size_t size) {
  static const char ID[] = "Extended Module: ";
  if (size < 80 || std::memcmp(data, ID, 17) != 0) return false;
  uint64_t header_size = read_u32(data + 60);
  uint16_t song_length = read_u16(data + 64);
  uint16_t channels = read_u16(data + 68);
  uint16_t patterns = read_u16(data + 70);
  uint16_t instruments = read_u16(data + 72);
  if (song_length < 1 || song_length > 256 || channels < 1 || channels > 64 || patterns > 256 ||
      instruments > 128)
    return false;
  // The header size counts from offset 60 and the order list starts at 80, hence 20 plus one byte
  // per order: a song of 10 orders needs at least 30.
  if (header_size < 20u + song_length) return false;  // the order list is cut off
  uint64_t at = 60 + header_size;
  for (int p = 0; p < patterns; ++p) {
    if (at + 9 > size) return false;
    uint64_t length = read_u32(data + at);
    uint8_t packing = data[at + 4];
    uint16_t rows = read_u16(data + at + 5);
    uint16_t packed = read_u16(data + at + 7);
    if (length < 9 || packing != 0 || rows < 1 || rows > 256) return false;
    at += length;
    if (at + packed > size) return false;
    if (packed != 0) {
      // Every cell of every row must be there: a packed cell starts with a
      // byte whose high bit says which of the five fields follow.
      uint64_t cells = 0, end = at + packed, q = at;
      while (q < end && cells < static_cast<uint64_t>(rows) * channels) {
        uint8_t b = data[q++];
        // With the high bit set, one byte follows per low bit set: 0x83 makes a cell of 3 bytes,
        // 0x80 one of 1. Otherwise b is itself the first of five plain bytes.
        q += (b & 0x80) ? __builtin_popcount(b & 0x1F) : 4;
        ++cells;
      }
      // The last cell may have stepped q past the end. Bytes left over after the last cell are
      // accepted.
      if (q > end || cells < static_cast<uint64_t>(rows) * channels) return false;
    }
    at += packed;
  }
  for (int i = 0; i < instruments; ++i) {
    if (at + 29 > size) return false;
    uint64_t length = read_u32(data + at);
    uint16_t samples = read_u16(data + at + 27);
    if (length < 29 || at + length > size || samples > 16) return false;
    if (samples == 0) {
      at += length;
      continue;
    }
    if (length < 33) return false;
    uint64_t sample_header = read_u32(data + at + 29);
    if (sample_header < 40 || sample_header > 1024) return false;
    at += length;
    // The sample headers stand together ahead of all the sample data, so the lengths are summed
    // here and skipped in one step after the loop.
    uint64_t sample_bytes = 0;
    for (int s = 0; s < samples; ++s) {
      if (at + 40 > size) return false;
      sample_bytes += read_u32(data + at);
      at += sample_header;
    }
    at += sample_bytes;
    if (at > size) return false;
  }
  return true;
}


// If the file does not open, `data` keeps its old contents; on later errors it holds whatever was
// read.
int read_xm_module(const char* file_name, std::vector<uint8_t>* data) {
  constexpr size_t MAX_MODULE_BYTES = size_t{64} << 20;
  FILE* file = open_data_file(file_name, "rb");
  if (file == nullptr) return SOUND_ERR_FILE;
  data->clear();
  uint8_t block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    data->insert(data->end(), block, block + got);
    // Stops an oversized file at most one block past the limit; the size test below then rejects
    // it.
    if (data->size() > MAX_MODULE_BYTES) break;
  }
  bool failed = std::ferror(file) != 0 || data->size() > MAX_MODULE_BYTES;
  std::fclose(file);
  if (failed) return SOUND_ERR_FILE;
  return xm_structure_ok(data->data(), data->size()) ? 0 : SOUND_ERR_MODULE;
}

void print_sound_error(int code) {
  switch (code) {
    case SOUND_ERR_FILE: console_printf("file error\r\n"); break;
    case SOUND_ERR_MODULE: console_printf("not a valid XM module\r\n"); break;
    case SOUND_ERR_NO_MODULE: console_printf("no module loaded\r\n"); break;
    case SOUND_ERR_DEVICE: console_printf("sound device error\r\n"); break;
    default: console_printf("error %d\r\n", code); break;
  }
}

}  // namespace vexil::platform
