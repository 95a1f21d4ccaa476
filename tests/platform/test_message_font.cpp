// The window messages' font: made from the vendored Terminus face, and a glyph for every character a message uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/font.h"
#include "platform/platform.h"
#include "platform/screen_messages.h"
#include "scenes/scenes.h"
#include "support/paths.h"

namespace vexil::testing {
namespace {

using platform::MESSAGE_FONT_H;
using platform::MESSAGE_FONT_W;

// The characters the font carries: printable ASCII, then the middle dot of
// "vexil · 7 glass ball".
std::vector<uint32_t> font_codes() {
  // The order here is the order of the table's rows in the generated source, so moving a code
  // changes the text the first test compares. 0x20 to 0x7E are 95 codes, and the middle dot makes
  // 96.
  std::vector<uint32_t> codes;
  for (uint32_t c = 0x20; c < 0x7F; ++c) codes.push_back(c);
  codes.push_back(0xB7);
  return codes;
}

// The source file of the font, as made from the font file.
std::string font_source() {
  std::ostringstream out;
  // The header's wording is compared byte for byte along with the glyphs, so an edit here needs
  // message_font.cpp written again.
  out << "// The window messages' font, made from tools/assets/fonts/Lat15-Terminus12x6.psf (Terminus,\n"
         "// under the SIL Open Font License 1.1: tools/assets/fonts/LICENSE-Terminus.txt) by\n"
         "// tests/platform/test_message_font.cpp, which checks it against the font file and with\n"
         "// VEXIL_WRITE_MESSAGE_FONT=FILE writes it again.\n"
         "#include \"platform/screen_messages.h\"\n\n"
         "namespace vexil::platform {\n\n"
         "const MessageGlyph MESSAGE_GLYPHS[] = {\n";
  for (uint32_t code : font_codes()) {
    int w = 0, h = 0;
    std::vector<uint8_t> rows;
    // The call comes first because it fills w and h for the size checks. One bad glyph gives up
    // the whole source, and the empty string tells the caller not to write it.
    if (!tools::font_small_glyph(code, &w, &h, &rows) || w != MESSAGE_FONT_W || h != MESSAGE_FONT_H) {
      ADD_FAILURE() << "the font file has no 6x12 glyph for U+" << std::hex << code;
      return std::string();
    }
    char line[160];
    // n adds up the lengths snprintf reports and places the next piece, so line must hold the
    // longest row: 14 characters here, 70 for twelve bytes with their commas and 18 for the middle
    // dot's ending make 102.
    int n = std::snprintf(line, sizeof line, "    {0x%04X, {", code);
    for (int y = 0; y < h; ++y) n += std::snprintf(line + n, sizeof line - n, "%s0x%02X", y ? ", " : "", rows[y]);
    // A backslash at the end of a // comment would join the next line to it and swallow the next
    // table row; a space would not show.
    if (code == '\\' || code == ' ')
      std::snprintf(line + n, sizeof line - n, "}},  // %s", code == ' ' ? "space" : "backslash");
    else if (code < 0x80)
      std::snprintf(line + n, sizeof line - n, "}},  // %c", static_cast<char>(code));
    else
      std::snprintf(line + n, sizeof line - n, "}},  // middle dot");
    out << line << "\n";
  }
  out << "};\n"
         "const int MESSAGE_GLYPH_COUNT = sizeof(MESSAGE_GLYPHS) / sizeof(MESSAGE_GLYPHS[0]);\n\n"
         "}  // namespace vexil::platform\n";
  return out.str();
}

TEST(MessageFont, TheSourceIsWhatTheVendoredFontFileMakes) {
  std::string made = font_source();
  // This stands before the write, so a failed build of the text cannot replace the kept file with
  // an empty one.
  ASSERT_FALSE(made.empty());
  if (const char* path = std::getenv("VEXIL_WRITE_MESSAGE_FONT")) {
    std::ofstream(path, std::ios::binary) << made;
    GTEST_SKIP() << "wrote " << path;
  }
  // A file that cannot be opened leaves kept empty, which fails the comparison because made is
  // not.
  std::ifstream in(source_dir() + "/src/platform/message_font.cpp", std::ios::binary);
  std::ostringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), made) << "VEXIL_WRITE_MESSAGE_FONT=src/platform/message_font.cpp makes it again";
}

