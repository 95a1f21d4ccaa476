// The icon drawn from the logo: see-through corners, the logo's colours in the middle, sizes refused clearly.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "assets/gif.h"
#include "assets/icon.h"
#include "common/files.h"
#include "install/install_run.h"
#include "support/paths.h"

namespace vexil::testing {
namespace {

// Loads the logo from the pack and checks what draw_logo_icon makes of it, then runs the built
// vexil-assets tool on a folder without a logo. Each drawing test reads the logo afresh, passes
// its pixels and palette on and looks at the 32-bit pixels that come back, with alpha in the top
// byte. The tool's test tells a failed run, code 1, from a wrong call, code 2.
struct Logo {
  std::vector<uint8_t> pixels;
  uint8_t palette[768];
  int width = 0, height = 0;
};

Logo read_logo() {
  Logo logo;
  set_data_dir(pack_dir().c_str());
  // Called without a buffer first, for the width and height that size the buffer of the second
  // call.
  load_gif(LOGO_PICTURE, 0, nullptr, logo.palette, &logo.width, &logo.height, 0);
  logo.pixels.resize(static_cast<size_t>(logo.width) * logo.height);
  load_gif(LOGO_PICTURE, 0, logo.pixels.data(), logo.palette, &logo.width, &logo.height, logo.pixels.size());
  set_data_dir(".");
  return logo;
}

TEST(Icon, CornersAreSeeThroughAndTheMiddleRowCarriesTheLogosColours) {
  Logo logo = read_logo();
  ASSERT_GT(logo.width, 0);
  for (int size : {24, 64, 256}) {
    // The fill has alpha 0xDE, so a pixel left unwritten fails both the check for 0 and the one
    // for 255.
    std::vector<uint32_t> icon(static_cast<size_t>(size) * size, 0xDEADBEEF);
    ASSERT_TRUE(draw_logo_icon(logo.pixels.data(), logo.width, logo.height, logo.palette, size, icon.data()));
    for (int corner : {0, size - 1, size * (size - 1), size * size - 1}) EXPECT_EQ(icon[corner] >> 24, 0u) << size;
    // Along the middle row the square is opaque, and the logo brings more
    // colours than the backdrop's single one.
    std::set<uint32_t> colours;
    // An eighth is left out at each side: size 24 looks at x from 3 to 20.
    for (int x = size / 8; x < size - size / 8; ++x) {
      uint32_t p = icon[(size / 2) * size + x];
      EXPECT_EQ(p >> 24, 255u) << size << " x " << x;
      colours.insert(p);
    }
    EXPECT_GT(colours.size(), 3u) << size;
  }
}

TEST(Icon, SizesAndPicturesOutOfRangeAreRefusedWithoutWriting) {
  Logo logo = read_logo();
  std::vector<uint32_t> icon(64 * 64, 7);
  EXPECT_FALSE(draw_logo_icon(logo.pixels.data(), logo.width, logo.height, logo.palette, 0, icon.data()));
  EXPECT_FALSE(draw_logo_icon(logo.pixels.data(), logo.width, logo.height, logo.palette, 100000, icon.data()));
  EXPECT_FALSE(draw_logo_icon(logo.pixels.data(), 0, logo.height, logo.palette, 64, icon.data()));
  EXPECT_FALSE(draw_logo_icon(nullptr, logo.width, logo.height, logo.palette, 64, icon.data()));
  // Any other value means a refused call had already begun to draw.
  for (uint32_t p : icon) ASSERT_EQ(p, 7u);
}

TEST(Icon, TheToolSaysSoWhenThePackHasNoLogo) {
  std::string empty = make_temp_dir("nologo"), out = make_temp_dir("icons");
  Ran r = run_captured({build_dir() + "/vexil-assets", "icons", empty, out});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cyberpnk.gif"), std::string::npos) << r.err;
  Ran usage = run_captured({build_dir() + "/vexil-assets", "icons", empty});
  EXPECT_EQ(usage.code, 2);
  EXPECT_NE(usage.err.find("usage"), std::string::npos) << usage.err;
}

}  // namespace
}  // namespace vexil::testing
