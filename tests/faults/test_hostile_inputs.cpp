// Data files that are not files (FIFOs in their place) and music files that fail under -record and -trace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "faults/hostile_run.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

// A FIFO where a data file belongs reads as no file at all: the same console
// bytes and exit code as a run with the file removed, and no wait.
class FifoInPlace : public ::testing::TestWithParam<const char*> {};

TEST_P(FifoInPlace, IsRefusedAsAMissingFileIs) {
  std::string name = GetParam();
  std::string missing = hostile_pack("hostile_missing");
  std::string fifo = hostile_pack("hostile_fifo");
  ASSERT_TRUE(fs::remove(missing + "/" + name));
  ASSERT_TRUE(fs::remove(fifo + "/" + name));
  ASSERT_EQ(mkfifo((fifo + "/" + name).c_str(), 0600), 0);
  std::vector<std::string> args = {"-headless", "-scene", "14"};
  std::vector<std::string> a = {"-data", missing}, b = {"-data", fifo};
  a.insert(a.end(), args.begin(), args.end());
  b.insert(b.end(), args.begin(), args.end());
  HostileRun without = run_hostile(a, bounded(120));
  HostileRun with_fifo = run_hostile(b, bounded(120));
  ASSERT_FALSE(without.timed_out);
  ASSERT_FALSE(with_fifo.timed_out) << "the open of the FIFO blocked";
  EXPECT_EQ(with_fifo.code, without.code);
  EXPECT_EQ(with_fifo.out, without.out);
}

INSTANTIATE_TEST_SUITE_P(Files, FifoInPlace,
                         ::testing::Values("groove.xm", "images/boxtxt.gif",
                                           "meshes/Star.qvr", "chunks/vexil00.tbl", "chunks/radio.tbl"));

struct SongFault {
  const char* tag;
  bool missing_dir;  // -data names a folder that does not exist
  const char* song;  // else the bytes of groove.xm
};

struct NothingMade {
  SongFault fault;
  const char* option;  // "-record", "-trace" or nothing
  int code;
};

void PrintTo(const NothingMade& c, std::ostream* os) { *os << c.fault.tag << " " << c.option; }

class MusicErrorOutputs : public ::testing::TestWithParam<NothingMade> {};

// The music error keeps its console text; a run that was to make a recording
// or a trace and made nothing fails.
TEST_P(MusicErrorOutputs, ExitCodeSaysWhetherAnythingWasToBeMade) {
  NothingMade c = GetParam();
  std::string dir = make_temp_dir("hostile_music");
  std::string pack = dir + "/no_such_folder";
  if (!c.fault.missing_dir) {
    pack = hostile_pack("hostile_music_pack");
    write_file(pack + "/groove.xm", c.fault.song);
  }
  std::vector<std::string> args = {"-data", pack, "-headless"};
  if (std::string(c.option) == "-record") args = {"-data", pack, "-record", dir + "/frames/", "-record-size", "32x20"};
  if (std::string(c.option) == "-trace") args.insert(args.end(), {"-trace", dir + "/t.jsonl"});
  // A read log is a test's record of what was opened, not an output of the show.
  if (std::string(c.option) == "-read-log") args.insert(args.end(), {"-read-log", dir + "/reads"});
  HostileRun run = run_hostile(args, bounded(60));
  ASSERT_FALSE(run.timed_out);
  EXPECT_TRUE(contains(run.out, " . loading music...")) << run.out;
  EXPECT_EQ(run.code, c.code) << run.err;
  EXPECT_EQ(contains(run.err, "the music did not load"), c.code != 0) << run.err;
}

const SongFault NO_FOLDER = {"no folder", true, ""};
const SongFault NOT_XM = {"not an XM", false, "this is not a module at all, only some text"};

INSTANTIATE_TEST_SUITE_P(Cases, MusicErrorOutputs,
                         ::testing::Values(NothingMade{NO_FOLDER, "", 0}, NothingMade{NO_FOLDER, "-record", 1},
                                           NothingMade{NO_FOLDER, "-trace", 1}, NothingMade{NO_FOLDER, "-read-log", 0},
                                           NothingMade{NOT_XM, "", 0},
                                           NothingMade{NOT_XM, "-record", 1}, NothingMade{NOT_XM, "-trace", 1}));

}  // namespace
}  // namespace vexil::testing
