// Text for captions and credits, set in the vendored Terminus bitmap fonts
// (tools/assets/fonts): whole pixels only, scaled up by whole factors.
#pragma once

#include <cstdint>
#include <vector>

namespace vexil::tools {

// Faces: the bold cuts, a slanted bold, and the same bold for numbers and
// labels (the fonts are monospaced). The serif name is kept as a bold alias.
enum FontFace { FONT_SANS_BOLD, FONT_SANS_OBLIQUE, FONT_MONO_BOLD, FONT_SERIF_BOLD, FONT_FACE_COUNT };

// Coverage of one line of text, 0 or 1 per pixel, tightly cropped to the ink.
struct TextMask {
  int w = 0, h = 0;
  std::vector<float> a;
};

// Sets text in the largest cell (font height times a whole scale) no taller
// than pixel_size, with extra tracking (pixels between letters). Returns 0,
// or -1 with a message when a font file is missing.
int font_render(const char* text, FontFace face, int pixel_size, int tracking, TextMask* out);
// The largest cell up to max_size whose ink fits max_w x max_h; returns the
// cell height, or -1.
int font_fit(const char* text, FontFace face, int max_size, int tracking, int max_w, int max_h, TextMask* out);
// The glyph of a Latin-1 code in the smallest face (6x12, regular): one
// byte a row, its pixels from the top bit down. False when it has none.
bool font_small_glyph(uint32_t code, int* width, int* height, std::vector<uint8_t>* rows);
// 0 when every font file reads (with a message naming the one that does not).
int font_check();

}  // namespace vexil::tools
