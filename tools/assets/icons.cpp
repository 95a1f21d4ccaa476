// vexil-assets icons: the program's icons in the hicolor theme's sizes, drawn from a pack's logo picture.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/commands.h"
#include "assets/icon.h"
#include "common/files.h"

namespace vexil::tools {

namespace {

// The sizes a desktop asks the theme for, from the panel to the launcher.
const int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};

// Writes size * size pixels, packed with alpha in the top byte, as an 8-bit RGBA PNG. Returns 0,
// or 1 on failure.
int write_rgba_png(const char* path, const uint32_t* argb, int size) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "vexil-assets: cannot write %s\n", path);
    return 1;
  }
  // Filled before setjmp, so a libpng error that jumps back passes over no C++ object still being
  // built.
  std::vector<uint8_t> rows(static_cast<size_t>(size) * size * 4);
  for (int i = 0; i < size * size; ++i) {
    // PNG wants the bytes in the order R, G, B, A: 0x80ff2010 becomes ff 20 10 80.
    rows[i * 4] = static_cast<uint8_t>(argb[i] >> 16);
    rows[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rows[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
    rows[i * 4 + 3] = static_cast<uint8_t>(argb[i] >> 24);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // An error in a later png_ call lands here again with a nonzero setjmp, so this one branch
  // cleans up for all of them.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::fprintf(stderr, "vexil-assets: cannot write %s\n", path);
    return 1;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, rows.data() + static_cast<size_t>(y) * size * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose flushes the last bytes, so a full disk may show up only here.
  return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

// Once the data folder is set to the pack, each way out sets it back to "."; a new early return
// needs the same call. Icons written before a failure stay on disk.
int cmd_icons(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vexil-assets icons PACK DIR\n");
    return 2;
  }
  set_data_dir(argv[2]);
  std::vector<uint32_t> argb;
  for (int size : ICON_SIZES) {
    // Resizes the buffer and clears it to transparent, so nothing of the previous size is left.
    argb.assign(static_cast<size_t>(size) * size, 0);
    if (!make_logo_icon(size, argb.data())) {
      std::fprintf(stderr, "vexil-assets: cannot read the logo picture %s/images/cyberpnk.gif\n", argv[2]);
      set_data_dir(".");
      return 1;
    }
    std::string dir = std::string(argv[3]) + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code ec;
    // Folders that already exist are no error, so a second run into the same DIR works; failures
    // come back in `ec` instead of being thrown.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "vexil-assets: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
      set_data_dir(".");
      return 1;
    }
    if (write_rgba_png((dir + "/vexil.png").c_str(), argb.data(), size) != 0) {
      set_data_dir(".");
      return 1;
    }
  }
  set_data_dir(".");
  return 0;
}

}  // namespace vexil::tools
