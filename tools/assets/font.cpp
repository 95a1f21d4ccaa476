// PC screen fonts (both versions of the format) read from the vendored
// files, and lines of text set from their glyphs.
#include "font.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#ifndef VEXIL_FONT_DIR
#error "VEXIL_FONT_DIR names the folder of the vendored fonts"
#endif

namespace vexil::tools {

namespace {

// Loads bitmap fonts on first use, keeps them in a shared table, and sets lines of text as masks
// trimmed to their ink. Sizes come from cells, which pair a font with a whole-number scale and are
// sorted tallest first, so the first cell that passes a limit is the largest. A font that fails to
// load is marked, so it is neither read nor complained about again.
struct BitmapFont {
  int width = 0, height = 0, row_bytes = 0, glyph_bytes = 0;
  std::vector<uint8_t> glyphs;
  int latin1[256];  // glyph of each Latin-1 code, -1 when the font has none
  bool loaded = false, failed = false;
};

// The order is tied to the heights array in cells(), and entry 0 is the font font_small_glyph
// uses.
const char* const FONT_FILES[] = {
    "Lat15-Terminus12x6.psf",      "Lat15-TerminusBold14.psf",    "Lat15-TerminusBold16.psf",
    "Lat15-TerminusBold20x10.psf", "Lat15-TerminusBold24x12.psf", "Lat15-TerminusBold28x14.psf",
    "Lat15-TerminusBold32x16.psf",
};
constexpr int FONT_COUNT = sizeof(FONT_FILES) / sizeof(FONT_FILES[0]);
BitmapFont FONTS[FONT_COUNT];

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is cast before the shift because as an int it could run into the sign bit. The
  // caller must make sure four bytes are there.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Decodes one UTF-8 sequence of the version 2 table; returns its length.
int utf8_at(const std::vector<uint8_t>& b, size_t at, uint32_t* code) {
  uint8_t c = b[at];
  if (c < 0x80) return *code = c, 1;
  int n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
  // The mask strips the length bits of the lead byte: 0x1f for two bytes, 0x0f for three, 0x07 for
  // four. So c3 a9 gives 3, then 3 * 64 + 0x29 = 0xe9.
  uint32_t v = c & (0x3f >> (n - 1));
  for (int i = 1; i < n && at + i < b.size(); ++i) v = (v << 6) | (b[at + i] & 0x3f);
  *code = v;
  // The full length is returned even when the data ends early, so the caller must test its
  // position again before reading.
  return n;
}

bool parse(BitmapFont* f, const std::vector<uint8_t>& b) {
  std::fill(f->latin1, f->latin1 + 256, -1);
  int count = 0;
  size_t table = 0;
  bool has_table = false, wide = false;
  // Version 1 has a 4-byte header, a fixed width of 8 and a table of 16-bit codes; version 2 below
  // gives its sizes in the header and its table in UTF-8.
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    count = (b[2] & 1) ? 512 : 256;
    has_table = (b[2] & 6) != 0;
    f->width = 8, f->height = b[3], f->row_bytes = 1, f->glyph_bytes = b[3];
    table = 4 + static_cast<size_t>(count) * f->glyph_bytes;
    // The end is clamped so that a short file cannot push the iterator past its data; the size
    // test further down then rejects it.
    f->glyphs.assign(b.begin() + 4, b.begin() + std::min(b.size(), table));
    wide = true;
  } else if (b.size() >= 32 && le32(b, 0) == 0x864ab572u) {
    uint32_t header = le32(b, 8);
    has_table = (le32(b, 12) & 1) != 0;
    count = static_cast<int>(le32(b, 16));
    f->glyph_bytes = static_cast<int>(le32(b, 20));
    f->height = static_cast<int>(le32(b, 24));
    f->width = static_cast<int>(le32(b, 28));
    // Rows are padded to whole bytes, so a font 12 pixels wide takes 2 bytes a row.
    f->row_bytes = (f->width + 7) / 8;
    table = header + static_cast<size_t>(count) * f->glyph_bytes;
    if (table > b.size()) return false;
    f->glyphs.assign(b.begin() + header, b.begin() + table);
  } else {
    return false;
  }
  if (f->glyphs.size() < static_cast<size_t>(count) * f->glyph_bytes) return false;
  if (!has_table) {
    for (int i = 0; i < 128 && i < count; ++i) f->latin1[i] = i;  // ASCII only: no table, no code page
    return true;
  }
  // Each glyph lists its characters, then sequences after a start mark,
  // then an end mark; only the single characters matter here.
  size_t at = table;
  for (int g = 0; g < count && at < b.size(); ++g) {
    bool in_sequence = false;
    while (at < b.size()) {
      uint32_t code;
      if (wide) {
        if (at + 1 >= b.size()) break;
        code = b[at] | (b[at + 1] << 8);
        at += 2;
        if (code == 0xffff) break;
        if (code == 0xfffe) in_sequence = true;
      } else {
        // The marks 0xff and 0xfe never occur in valid UTF-8, so they are tested before any
        // decoding.
        if (b[at] == 0xff) {
          ++at;
          break;
        }
        if (b[at] == 0xfe) {
          in_sequence = true, ++at;
          continue;
        }
        at += utf8_at(b, at, &code);
      }
      // When several glyphs claim the same character, the first one keeps it.
      if (!in_sequence && code < 256 && f->latin1[code] < 0) f->latin1[code] = g;
    }
  }
  return true;
}

BitmapFont* open_font(int index) {
  BitmapFont* f = &FONTS[index];
  if (f->loaded) return f;
  if (f->failed) return nullptr;
  std::string path = std::string(VEXIL_FONT_DIR) + "/" + FONT_FILES[index];
  std::vector<uint8_t> bytes;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(in);
  }
  if (bytes.empty() || !parse(f, bytes)) {
    f->failed = true;
    std::fprintf(stderr, "vexil-assets: cannot read the font %s\n", path.c_str());
    return nullptr;
  }
  f->loaded = true;
  return f;
}

