// Capture to PNG frames + WAV and to MP4 through ffmpeg, read back independently.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "outputs/capture.h"
#include "outputs/screenshot.h"
#include "support/paths.h"
#include "support/png_dump.h"

namespace vexil {
namespace {

// Palette indices for a 320x200 page, split at column 160, so one sample from each side of a
// scaled frame shows whether the columns kept their order.
std::vector<uint8_t> test_page() {
  std::vector<uint8_t> page(64000);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) page[y * 320 + x] = static_cast<uint8_t>(x < 160 ? 1 : 2);
  return page;
}

// 256 entries of red, green and blue, 0 to 63 each. Entry n starts at byte 3 * n, so colour 2's
// blue is byte 6 + 2; entries not set here are black.
std::vector<uint8_t> test_dac() {
  std::vector<uint8_t> dac(768, 0);
  dac[3] = 63;      // colour 1: red
  dac[6 + 2] = 32;  // colour 2: half blue
  return dac;
}

CaptureSettings sized(int width, int height) {
  CaptureSettings settings;
  settings.width = width;
  settings.height = height;
  return settings;
}

// Collects only the command's standard output and drops its exit status. A pipe that can't be
// opened gives an empty string, just like a command that prints nothing, so callers notice failure
// by the text they miss.
std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

TEST(CaptureSize, ParsesWidthByHeight) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  } cases[] = {{"1280x960", true, 1280, 960}, {"960X720", true, 960, 720}, {"0x10", false, 0, 0},
               {"12", false, 0, 0},          {"12x", false, 0, 0},        {"axb", false, 0, 0},
               {"640x480x1", false, 0, 0},   {"-5x5", false, 0, 0}};
  for (const Case& c : cases) {
    // No accepted case expects -1, so a parser that returned true without storing a size would
    // fail. After a refusal the two values are not checked.
    int w = -1, h = -1;
    EXPECT_EQ(parse_capture_size(c.text, &w, &h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    }
  }
}

TEST(Capture, DirectoryGetsScaledPngFramesAndAWav) {
  std::string dir = testing::make_temp_dir("capture-png");
  ASSERT_TRUE(capture_open(dir.c_str(), sized(640, 480), 44100));
  std::vector<uint8_t> page = test_page(), dac = test_dac();
  // 630 stereo frames are about one tick of sound: 44100 * 17045 / 1193182 is 629.98.
  std::vector<int16_t> audio(630 * 2, 1000);
  for (int i = 0; i < 3; ++i) {
    capture_audio(audio.data(), 630);
    capture_video_tick(page.data(), dac.data());
  }
  EXPECT_EQ(capture_frames_written(), 3);
  ASSERT_TRUE(capture_close());

  // Frame 3: read with libpng, left half red (63 -> 255), right half blue (32 -> 130).
  png_image img;
  // libpng's simplified reader wants the struct zeroed and its version set before the read begins.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, (dir + "/frame_000003.png").c_str()));
  EXPECT_EQ(img.width, 640u);
  EXPECT_EQ(img.height, 480u);
  // Has to be set before PNG_IMAGE_SIZE, which takes the bytes per pixel from it: 640 * 480 * 3
  // here.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
  const uint8_t* left = &rgb[(240 * 640 + 10) * 3];
  const uint8_t* right = &rgb[(240 * 640 + 630) * 3];
  EXPECT_EQ(left[0], 255);
  EXPECT_EQ(left[2], 0);
  EXPECT_EQ(right[0], 0);
  // Six bits widen to eight by repeating the top two at the bottom: 32 gives 128 | 2 = 130, and 63
  // gives 252 | 3 = 255, so full brightness stays full.
  EXPECT_EQ(right[2], (32 << 2) | (32 >> 4));

  std::ifstream wav(dir + "/audio.wav", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(wav)), {});
  // A 44-byte header, then 4 bytes per stereo frame of 16-bit samples: 7604 in all. Stopping here
  // on a mismatch also keeps the header reads below in bounds.
  ASSERT_EQ(bytes.size(), 44u + 3 * 630 * 4);
  EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
  // Little-endian data length at offset 40. The top byte is cast first because shifting it by 24
  // as an int could reach the sign bit.
  uint32_t data_size = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | static_cast<uint32_t>(bytes[43]) << 24;
  EXPECT_EQ(data_size, 3u * 630 * 4);
}

