// The one way outputs are opened, and the one way data files are: what each takes and refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/files.h"
#include "common/output_file.h"
#include "faults/hostile_run.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;

// Puts one kind of thing at a path in a fresh temporary folder and checks whether the output open
// and the data open take it. make_place builds the file, link, FIFO or folder, and both
// parameterized tests share it and OpenCase, so a table row is one place with its expected result.
// OutputOpen also checks errno and what is left of the contents, while DataOpen sets the data
// directory before its open and clears it after. The last test covers the list of noted write
// failures by itself.
enum Place { PLACE_NONE, PLACE_FILE, PLACE_LINK_TO_FILE, PLACE_FIFO, PLACE_DIR, PLACE_LINK_TO_DEVICE };

// DataOpen reads neither flags nor error, so its rows leave both at 0.
struct OpenCase {
  const char* tag;
  Place place;
  int flags;
  bool opens;
  int error;  // errno when it does not
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.tag; }

// Returns the path to open, which does not exist for PLACE_NONE. The victim file is written for
// every place, but only PLACE_LINK_TO_FILE points at it.
std::string make_place(Place place, std::string* victim) {
  std::string dir = make_temp_dir("hostile_open");
  std::string path = dir + "/out";
  *victim = dir + "/victim";
  write_file(*victim, "keep me\n");
  switch (place) {
    case PLACE_NONE: break;
    case PLACE_FILE: write_file(path, "old contents\n"); break;
    case PLACE_LINK_TO_FILE: fs::create_symlink(*victim, path); break;
    // Nobody holds the read end, so a plain open for writing would wait here; a non-blocking one
    // fails with ENXIO, which the FIFO rows expect.
    case PLACE_FIFO: mkfifo(path.c_str(), 0600); break;
    case PLACE_DIR: fs::create_directory(path); break;
    case PLACE_LINK_TO_DEVICE: fs::create_symlink("/dev/null", path); break;
  }
  return path;
}

class OutputOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OutputOpen, TakesOrRefusesThePlace) {
  OpenCase c = GetParam();
  std::string victim;
  std::string path = make_place(c.place, &victim);
  errno = 0;
  int fd = open_output_fd(path.c_str(), c.flags);
  // Saved at once, because close and the checks below may change errno.
  int error = errno;
  if (fd >= 0) {
    // The descriptor must come back in blocking mode, or a later write to a full pipe would fail
    // with EAGAIN instead of waiting.
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    // Without close-on-exec, a program started later would inherit the output.
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    close(fd);
  }
  EXPECT_EQ(fd >= 0, c.opens) << strerror(error);
  if (!c.opens) {
    EXPECT_EQ(error, c.error) << strerror(error);
  }
  // A refused link leaves its target alone; a taken one is truncated.
  if (c.place == PLACE_LINK_TO_FILE) {
    EXPECT_EQ(slurp(victim), c.opens ? "" : "keep me\n");
  }
  if (c.place == PLACE_FILE) {
    EXPECT_EQ(slurp(path), c.opens ? "" : "old contents\n");
  }
}

// OUTPUT_OWN_NAME is what makes a link refused: "link own" gives ELOOP, while "link users" with
// flags 0 follows it and empties the victim. With OUTPUT_EXCLUSIVE added the same link gives
// EEXIST, since an exclusive create fails on a name that exists, link or not.
INSTANTIATE_TEST_SUITE_P(
    Places, OutputOpen,
    ::testing::Values(OpenCase{"new own", PLACE_NONE, OUTPUT_OWN_NAME, true, 0},
                      OpenCase{"new exclusive", PLACE_NONE, OUTPUT_OWN_NAME | OUTPUT_EXCLUSIVE, true, 0},
                      OpenCase{"file own", PLACE_FILE, OUTPUT_OWN_NAME, true, 0},
                      OpenCase{"file exclusive", PLACE_FILE, OUTPUT_OWN_NAME | OUTPUT_EXCLUSIVE, false, EEXIST},
                      OpenCase{"link own", PLACE_LINK_TO_FILE, OUTPUT_OWN_NAME, false, ELOOP},
                      OpenCase{"link users", PLACE_LINK_TO_FILE, 0, true, 0},
                      OpenCase{"link exclusive", PLACE_LINK_TO_FILE, OUTPUT_OWN_NAME | OUTPUT_EXCLUSIVE, false, EEXIST},
                      OpenCase{"fifo own", PLACE_FIFO, OUTPUT_OWN_NAME, false, ENXIO},
                      OpenCase{"fifo users", PLACE_FIFO, 0, false, ENXIO},
                      OpenCase{"dir own", PLACE_DIR, OUTPUT_OWN_NAME, false, EISDIR},
                      OpenCase{"dir users", PLACE_DIR, 0, false, EISDIR},
                      OpenCase{"device link own", PLACE_LINK_TO_DEVICE, OUTPUT_OWN_NAME, false, ELOOP},
                      OpenCase{"device link users", PLACE_LINK_TO_DEVICE, 0, true, 0}));

class DataOpen : public ::testing::TestWithParam<OpenCase> {};

// Data files read as the data directory holds them: only a regular file
// (also through a link) opens, and a FIFO never waits for a writer.
TEST_P(DataOpen, OnlyARegularFileIsData) {
  OpenCase c = GetParam();
  std::string victim;
  std::string path = make_place(c.place, &victim);
  set_data_dir(fs::path(path).parent_path().c_str());
  FILE* f = open_data_file("out", "rb");
  // Cleared before the checks, so later tests in this process do not go on with this temporary
  // folder.
  set_data_dir(nullptr);
  EXPECT_EQ(f != nullptr, c.opens);
  if (f != nullptr) {
    EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
    std::fclose(f);
  }
}

// The link to /dev/null is refused here although "device link users" opens it for output: what
// counts is the link's target, and a device is not a regular file.
INSTANTIATE_TEST_SUITE_P(Places, DataOpen,
                         ::testing::Values(OpenCase{"missing", PLACE_NONE, 0, false, 0},
                                           OpenCase{"file", PLACE_FILE, 0, true, 0},
                                           OpenCase{"link to file", PLACE_LINK_TO_FILE, 0, true, 0},
                                           OpenCase{"fifo", PLACE_FIFO, 0, false, 0},
                                           OpenCase{"dir", PLACE_DIR, 0, false, 0},
                                           OpenCase{"link to device", PLACE_LINK_TO_DEVICE, 0, false, 0}));

// Failures are counted by name: two notes for a.txt with different errors and one for b.txt make
// 2. Reporting returns that count and empties the list, so a second report returns 0.
TEST(WriteFailures, AreReportedOnceEachAndThenForgotten) {
  note_write_failure("a.txt", ENOSPC);
  note_write_failure("a.txt", EIO);
  note_write_failure("b.txt", EPIPE);
  EXPECT_EQ(write_failure_count(), 2);
  EXPECT_EQ(report_write_failures(), 2);
  EXPECT_EQ(write_failure_count(), 0);
  EXPECT_EQ(report_write_failures(), 0);
}

}  // namespace
}  // namespace vexil::testing
