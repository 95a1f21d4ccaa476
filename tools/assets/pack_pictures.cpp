// The pictures and colour tables of the data pack, and the contact sheet command.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "art_catalogue.h"
#include "assets/commands.h"
#include "font.h"
#include "gif_writer.h"
#include "lighttable.h"
#include "sheet.h"

namespace vexil::tools {

// Writes the generated assets into two subfolders of the given directory: rendered pictures as
// GIFs under images, light tables as raw bytes under chunks. Both loops walk catalogue rows, reuse
// one buffer and stop at the first failure, leaving earlier files in place. The sheet command is
// separate and only maps its arguments and result to an exit code.
int build_pictures(const char* dir) {
  std::error_code ec;
  std::string images = std::string(dir) + "/images", chunks = std::string(dir) + "/chunks";
  std::filesystem::create_directories(images, ec);
  std::filesystem::create_directories(chunks, ec);
  if (ec) {
    std::fprintf(stderr, "vexil-assets: cannot create %s: %s\n", images.c_str(), ec.message().c_str());
    return 1;
  }
  if (font_check() != 0) return 1;
  // One buffer serves each picture in turn, so a row's width times height has to fit in 187,200
  // bytes.
  std::vector<uint8_t> pixels(624 * 300);
  for (int i = 0; i < PICTURE_ROW_COUNT; ++i) {
    const PictureRow& row = PICTURE_ROWS[i];
    uint8_t palette[768];
    if (render_picture(row, pixels.data(), palette) != 0) return 1;
    std::string path = images + "/" + row.name;
    if (write_gif(path.c_str(), pixels.data(), row.width, row.height, palette) != 0) return 1;
  }
  std::vector<uint8_t> table(TABLE_BYTES);
  for (int i = 0; i < TABLE_ROW_COUNT; ++i) {
    const TableRow& row = TABLE_ROWS[i];
    uint8_t palette[768];
    make_palette(row.palette, palette);
    make_light_table(palette, row.kind, row.max_level, row.dark_column, table.data());
    std::string path = chunks + "/" + row.name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(table.data(), 1, table.size(), f) != table.size()) {
      std::fprintf(stderr, "vexil-assets: cannot write %s\n", path.c_str());
      if (f) std::fclose(f);
      return 1;
    }
    std::fclose(f);
  }
  return 0;
}

int cmd_sheet(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: vexil-assets sheet DIR OUT.png [PICTURE.gif ...]\n");
    return 2;
  }
  // Names after the output file are optional; with exactly four arguments the count passed is 0.
  return write_contact_sheet(argv[2], argv[3], argv + 4, argc - 4) == 0 ? 0 : 1;
}

}  // namespace vexil::tools