bool ink(const BitmapFont* f, int glyph, int x, int y) {
  const uint8_t* row = &f->glyphs[static_cast<size_t>(glyph) * f->glyph_bytes + static_cast<size_t>(y) * f->row_bytes];
  // The top bit is the leftmost pixel: x = 9 reads bit 6 of the second byte.
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// A cell: which font, scaled by how much. Ordered tallest first; at equal
// height the finer drawing (the smaller scale) wins.
struct Cell {
  int font, scale, height;
};

std::vector<Cell> cells() {
  static std::vector<Cell> list;
  if (!list.empty()) return list;
  const int heights[FONT_COUNT] = {12, 14, 16, 20, 24, 28, 32};
  for (int f = 0; f < FONT_COUNT; ++f) {
    for (int s = 1; s <= 6; ++s) {
      // Fonts under 16 rows are used only at their own size.
      if (s > 1 && heights[f] < 16) continue;
      list.push_back({f, s, heights[f] * s});
    }
  }
  std::stable_sort(list.begin(), list.end(), [](const Cell& a, const Cell& b) {
    // At 48 rows, for example, the 24-row font doubled comes before the 16-row font tripled.
    return a.height != b.height ? a.height > b.height : a.scale < b.scale;
  });
  return list;
}

int set_line(const char* text, FontFace face, const Cell& cell, int tracking, TextMask* out) {
  BitmapFont* f = open_font(cell.font);
  if (!f) return -1;
  int s = cell.scale, gw = f->width * s, gh = f->height * s;
  // The slanted face leans one pixel of the cell for every four rows.
  int lean = face == FONT_SANS_OBLIQUE ? (f->height - 1) / 4 : 0;
  int n = static_cast<int>(std::char_traits<char>::length(text));
  int width = std::max(1, n * (gw + tracking) + lean * s + 2), height = gh;
  std::vector<float> canvas(static_cast<size_t>(width) * height, 0.0f);
  for (int i = 0; i < n; ++i) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    // Bytes from 128 up and characters the font lacks draw nothing but still take up their place,
    // as the pen depends only on i.
    int g = ch < 128 ? f->latin1[ch] : -1;
    if (g < 0 || ch == ' ') continue;
    int pen = i * (gw + tracking);
    for (int y = 0; y < f->height; ++y) {
      // Upper rows move furthest: in a 16-row font row 0 shifts 3 pixels and rows 12 to 15 stay
      // put.
      int shift = lean ? (f->height - 1 - y) / 4 : 0;
      for (int x = 0; x < f->width; ++x) {
        if (!ink(f, g, x, y)) continue;
        for (int dy = 0; dy < s; ++dy) {
          for (int dx = 0; dx < s; ++dx) {
            int px = pen + (x + shift) * s + dx, py = y * s + dy;
            if (px >= 0 && px < width) canvas[static_cast<size_t>(py) * width + px] = 1.0f;
          }
        }
      }
    }
  }
  // The box starts inside out, so x1 still at -1 after the scan means there was no ink. That gives
  // an empty mask and still counts as success.
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (canvas[static_cast<size_t>(y) * width + x] > 0.0f) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) {
    out->w = out->h = 0;
    out->a.clear();
    return 0;
  }
  out->w = x1 - x0 + 1;
  out->h = y1 - y0 + 1;
  out->a.assign(static_cast<size_t>(out->w) * out->h, 0.0f);
  for (int y = 0; y < out->h; ++y) {
    for (int x = 0; x < out->w; ++x) {
      out->a[static_cast<size_t>(y) * out->w + x] = canvas[static_cast<size_t>(y + y0) * width + x + x0];
    }
  }
  return 0;
}

}  // namespace

