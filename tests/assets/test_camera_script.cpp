// The camera script loaders: the two passes, word prefixes, the 255-byte line buffer, the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assets/camera.h"
#include "common/files.h"
#include "common/state.h"
#include "support/asset_fixtures.h"
#include "support/paths.h"

namespace vexil {
namespace {

// Feeds camera scripts to the loaders, first as text in memory and then as files in a temporary
// data directory, and compares frame counts, field values and log text. load_text passes a string
// to load_camera_memory and hands the script to Loaded, whose deleter calls free_camera_script, so
// a test that an ASSERT ends early still releases it. The file tests go through load_camera_script
// and share the globals opt_log, log_file, the data directory and the script pointers, which the
// CameraFiles fixture sets before a test and cleans up after it.
struct ScriptRelease {
  void operator()(CameraScript* s) const { free_camera_script(&s); }
};

struct Loaded {
  int result = 0;
  std::unique_ptr<CameraScript, ScriptRelease> script;
};

// The script pointer starts null, so a failed load that leaves it alone ends as an empty owner,
// which the count cases check.
Loaded load_text(const std::string& text) {
  Loaded l;
  CameraScript* script = nullptr;
  l.result = load_camera_memory(CAMERA_RADIO, text.data(), text.size(), &script);
  l.script.reset(script);
  return l;
}

// Numbers stand in file order and land in px, pz, py, tx, tz, ty, seventh and eighth. In the next
// two strings the tens digit tells the line a value came from: 11 in px means CAMERA_2.
const std::string CAMERA_1 = "camera 1 2 3 4 5 6 0 45\n";
const std::string CAMERA_2 = "camera 11 12 13 14 15 16 17 18\n";
const std::string CAMERA_3 = "camera 21 22 23 24 25 26 27 28\n";

// --- Counts ----------------------------------------------------------------

struct CountCase {
  const char* what;
  std::string text;
  int frames;  // frame_count, or -1 when the load fails
};

// gtest finds this overload through the argument's namespace and shows the description instead of
// the struct's raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.what; }

class CameraCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(CameraCounts, CountFrames) {
  const CountCase& c = GetParam();
  Loaded l = load_text(c.text);
  if (c.frames < 0) {
    EXPECT_EQ(l.result, -1);
    EXPECT_EQ(l.script, nullptr);
  } else {
    // ASSERT rather than EXPECT, because frame_count is read through the pointer two lines on.
    ASSERT_EQ(l.result, 0);
    ASSERT_NE(l.script, nullptr);
    EXPECT_EQ(l.script->frame_count, c.frames);
  }
}

// A 255-byte buffer takes 254 characters and a terminating zero per read. This string fills
// exactly one piece, so a "frame" behind it begins the next piece and counts.
const std::string LONG_PIECE(254, 'x');

// The expected count is the number of examined lines whose first word begins with "frame", less
// one: three such lines give 2. When a script ends in a newline, the end is noticed only by a
// further read that gets nothing, and the old line is examined again. A final "frame 2\n"
// therefore counts twice, 4 - 1 = 3, while without the newline it gives 3 - 1 = 2. A result below
// 1 fails the load.
INSTANTIATE_TEST_SUITE_P(
    Camera, CameraCounts,
    ::testing::Values(
        CountCase{"three blocks ending in a newline", "frame 0\n" + CAMERA_1 + "frame 1\n" + CAMERA_2 + "frame 2\n" + CAMERA_3, 2},
        CountCase{"a last frame line is examined twice", "frame 0\n" + CAMERA_1 + "frame 1\n" + CAMERA_2 + "frame 2\n", 3},
        CountCase{"but once without its newline", "frame 0\n" + CAMERA_1 + "frame 1\n" + CAMERA_2 + "frame 2", 2},
        CountCase{"words are matched by their beginning", "framework\n" + CAMERA_1 + "frames\n" + CAMERA_2 + "frame\n" + CAMERA_3, 2},
        CountCase{"leading blanks are skipped", "   frame 0\n" + CAMERA_1 + "\t frame 1\n" + CAMERA_2 + " frame 2\n" + CAMERA_3, 2},
        CountCase{"a word only inside a line does not count", "x frame\n" + CAMERA_1 + "frame 1\n" + CAMERA_2 + "frame 2\n" + CAMERA_3, 1},
        CountCase{"CR LF line ends", "frame 0\r\n" + std::string("camera 1 2 3 4 5 6 7 8\r\n") + "frame 1\r\ncamera 1 2 3 4 5 6 7 8\r\nframe 2\r\n", 3},
        CountCase{"a long line is read as pieces of 254", LONG_PIECE + "frame\n" + "frame 1\n" + CAMERA_1 + "frame 2\n" + CAMERA_2, 2},
        CountCase{"one frame line: no frame to load", "frame 0\n" + CAMERA_1, -1},
        CountCase{"two frame lines: one frame", "frame 0\n" + CAMERA_1 + "frame 1\n" + CAMERA_2, 1},
        CountCase{"an empty file", "", -1},
        CountCase{"no frame line", CAMERA_1 + CAMERA_2, -1}));

// --- Fields ----------------------------------------------------------------

TEST(CameraFields, SecondAndThirdCoordinatesAreExchanged) {
  // Inside namespace vexil, testing:: means vexil::testing; gtest's own names need the leading
  // colons.
  Loaded l = load_text(testing::vue_blocks(3));
  ASSERT_EQ(l.result, 0);
  // vue_blocks writes camera line i as i*10+1 .. i*10+8.
  ASSERT_EQ(l.script->frame_count, 2);
  for (int i = 0; i < 2; ++i) {
    const CameraFrame& f = l.script->frames[i];
    // Frame 0 expects 1 to 8 and frame 1 expects 11 to 18. Such small whole numbers are exact in a
    // float, so plain equality works.
    const float b = static_cast<float>(i * 10);
    EXPECT_STREQ(f.word, "camera");
    EXPECT_EQ(f.px, b + 1);
    EXPECT_EQ(f.pz, b + 2);
    EXPECT_EQ(f.py, b + 3);
    EXPECT_EQ(f.tx, b + 4);
    EXPECT_EQ(f.tz, b + 5);
    EXPECT_EQ(f.ty, b + 6);
    EXPECT_EQ(f.seventh, b + 7);
    EXPECT_EQ(f.eighth, b + 8);
  }
}

TEST(CameraFields, AThreeFrameScriptReadsItsFieldsInFileOrder) {
  Loaded l = load_text("frame 0\n" + CAMERA_1 + "frame 1\n" + CAMERA_2 + "frame 2\n" + CAMERA_3);
  ASSERT_EQ(l.result, 0);
  const CameraFrame& f = l.script->frames[0];
  EXPECT_EQ(f.px, 1.0f);
  EXPECT_EQ(f.py, 3.0f);
  EXPECT_EQ(f.pz, 2.0f);
  EXPECT_EQ(f.tx, 4.0f);
  EXPECT_EQ(f.ty, 6.0f);
  EXPECT_EQ(f.tz, 5.0f);
  EXPECT_EQ(f.seventh, 0.0f);
  EXPECT_EQ(f.eighth, 45.0f);
  // Frame i holds the (i+1)-th camera line; the last camera line is not loaded.
  EXPECT_EQ(l.script->frames[1].px, 11.0f);
}

TEST(CameraFields, CameramanIsACameraWordAndKeepsNineteenCharacters) {
  // The word matches on its first six letters. The frame count is 3 because the closing "frame\n"
  // is examined twice.
  Loaded l = load_text("frame\n  cameraman_with_a_very_long_name 7 8 9 10 11 12 13 14\nframe\n" + CAMERA_2 + "frame\n");
  ASSERT_EQ(l.result, 0);
  ASSERT_EQ(l.script->frame_count, 3);
  // Nineteen characters and a terminating zero are kept, yet the numbers are read from after the
  // full word, so px is still 7.
  EXPECT_STREQ(l.script->frames[0].word, "cameraman_with_a_ve");
  EXPECT_EQ(l.script->frames[0].px, 7.0f);
  EXPECT_EQ(l.script->frames[0].py, 9.0f);
  EXPECT_EQ(l.script->frames[1].px, 11.0f);
  // Only two camera lines for three frames: the last stays zero.
  EXPECT_EQ(l.script->frames[2].px, 0.0f);
  EXPECT_EQ(l.script->frames[2].word[0], '\0');
}

TEST(CameraFields, MissingNumbersLeaveTheirFieldsZero) {
  Loaded l = load_text("frame\ncamera 1 2 3 x 5 6 7 8\nframe\ncamera -1.5e1\nframe\n");
  ASSERT_EQ(l.result, 0);
  const CameraFrame* f = l.script->frames;
  EXPECT_EQ(f[0].px, 1.0f);
  EXPECT_EQ(f[0].pz, 2.0f);
  EXPECT_EQ(f[0].py, 3.0f);
  // Reading stops at the "x", so the 5, 6, 7 and 8 behind it are not stored either.
  EXPECT_EQ(f[0].tx, 0.0f);
  EXPECT_EQ(f[0].tz, 0.0f);
  EXPECT_EQ(f[0].eighth, 0.0f);
  EXPECT_EQ(f[1].px, -15.0f);
  EXPECT_EQ(f[1].pz, 0.0f);
}

TEST(CameraFields, TransformAndOtherWordsChangeNothing) {
  // "transform" and "transformer" are no camera words, and "cam" is too short to match "camera".
  Loaded l = load_text("frame\ntransform 9 9 9\ncam 5 5 5\nframe\ntransformer\ncamera 3 3 3 3 3 3 3 3\nframe\n");
  ASSERT_EQ(l.result, 0);
  ASSERT_EQ(l.script->frame_count, 3);
  // The sole camera line stands under the second frame line but fills frame 0: records are filled
  // in the order of camera lines, not by the block they stand in.
  EXPECT_EQ(l.script->frames[0].px, 3.0f);
  EXPECT_EQ(l.script->frames[1].px, 0.0f);
}

TEST(CameraFields, ANumberAfterAPieceBoundaryIsNotPartOfTheLine) {
  // The first piece of a long camera line holds its word and first numbers;
  // the rest of the line is a piece of its own with no word "camera".
  std::string padded = "camera 1 2 3" + std::string(254 - 12, ' ') + "4 5 6 7 8\n";
  // "camera 1 2 3" is 12 characters and the padding 242, which makes a first piece of exactly 254;
  // "4 5 6 7 8" opens the next one.
  Loaded l = load_text("frame\n" + padded + "frame\n" + CAMERA_2 + "frame\n");
  ASSERT_EQ(l.result, 0);
  const CameraFrame& f = l.script->frames[0];
  EXPECT_EQ(f.px, 1.0f);
  EXPECT_EQ(f.py, 3.0f);
  EXPECT_EQ(f.tx, 0.0f);
  // The leftover piece took no record, so the second camera line still lands in frame 1.
  EXPECT_EQ(l.script->frames[1].px, 11.0f);
}

// --- The file loaders and the log ------------------------------------------

class CameraFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vexil::testing::make_temp_dir("camera");
    set_data_dir(dir_.c_str());
    opt_log = 1;
    log_file = std::tmpfile();
  }
  // The log, the loaded scripts and the data directory are globals that outlive the fixture, so
  // they are put back for the tests that follow.
  void TearDown() override {
    vexil::testing::reset_render_log();
    vexil::testing::free_loaded_assets();
    set_data_dir(".");
  }
  std::string log_text() { return vexil::testing::stream_text(log_file); }
  std::string dir_;
};