// A number is free only when neither of its two file names exists, so with 2 and 4 half taken,
// three saves get 1, 3 and 5.
TEST(Screenshot, TwoSizesUnderTheFirstFreeNumberNeverReplacingAFile) {
  std::string dir = testing::make_temp_dir("screenshot");
  std::vector<uint8_t> page = test_page(), dac = test_dac();
  page[199 * 320 + 319] = 3;  // one green pixel in the bottom right corner
  dac[9 + 1] = 63;
  // Number 2 is taken by a small file only, 4 by a large one only.
  for (const char* taken : {"/vexil-0002-320x200.png", "/vexil-0004.png"}) {
    std::ofstream f(dir + taken);
    f << "someone else's";
  }
  const char* expected[] = {"vexil-0001.png", "vexil-0003.png", "vexil-0005.png"};
  for (const char* name : expected) {
    std::string path = save_screenshot(page.data(), dac.data(), dir.c_str());
    EXPECT_EQ(path, dir + "/" + name);
  }
  for (const char* taken : {"/vexil-0002-320x200.png", "/vexil-0004.png"}) {
    std::ifstream f(dir + taken);
    std::string text;
    std::getline(f, text);
    EXPECT_EQ(text, "someone else's") << taken;
  }
  // The missing half of a taken number must not be filled in, or a pair would mix two pictures.
  EXPECT_FALSE(std::filesystem::exists(dir + "/vexil-0002.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/vexil-0004-320x200.png"));

  struct Size {
    const char* name;
    unsigned w, h;
  } sizes[] = {{"/vexil-0003.png", 1280, 960}, {"/vexil-0003-320x200.png", 320, 200}};
  for (const Size& s : sizes) {
    unsigned w = 0, h = 0;
    std::vector<uint8_t> rgb = testing::read_png_rgb(dir + s.name, &w, &h);
    ASSERT_FALSE(rgb.empty()) << s.name;
    EXPECT_EQ(w, s.w);
    EXPECT_EQ(h, s.h);
    const uint8_t* top_left = &rgb[0];
    const uint8_t* bottom_right = &rgb[(static_cast<size_t>(h) * w - 1) * 3];
    EXPECT_EQ(top_left[0], 255) << s.name;  // colour 1, red 63
    EXPECT_EQ(top_left[1], 0);
    EXPECT_EQ(bottom_right[1], 255) << s.name;  // colour 3, green 63
    EXPECT_EQ(bottom_right[2], 0);
    // Whole pixels: the page pixel left of the corner covers the 4 columns before it.
    if (w == 1280) {
      // The corner pixel covers columns 1276 to 1279, so five back from the end is column 1275,
      // from page column 318, which is still colour 2.
      EXPECT_EQ(rgb[(static_cast<size_t>(h) * w - 5) * 3 + 2], (32 << 2) | (32 >> 4));
    }
  }
}

TEST(Screenshot, AnUnwritableDirectoryGivesNoName) {
  std::vector<uint8_t> page = test_page(), dac = test_dac();
  EXPECT_EQ(save_screenshot(page.data(), dac.data(), "/nonexistent/dir"), "");
}

TEST(Capture, Mp4HasTheTickRateAndBothStreams) {
  if (!ffmpeg_available()) GTEST_SKIP() << "ffmpeg is not installed";
  std::string dir = testing::make_temp_dir("capture-mp4");
  std::string out = dir + "/clip.mp4";
  ASSERT_TRUE(capture_open(out.c_str(), sized(320, 240), 44100));
  std::vector<uint8_t> page = test_page(), dac = test_dac();
  // 140 ticks: two seconds at 1193182/17045; audio carried as the clock does.
  double carry = 0;
  // Room for 700 stereo frames; a tick below needs 629 or 630.
  std::vector<int16_t> audio(700 * 2);
  for (int t = 0; t < 140; ++t) {
    // The fraction left over moves to the next tick: the first gives 629 and keeps 0.98, the
    // second reaches 630.97 and gives 630. Sound and picture thus stay within one sample frame of
    // each other.
    carry += 44100.0 * 17045.0 / 1193182.0;
    int frames = static_cast<int>(carry);
    carry -= frames;
    for (int i = 0; i < frames * 2; ++i) audio[i] = static_cast<int16_t>((i * 37 + t) % 2000 - 1000);
    capture_audio(audio.data(), frames);
    // Changes the picture along the top row as the clip runs; t stays below 140, inside the left
    // half.
    page[t] = static_cast<uint8_t>(t);
    capture_video_tick(page.data(), dac.data());
  }
  ASSERT_TRUE(capture_close());
  std::string probe = run("ffprobe -v error -show_entries stream=codec_type,codec_name,r_frame_rate,pix_fmt,nb_frames "
                          "-of default=noprint_wrappers=1 '" + out + "'");
  EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
  // Compared as the exact fraction, about 70.002 per second, so a rate rounded to 70 would fail.
  EXPECT_NE(probe.find("r_frame_rate=1193182/17045"), std::string::npos) << probe;
  EXPECT_NE(probe.find("pix_fmt=yuv420p"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
  // One video frame per tick, with none dropped or doubled to fit another rate.
  EXPECT_NE(probe.find("nb_frames=140"), std::string::npos) << probe;
}

}  // namespace
}  // namespace vexil