int font_check() {
  for (int f = 0; f < FONT_COUNT; ++f) {
    if (!open_font(f)) return -1;
  }
  return 0;
}

int font_render(const char* text, FontFace face, int pixel_size, int tracking, TextMask* out) {
  const std::vector<Cell> list = cells();
  // Takes the tallest cell within pixel_size, so 50 gives 48 rows. Below 12 nothing qualifies and
  // the last, smallest cell is used.
  for (const Cell& c : list) {
    if (c.height <= pixel_size) return set_line(text, face, c, tracking, out);
  }
  return set_line(text, face, list.back(), tracking, out);
}

int font_fit(const char* text, FontFace face, int max_size, int tracking, int max_w, int max_h, TextMask* out) {
  const std::vector<Cell> list = cells();
  for (const Cell& c : list) {
    if (c.height > max_size) continue;
    if (set_line(text, face, c, tracking, out) != 0) return -1;
    // The trimmed ink is measured, not the cell, so each candidate has to be set before it can be
    // judged.
    if (out->w <= max_w && out->h <= max_h) return c.height;
  }
  // If nothing fits, the smallest cell is used anyway, so the result may exceed the limits given.
  return set_line(text, face, list.back(), tracking, out) == 0 ? list.back().height : -1;
}

// Unlike set_line, this accepts the whole Latin-1 range. Each row becomes one byte with the
// leftmost pixel in the top bit.
bool font_small_glyph(uint32_t code, int* width, int* height, std::vector<uint8_t>* rows) {
  BitmapFont* f = open_font(0);
  if (f == nullptr || code >= 256 || f->latin1[code] < 0) return false;
  *width = f->width;
  *height = f->height;
  rows->assign(static_cast<size_t>(f->height), 0);
  for (int y = 0; y < f->height; ++y)
    for (int x = 0; x < f->width && x < 8; ++x)
      if (ink(f, f->latin1[code], x, y)) (*rows)[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
  return true;
}

}  // namespace vexil::tools
