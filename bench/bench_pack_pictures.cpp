// Build time of the picture part of the data pack, whole and in its heavy steps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/art_catalogue.h"
#include "assets/commands.h"
#include "assets/lighttable.h"
#include "assets/palette_scenes.h"

namespace {

void BM_BuildPictures(benchmark::State& state) {
  std::string dir = std::string(VEXIL_BUILD_DIR) + "/bench-pack-pictures";
  for (auto _ : state) {
    // Anything but 0 counts as a failed build. The directory is not emptied between rounds, so the
    // later ones write where the first has already written.
    if (vexil::tools::build_pictures(dir.c_str()) != 0) state.SkipWithError("build_pictures failed");
  }
  std::filesystem::remove_all(dir);
}
// A fixed three builds, in place of letting the library choose the count.
BENCHMARK(BM_BuildPictures)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LightTable(benchmark::State& state) {
  uint8_t palette[768];
  // The palette is made once, so only the table build is timed.
  vexil::tools::make_palette(vexil::tools::PAL_PRINCE, palette);
  std::vector<uint8_t> table(vexil::tools::TABLE_BYTES);
  for (auto _ : state) {
    vexil::tools::make_light_table(palette, vexil::tools::LIGHT_SHADE, 180, 200, table.data());
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_LightTable)->Unit(benchmark::kMillisecond);

void BM_RenderBackdrop(benchmark::State& state) {
  std::vector<uint8_t> pixels(64000);
  uint8_t palette[768];
  const vexil::tools::PictureRow* row = nullptr;
  // Finds the row by its file name. The table must hold that name, because row is dereferenced in
  // the timed loop and would otherwise still be null.
  for (int i = 0; i < vexil::tools::PICTURE_ROW_COUNT; ++i) {
    if (std::string(vexil::tools::PICTURE_ROWS[i].name) == "gorb2.gif") row = &vexil::tools::PICTURE_ROWS[i];
  }
  for (auto _ : state) {
    vexil::tools::render_picture(*row, pixels.data(), palette);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_RenderBackdrop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