struct ScriptRow {
  int id;
  const char* file;
  // Address of the global pointer, so the row sees the value the load stores there.
  CameraScript** script;
  const char* log_name;
};

TEST_F(CameraFiles, EachScriptLoadsIntoItsPointerWithItsLogLines) {
  // The logged name is not always the file name: prince.vue is logged as prince00.vue and
  // house.vue as House.vue.
  for (ScriptRow r : {ScriptRow{CAMERA_VEXIL00, "meshes\\vexil00.vue", &vexil_script, " - vexil00.vue\r\n"},
                      ScriptRow{CAMERA_PRINCE, "meshes\\prince.vue", &prince_script, " - prince00.vue\r\n"},
                      ScriptRow{CAMERA_RADIO, "meshes\\radio.vue", &radio_script, " - radio.vue\r\n"},
                      ScriptRow{CAMERA_HOUSE, "meshes\\house.vue", &house_script, " - House.vue\r\n"}}) {
    EXPECT_STREQ(camera_file_name(r.id), r.file);
    // "meshes" has six letters, so index 6 is the backslash.
    std::string path = dir_ + "/" + std::string(r.file).replace(6, 1, "/");
    vexil::testing::write_file(path, testing::vue_blocks(5));
    // The next entry overwrites the log from its start. A shorter entry can leave the tail of a
    // longer one behind it, so the comparison below takes just the expected length: the name line
    // plus the 22 characters of the count line and its blank line.
    std::rewind(log_file);
    ASSERT_EQ(load_camera_script(r.id, 0), 0) << r.file;
    ASSERT_NE(*r.script, nullptr);
    EXPECT_EQ((*r.script)->frame_count, 4);
    // Five blocks give four frames, and the fourth camera line starts with 3 * 10 + 1.
    EXPECT_EQ((*r.script)->frames[3].px, 31.0f);
    EXPECT_EQ(log_text().substr(0, std::string(r.log_name).size() + 22),
              std::string(r.log_name) + " . Frames found: 4\r\n\r\n");
  }
}

