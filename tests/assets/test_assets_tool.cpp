// vexil-assets info and gif2png: what they print, the PNG they write, their refusals.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assets/commands.h"
#include "support/asset_fixtures.h"
#include "support/gif_encoder.h"
#include "support/paths.h"

namespace vexil {
namespace {

// Checks the info and gif2png commands by calling them inside the test process. The tests write
// small generated files into a temporary folder, pass their paths through run_tool, and judge the
// returned code together with the captured text. Good input is checked for expected phrases or,
// for gif2png, by reading the PNG back with libpng and comparing colours; bad input must give a
// non-zero code.
struct ToolRun {
  int code;
  std::string out;
};

// The arguments are taken by value because a command wants writable char pointers; these point
// into args, which outlives the call.
ToolRun run_tool(int (*command)(int, char**), std::vector<std::string> args) {
  std::vector<char*> argv;
  // The loop variable must be a reference: a copy would leave the pointer dangling after its turn.
  for (std::string& a : args) argv.push_back(a.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int code = command(static_cast<int>(argv.size()), argv.data());
  ToolRun r{code, ::testing::internal::GetCapturedStdout()};
  // Both captures must be collected before the next run, as GoogleTest allows one at a time for
  // each stream. Errors are appended after normal output, so the text does not show how the two
  // were interleaved.
  r.out += ::testing::internal::GetCapturedStderr();
  return r;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class AssetTool : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so this runs before every one of them; the
  // tests add the slash after dir_ themselves.
  void SetUp() override { dir_ = vexil::testing::make_temp_dir("info"); }
  std::string dir_;
};

TEST_F(AssetTool, InfoOfEachKind) {
  std::vector<uint8_t> px = testing::make_test_picture(40, 30, 16, testing::PICTURE_BANDS, 2);
  testing::GifEncodeOptions o;
  // Four bits are enough for the picture's 16 colours, and info must report this same code size.
  o.min_code_size = 4;
  testing::write_file(dir_ + "/pic.gif", testing::encode_gif(px.data(), 40, 30, o));
  // The trailing 1, 2, 3 are expected back as the light position (1, 3, 2), with the second and
  // third swapped.
  testing::write_file(dir_ + "/spike.qvr", testing::raw_qvr({testing::tetrahedron(3)}, 1, 2, 3));
  // Six blocks go in, yet the expected output below counts five frames.
  testing::write_file(dir_ + "/radio.vue", testing::vue_blocks(6));
  // Every byte is 9, hence one colour in use and 256 rows of a single colour.
  testing::write_file(dir_ + "/x.tbl", std::vector<uint8_t>(65792, 9));

  struct Case {
    const char* file;
    std::vector<const char*> parts;
  };
  for (const Case& c : {Case{"pic.gif", {"size: 40 x 30 (1200 pixels)", "colour table: 16 entries", "LZW code size 4",
                                          "16 colours used"}},
                        Case{"spike.qvr", {"read as meshes\\spike.qvr", " . 1 objects", "# Object 0: 4 vertices, 4 faces",
                                           "object 0 bounds: x -2..2", "light: position (1, 3, 2)"}},
                        Case{"radio.vue", {"read as meshes\\radio.vue", " . Frames found: 5", "frames: 5",
                                           "frame 0: camera (1, 3, 2), target (4, 6, 5)"}},
                        Case{"x.tbl", {"65792 bytes (the full size)", "1 colours appear", "256 rows one colour"}}}) {
    ToolRun r = run_tool(tools::cmd_info, {"vexil-assets", "info", dir_ + "/" + c.file});
    EXPECT_EQ(r.code, 0) << c.file << "\n" << r.out;
    // A failed EXPECT does not stop the test, so one run lists all the missing phrases.
    for (const char* part : c.parts) EXPECT_TRUE(contains(r.out, part)) << c.file << ": " << part << "\n" << r.out;
  }
}

TEST_F(AssetTool, InfoRefusesWhatItCannotRead) {
  // The header announces five objects, but none follow.
  std::vector<uint8_t> bad_mesh = testing::raw_qvr_counts(5, {}, {}, 0, 0, 0);
  testing::write_file(dir_ + "/bad.qvr", bad_mesh);
  testing::write_file(dir_ + "/one.vue", std::string("frame\ncamera 1 2 3 4 5 6 7 8\n"));
  testing::write_file(dir_ + "/notes.txt", std::string("hello"));
  testing::write_file(dir_ + "/fake.gif", std::string("PNG..."));
  for (const std::string& file : {dir_ + "/missing.gif", dir_ + "/bad.qvr", dir_ + "/one.vue", dir_ + "/notes.txt",
                                  dir_ + "/fake.gif"}) {
    ToolRun r = run_tool(tools::cmd_info, {"vexil-assets", "info", file});
    EXPECT_NE(r.code, 0) << file;
    EXPECT_TRUE(contains(r.out, "vexil-assets: ")) << file << "\n" << r.out;
  }
  // With no file named at all, the command must refuse as well.
  EXPECT_NE(run_tool(tools::cmd_info, {"vexil-assets", "info"}).code, 0);
}

TEST_F(AssetTool, Gif2PngWritesThePixelsAndPaletteOfTheReader) {
  std::vector<uint8_t> px = testing::make_test_picture(64, 48, 256, testing::PICTURE_NOISE, 4);
  testing::GifEncodeOptions o;
  std::vector<uint8_t> gif = testing::encode_gif(px.data(), 64, 48, o);
  testing::write_file(dir_ + "/in.gif", gif);
  ToolRun r = run_tool(tools::cmd_gif2png, {"vexil-assets", "gif2png", dir_ + "/in.gif", dir_ + "/out.png"});
  ASSERT_EQ(r.code, 0) << r.out;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir_ + "/out.png").c_str()));
  EXPECT_EQ(image.width, 64u);
  EXPECT_EQ(image.height, 48u);
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
  // The format has to be set before the sizes are taken, because both macros depend on it. Here
  // they give 64 x 48 = 3072 index bytes and 256 x 3 = 768 palette bytes.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<uint8_t> indexes(PNG_IMAGE_SIZE(image));
  std::vector<uint8_t> colours(PNG_IMAGE_COLORMAP_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, indexes.data(), 0, colours.data()));
  ASSERT_EQ(image.colormap_entries, 256u);
  // The 6-bit components come back as (v << 2) | (v >> 4); index by index.
  for (size_t i = 0; i < px.size(); ++i) {
    // Colours are compared, not index numbers, so the PNG may order its palette differently from
    // the GIF.
    const int stored = px[i];
    const int shown = indexes[i];
    for (int k = 0; k < 3; ++k) {
      // A GIF's global colour table begins after the 6-byte signature and the 7-byte screen
      // descriptor, at byte 13. A component of 200 becomes 50 in six bits and must come back as
      // 200 | 3 = 203.
      const int v = gif[13 + stored * 3 + k] >> 2;
      ASSERT_EQ(colours[shown * 3 + k], (v << 2) | (v >> 4)) << i;
    }
  }
}

TEST_F(AssetTool, Gif2PngRefusesWhatItCannotRead) {
  testing::write_file(dir_ + "/fake.gif", std::string("GIF89a"));  // 0 x 0
  for (const std::string& in : {dir_ + "/missing.gif", dir_ + "/fake.gif"}) {
    ToolRun r = run_tool(tools::cmd_gif2png, {"vexil-assets", "gif2png", in, dir_ + "/x.png"});
    EXPECT_NE(r.code, 0) << in;
  }
  // A valid 4 x 4 picture, so that the refusal below can be put down to the missing output folder.
  std::vector<uint8_t> px(16, 1);
  testing::GifEncodeOptions o;
  o.min_code_size = 2;
  testing::write_file(dir_ + "/ok.gif", testing::encode_gif(px.data(), 4, 4, o));
  ToolRun r = run_tool(tools::cmd_gif2png, {"vexil-assets", "gif2png", dir_ + "/ok.gif", dir_ + "/no/such/dir/x.png"});
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(contains(r.out, "cannot write")) << r.out;
}

}  // namespace
}  // namespace vexil