TEST(MessageFont, LooksUpEveryCodeItCarriesAndNothingElse) {
  const std::vector<uint32_t> codes = font_codes();
  // The codes are all different, so an equal count and a hit for each one below leave no room in
  // the table for another.
  ASSERT_EQ(platform::MESSAGE_GLYPH_COUNT, static_cast<int>(codes.size()));
  for (uint32_t code : codes) {
    const platform::MessageGlyph* glyph = platform::message_glyph(code);
    ASSERT_NE(glyph, nullptr) << code;
    EXPECT_EQ(glyph->code, code);
  }
  // The neighbours of both carried ranges, then the code for broken UTF-8 and one beyond 16 bits.
  for (uint32_t code : {0x00u, 0x1Fu, 0x7Fu, 0xB6u, 0xB8u, 0xFFFDu, 0x1F600u})
    EXPECT_EQ(platform::message_glyph(code), nullptr) << code;
}

int ink(uint32_t code) {
  int pixels = 0;
  // The leftmost pixel is bit 7, so six columns read bits 7 to 2: 0xFC counts 6 and 0x03 counts 0.
  // The lookup is not checked for null, so callers pass only codes the table carries.
  for (uint8_t row : platform::message_glyph(code)->rows)
    for (int x = 0; x < MESSAGE_FONT_W; ++x) pixels += (row >> (7 - x)) & 1;
  return pixels;
}

TEST(MessageFont, EveryCharacterOfEveryMessageHasAGlyphWithInk) {
  // The messages and the title as the window shows them; the key list's
  // lines come from the table --help prints.
  std::vector<std::string> texts = {"paused", "muted", "volume 0 %", "volume 100 %", "fullscreen", "window",
                                    "screenshot: vexil-0003.png", "screenshot failed"};
  for (int s = 0; s < SCENE_COUNT; ++s) {
    texts.push_back("scene " + std::to_string(s + 1) + " of 14 \u00b7 " + SCENE_NAMES[s]);
    texts.push_back("vexil \u00b7 " + std::to_string(s + 1) + " " + SCENE_NAMES[s]);
  }
  for (const WindowKeyRow& row : WINDOW_KEYS) texts.push_back(std::string(row.keys) + " " + row.does);
  for (const std::string& text : texts) {
    const char* at = text.c_str();
    for (uint32_t code = platform::next_code_point(&at); code != 0; code = platform::next_code_point(&at)) {
      // This must stop the test, since ink() would go on to read through the null pointer.
      ASSERT_NE(platform::message_glyph(code), nullptr) << "U+" << std::hex << code << " of \"" << text << "\"";
      if (code != ' ') {
        EXPECT_GT(ink(code), 0) << "U+" << std::hex << code << " of \"" << text << "\"";
      }
    }
  }
  // The middle dot is a dot, not a full stop: one small mark in mid-height.
  int top = MESSAGE_FONT_H, bottom = -1;
  // The titles above already proved that the middle dot has ink, so top and bottom end as real
  // rows.
  for (int y = 0; y < MESSAGE_FONT_H; ++y)
    if (platform::message_glyph(0xB7)->rows[y] != 0) top = std::min(top, y), bottom = std::max(bottom, y);
  int dot_top = MESSAGE_FONT_H;
  for (int y = 0; y < MESSAGE_FONT_H; ++y)
    if (platform::message_glyph('.')->rows[y] != 0) dot_top = std::min(dot_top, y);
  EXPECT_LE(ink(0xB7), 4);
  EXPECT_LT(bottom, dot_top);
  EXPECT_GE(top, 3);
}

TEST(MessageFont, Utf8DecodingStepsOverWholeCharactersAndReplacesBrokenOnes) {
  struct Case {
    const char* text;
    std::vector<uint32_t> codes;
  };
  // C2 B7 decodes as 0x02 << 6 | 0x37 = 0xB7. A hex escape takes every hex digit after it, so the
  // letters that follow one here are outside a to f.
  const Case cases[] = {
      {"ab", {'a', 'b'}},
      {"a\xc2\xb7z", {'a', 0xB7, 'z'}},
      {"\xe2\x82\xac", {0x20AC}},
      {"\xf0\x9f\x98\x80!", {0x1F600, '!'}},
      {"\xc2", {0xFFFD}},           // cut short by the end
      {"\xc2z", {0xFFFD, 'z'}},     // cut short by another character
      {"\x80x", {0xFFFD, 'x'}},     // a lone continuation byte
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    const char* at = c.text;
    for (uint32_t code = platform::next_code_point(&at); code != 0; code = platform::next_code_point(&at))
      got.push_back(code);
    EXPECT_EQ(got, c.codes) << c.text;
    // Columns count characters, not bytes: "a\xc2\xb7z" is four bytes and three columns, and a
    // broken sequence takes one.
    EXPECT_EQ(platform::text_columns(c.text), static_cast<int>(c.codes.size())) << c.text;
  }
}

}  // namespace
}  // namespace vexil::testing