TEST_F(CameraFiles, MissingFileLogsBeforeAndAfterTheOpen) {
  EXPECT_EQ(load_camera_script(CAMERA_PRINCE, 0), -1);
  EXPECT_EQ(log_text(), " - prince00.vue\r\n\r\n . Fatal Error: 3D Script file not found.\r\n");
}

TEST_F(CameraFiles, NoLoadableFrameFailsWithALogLine) {
  vexil::testing::write_file(dir_ + "/meshes/house.vue", "frame 0\n" + CAMERA_1);
  // A failed load must leave the global pointer as it was, whatever it held.
  CameraScript* before = house_script;
  EXPECT_EQ(load_camera_script(CAMERA_HOUSE, 0), -1);
  EXPECT_EQ(house_script, before);
  std::string text = log_text();
  // rfind with position 0 tests whether the text starts with the string.
  EXPECT_EQ(text.rfind(" - House.vue\r\n . Frames found: 0\r\n\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("Fatal Error"), std::string::npos) << text;
}

TEST_F(CameraFiles, BaseOffsetStartsBothPasses) {
  vexil::testing::write_file(dir_ + "/meshes/radio.vue", "frame\nframe\nframe\n" + testing::vue_blocks(3));
  // Three "frame\n" lines take 18 bytes, so this load sees the three blocks alone and counts 2;
  // from offset 0 there are six frame lines and the count is 5.
  ASSERT_EQ(load_camera_script(CAMERA_RADIO, 18), 0);
  EXPECT_EQ(radio_script->frame_count, 2);
  // Releases the first script before the second load stores a new one in the same pointer.
  free_camera_script(&radio_script);
  ASSERT_EQ(load_camera_script(CAMERA_RADIO, 0), 0);
  EXPECT_EQ(radio_script->frame_count, 5);
  EXPECT_EQ(radio_script->frames[0].px, 1.0f);
}

TEST_F(CameraFiles, LoggingOffWritesNothing) {
  opt_log = 0;
  vexil::testing::write_file(dir_ + "/meshes/radio.vue", testing::vue_blocks(3));
  EXPECT_EQ(load_camera_script(CAMERA_RADIO, 0), 0);
  // No house.vue was written, so the failing path is checked for silence too.
  EXPECT_EQ(load_camera_script(CAMERA_HOUSE, 0), -1);
  EXPECT_EQ(log_text(), "");
}

}  // namespace
}  // namespace vexil
