// Hostile places for what the show writes: a linked or FIFO log, full or unwritable trace targets, closed stdout, a pipe nobody reads.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>

#include "faults/hostile_run.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

// Runs the show as a child process with its log, trace or stdout at a place that misbehaves, and
// judges it by exit code, stderr and what is left on disk. Each test prepares the place, calls
// run_hostile with a time limit and first asserts that the limit was not hit, since the other
// results mean little for a run that hung. An output that cannot be written must give exit code 1
// and be named on stderr; places that do take the trace must give 0.
TEST(HostileOutputs, TheLogIsNeverWrittenThroughALinkInTheDataDirectory) {
  std::string pack = hostile_pack("hostile_log_link");
  std::string victim = make_temp_dir("hostile_victim") + "/victim";
  write_file(victim, "keep me\n");
  fs::create_symlink(victim, pack + "/qvrender.log");
  HostileRun run = run_hostile({"-data", pack, "-headless", "-log", "-scene", "14"}, bounded(120));
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(slurp(victim), "keep me\n");
  // The link itself must survive too: the show may not replace it with a log of its own.
  EXPECT_TRUE(fs::is_symlink(pack + "/qvrender.log"));
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(contains(run.err, "qvrender.log")) << run.err;
}

TEST(HostileOutputs, AFifoAsTheLogNeitherBlocksNorPassesForALog) {
  std::string pack = hostile_pack("hostile_log_fifo");
  ASSERT_EQ(mkfifo((pack + "/qvrender.log").c_str(), 0600), 0);
  HostileRun run = run_hostile({"-data", pack, "-headless", "-log", "-scene", "14"}, bounded(120));
  ASSERT_FALSE(run.timed_out) << "the open of the FIFO blocked";
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(contains(run.err, "qvrender.log")) << run.err;
}

TEST(HostileOutputs, ALogThatCannotBeCreatedFailsTheRun) {
  std::string pack = hostile_pack("hostile_log_ro");
  // Creating a file needs write permission on the folder, so taking it from everybody makes the
  // new log fail while the pack stays readable.
  fs::permissions(pack, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  HostileOptions options;
  options.bound_s = 120;
  // Root writes anywhere: the run drops to an unprivileged user then.
  options.as_nobody = getuid() == 0;
  HostileRun run = run_hostile({"-data", pack, "-headless", "-log", "-scene", "14"}, options);
  // Put back before the assertions, as a failing ASSERT returns at once and would leave a folder
  // that its owner cannot empty.
  fs::permissions(pack, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_FALSE(run.timed_out);
  // Shows that the run got as far as the log; otherwise exit code 1 could come from an earlier
  // failure.
  ASSERT_TRUE(contains(run.out, "qvRender logging enabled")) << run.out;
  EXPECT_FALSE(fs::exists(pack + "/qvrender.log"));
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(contains(run.err, "qvrender.log")) << run.err;
}

struct TraceTarget {
  const char* path;
  int code;  // 0 for a place that takes the trace
};

void PrintTo(const TraceTarget& t, std::ostream* os) { *os << t.path; }

class HostileTrace : public ::testing::TestWithParam<TraceTarget> {};

TEST_P(HostileTrace, AFailedTraceWriteIsNamedAndFailsTheRun) {
  TraceTarget target = GetParam();
  // An absolute target is used as it stands; "t.jsonl" is placed in a fresh temporary folder.
  std::string path = target.path[0] == '/' ? target.path : make_temp_dir("hostile_trace") + "/" + target.path;
  HostileRun run = run_hostile({"-data", pack_dir(), "-headless", "-trace", path, "-scene", "14"}, bounded(120));
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.code, target.code) << run.err;
  EXPECT_EQ(contains(run.err, "writing " + path + " failed"), target.code != 0) << run.err;
}

// /dev/full can be opened but fails writes with ENOSPC, and /proc/version takes no writes even
// from root. /dev/null shows that a device as such is not refused.
INSTANTIATE_TEST_SUITE_P(Targets, HostileTrace,
                         ::testing::Values(TraceTarget{"/dev/full", 1}, TraceTarget{"/proc/version", 1},
                                           TraceTarget{"t.jsonl", 0}, TraceTarget{"/dev/null", 0}));

TEST(HostileOutputs, ATraceCutShortByAFullFileSystemFailsTheRun) {
  std::string dir = make_temp_dir("hostile_tmpfs");
  // Mounting needs privileges, so an ordinary user's run skips this test.
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  HostileRun run = run_hostile({"-data", pack_dir(), "-headless", "-trace", dir + "/t.jsonl", "-scene", "14"},
                               bounded(120));
  // Read before the unmount, because the file is gone with the tmpfs.
  uintmax_t written = fs::file_size(dir + "/t.jsonl");
  umount(dir.c_str());
  ASSERT_FALSE(run.timed_out);
  // Some bytes must have arrived, which sets this case apart from a trace that failed at its first
  // write.
  ASSERT_GT(written, 0u);
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(contains(run.err, "t.jsonl failed: No space left on device")) << run.err;
}

TEST(HostileOutputs, AClosedStdoutIsNotTakenByTheTrace) {
  std::string trace = make_temp_dir("hostile_closed") + "/t.jsonl";
  HostileOptions options;
  options.bound_s = 120;
  // An open takes the lowest free descriptor, so with stdout closed the trace could become
  // descriptor 1 and receive the console text.
  options.stdout_kind = STDOUT_CLOSED;
  HostileRun run = run_hostile({"-data", pack_dir(), "-headless", "-trace", trace, "-scene", "14"}, options);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.code, 0) << run.err;
  std::string lines = slurp(trace);
  ASSERT_FALSE(lines.empty());
  size_t count = 0;
  for (size_t at = 0; at < lines.size(); ++count) {
    size_t end = lines.find('\n', at);
    // Has to be an ASSERT: with npos, end + 1 wraps to 0 and the loop would start over without
    // end.
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(lines.compare(at, 8, "{\"tick\":"), 0) << "not a trace line: " << lines.substr(at, end - at);
    at = end + 1;
  }
  EXPECT_GT(count, 10u);
}

TEST(HostileOutputs, AStopIsNotLostWhileTheTraceWaitsForAReader) {
  HostileOptions options;
  options.bound_s = 60;
  options.stdout_kind = STDOUT_UNREAD_PIPE;
  double signalled = -1;
  // Once the pipe is nearly full (writes of a page are all or nothing)
  // the show waits in a write of the trace.
  options.while_running = [&](pid_t pid, double t, const std::string&, int queued) {
    if (signalled < 0 && queued > 60000) {
      // Gives the show time to fill the rest of the pipe and block before the signal comes.
      usleep(200000);
      kill(pid, SIGINT);
      // Marks the signal as sent, so it goes out once. The time was taken before the sleep, so the
      // 10 seconds allowed below include those 0.2.
      signalled = t;
    }
  };
  HostileRun run = run_hostile({"-data", pack_dir(), "-headless", "-trace", "/dev/stdout"}, options);
  ASSERT_FALSE(run.timed_out) << "the stop was lost";
  // Still -1 if the pipe never filled, in which case the test has shown nothing.
  ASSERT_GT(signalled, 0);
  EXPECT_LT(run.seconds - signalled, 10.0);
  // What could not be written is said, and the run fails.
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(contains(run.err, "writing /dev/stdout failed")) << run.err;
}

}  // namespace
}  // namespace vexil::testing
