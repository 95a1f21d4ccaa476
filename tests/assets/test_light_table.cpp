// The colour-combining table loader: one read into light_table, the message of a missing file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/table.h"
#include "common/buffers.h"
#include "common/files.h"
#include "support/asset_fixtures.h"
#include "support/paths.h"

namespace vexil {
namespace {

// Checks that load_table copies a file's bytes over the start of light_table and leaves the rest,
// or the whole table when the file is missing, as it was. Each test writes a patterned file under
// a temporary data directory, loads it by a backslash path and compares the global table with the
// bytes it expects. SetUp has to point the data directory at the temporary one before a load, and
// its 0x5A fill lets untouched bytes be told from loaded ones.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vexil::testing::make_temp_dir("table");
    set_data_dir(dir_.c_str());
    for (int i = 0; i < LIGHT_TABLE_BYTES; ++i) light_table[i] = 0x5A;
  }
  void TearDown() override { set_data_dir("."); }
  std::vector<uint8_t> pattern(size_t n, int salt) {
    std::vector<uint8_t> bytes(n);
    // The i >> 8 term makes each 256-byte block differ from the next; i * 131 alone repeats every
    // 256 bytes and would hide a block loaded at the wrong place.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 131 + salt) ^ (i >> 8));
    return bytes;
  }
  std::vector<uint8_t> table() { return std::vector<uint8_t>(light_table, light_table + LIGHT_TABLE_BYTES); }
  std::string dir_;
};

struct SizeCase {
  size_t bytes;   // file size
  size_t filled;  // bytes of the table that come from the file
};

TEST_F(TableTest, FileBytesReplaceTheStartOfTheTable) {
  // A whole file, a table without its trailing block, a short file, a long one.
  for (SizeCase c : {SizeCase{65792, 65792}, SizeCase{65536, 65536}, SizeCase{1000, 1000}, SizeCase{70000, 65792},
                     SizeCase{0, 0}}) {
    for (int i = 0; i < LIGHT_TABLE_BYTES; ++i) light_table[i] = 0x5A;
    std::vector<uint8_t> file = pattern(c.bytes, static_cast<int>(c.bytes));
    vexil::testing::write_file(dir_ + "/chunks/t.tbl", file);
    ::testing::internal::CaptureStdout();
    // The file on disk is chunks/t.tbl, so the backslash and the capitals have to resolve to it.
    EXPECT_EQ(load_table("chunks\\T.TBL"), 0) << c.bytes;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    std::vector<uint8_t> expected(LIGHT_TABLE_BYTES, 0x5A);
    // For the 70000-byte file only the first 65792 bytes count; for the empty file nothing is
    // copied and all of expected stays 0x5A.
    std::copy(file.begin(), file.begin() + static_cast<long>(c.filled), expected.begin());
    EXPECT_EQ(table(), expected) << c.bytes;
  }
}

TEST_F(TableTest, LoadingTwiceGivesTheSameTable) {
  vexil::testing::write_file(dir_ + "/chunks/prince.tbl", pattern(65792, 3));
  ASSERT_EQ(load_table("chunks\\prince.tbl"), 0);
  std::vector<uint8_t> first = table();
  ASSERT_EQ(load_table("chunks\\prince.tbl"), 0);
  EXPECT_EQ(table(), first);
}

TEST_F(TableTest, MissingFilePrintsTheMessageAndKeepsTheTable) {
  vexil::testing::write_file(dir_ + "/chunks/radio.tbl", pattern(65792, 9));
  ASSERT_EQ(load_table("chunks\\radio.tbl"), 0);
  std::vector<uint8_t> before = table();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(load_table("chunks\\puzzle.tbl"), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\r\n> Error loading LightTable!");
  EXPECT_EQ(table(), before);
}

}  // namespace
}  // namespace vexil
