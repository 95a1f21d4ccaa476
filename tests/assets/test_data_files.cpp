// A folder where a data file should be reads as a file that does not open; a huge file is read only in part.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/camera.h"
#include "assets/gif.h"
#include "assets/mesh.h"
#include "assets/table.h"
#include "common/buffers.h"
#include "common/files.h"
#include "common/state.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "support/asset_fixtures.h"
#include "support/gif_encoder.h"
#include "support/paths.h"

namespace vexil {
namespace {

// On DOS a folder cannot be opened as a file; on Linux fopen of a folder
// succeeds and its end lies at the largest offset there is.
class FolderInPlaceOfAFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vexil::testing::make_temp_dir("folder-in-place");
    set_data_dir(dir_.c_str());
    for (const char* sub : {"/images", "/chunks", "/meshes"}) ::mkdir((dir_ + sub).c_str(), 0755);
    saved_log_ = opt_log;
    opt_log = 0;
  }
  void TearDown() override {
    set_data_dir(".");
    opt_log = saved_log_;
  }
  void make_folder(const char* relative) { ASSERT_EQ(::mkdir((dir_ + "/" + relative).c_str(), 0755), 0) << relative; }
  std::string dir_;
  int saved_log_ = 0;
};

TEST_F(FolderInPlaceOfAFile, OpenDataFileRefusesIt) {
  make_folder("images/cred00.gif");
  EXPECT_EQ(open_data_file("images\\cred00.gif", "rb"), nullptr);
}

TEST_F(FolderInPlaceOfAFile, LoadGifReturnsZeroAndLeavesEveryDestination) {
  make_folder("images/cred00.gif");
  std::vector<uint8_t> pixels(64000, 0xEE), palette(768, 0xEE);
  int w = -1, h = -1;
  EXPECT_EQ(load_gif("images\\cred00.gif", 0, pixels.data(), palette.data(), &w, &h, pixels.size()), 0);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(pixels, std::vector<uint8_t>(64000, 0xEE));
  EXPECT_EQ(palette, std::vector<uint8_t>(768, 0xEE));
}

TEST_F(FolderInPlaceOfAFile, LoadTablePrintsItsMessageAndKeepsTheTable) {
  make_folder("chunks/vexil00.tbl");
  for (int i = 0; i < LIGHT_TABLE_BYTES; ++i) light_table[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> before(light_table, light_table + LIGHT_TABLE_BYTES);
  ::testing::internal::CaptureStdout();
  int result = load_table("chunks\\vexil00.tbl");
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(printed, "\r\n> Error loading LightTable!");
  EXPECT_EQ(std::vector<uint8_t>(light_table, light_table + LIGHT_TABLE_BYTES), before);
}

TEST_F(FolderInPlaceOfAFile, MeshAndCameraLoadersFailAsForAMissingFile) {
  make_folder("meshes/star.qvr");
  make_folder("meshes/radio.vue");
  MeshSet star_before = star_set;
  CameraScript* radio_before = radio_script;
  EXPECT_EQ(load_mesh_file(MESH_STAR, 0), -1);
  EXPECT_EQ(load_camera_script(CAMERA_RADIO, 0), -1);
  EXPECT_EQ(star_set.objects, star_before.objects);
  EXPECT_EQ(star_set.object_count, star_before.object_count);
  EXPECT_EQ(radio_script, radio_before);
}

TEST_F(FolderInPlaceOfAFile, TheSongIsAFileError) {
  make_folder("groove.xm");
  EXPECT_EQ(sound_load_xm("groove.xm"), nullptr);
  EXPECT_NE(sound_error, 0);
}

// A file of a terabyte (sparse: it takes no disk) is read no further than
// 64 MiB, so the readers meet the end of the data there and memory holds.
class HugeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vexil::testing::make_temp_dir("huge-file");
    set_data_dir(dir_.c_str());
    saved_log_ = opt_log;
    opt_log = 0;
  }
  void TearDown() override {
    set_data_dir(".");
    opt_log = saved_log_;
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // `head` followed by zero bytes up to one terabyte.
  void write_huge(const std::string& relative, const std::vector<uint8_t>& head) {
    vexil::testing::write_file(dir_ + "/" + relative, head);
    std::filesystem::resize_file(dir_ + "/" + relative, 1ull << 40);
  }
  std::string dir_;
  int saved_log_ = 0;
};

TEST_F(HugeFile, ZerosAreNoGifAndAPictureBeforeTheZerosDecodes) {
  write_huge("images/zeros.gif", {});
  std::vector<uint8_t> pixels(4096, 0xEE);
  EXPECT_EQ(load_gif("images\\zeros.gif", 0, pixels.data(), nullptr, nullptr, nullptr, pixels.size()), 0);
  EXPECT_EQ(pixels, std::vector<uint8_t>(4096, 0xEE));

  std::vector<uint8_t> picture = vexil::testing::make_test_picture(64, 64, 16, vexil::testing::PICTURE_RUNS, 5);
  vexil::testing::GifEncodeOptions options;
  options.min_code_size = 4;
  write_huge("images/tail.gif", vexil::testing::encode_gif(picture.data(), 64, 64, options));
  int w = 0, h = 0;
  EXPECT_EQ(load_gif("images\\tail.gif", 0, pixels.data(), nullptr, &w, &h, pixels.size()), 1);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  EXPECT_EQ(pixels, picture);
}

TEST_F(HugeFile, TableMeshAndScriptLoadersReturnWithoutExhaustingMemory) {
  write_huge("chunks/vexil00.tbl", std::vector<uint8_t>(LIGHT_TABLE_BYTES, 0x33));
  EXPECT_EQ(load_table("chunks\\vexil00.tbl"), 0);
  EXPECT_EQ(light_table[LIGHT_TABLE_BYTES - 1], 0x33);
  write_huge("meshes/whirl.qvr", {});
  write_huge("meshes/house.vue", {});
  // Zeros hold no objects and no camera frame; what matters is that each
  // loader gives its result.
  MeshSet before = whirl_set;
  int mesh = load_mesh_file(MESH_WHIRL, 0);
  EXPECT_TRUE(mesh == 0 || mesh == -1);
  if (mesh == 0) {
    EXPECT_EQ(whirl_set.object_count, 0);
    free_mesh_set(&whirl_set);
    whirl_set = before;
  }
  EXPECT_EQ(load_camera_script(CAMERA_HOUSE, 0), -1);
}

}  // namespace
}  // namespace vexil
