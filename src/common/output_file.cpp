// Output files opened safely, and the failed writes reported at the end of the run.
#include "common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace vexil {

namespace {

// Opens output files only after checking what the path leads to, and keeps two records for the end
// of a run: write failures by name, and descriptors whose reader might stall a write.
// open_output_fd hands out blocking descriptors; stop_blocking_outputs later turns the registered
// pipes and sockets non-blocking, so that a stalled reader cannot hold up the exit.
struct WriteFailure {
  std::string name;
  int error;
};
std::vector<WriteFailure> g_failures;

constexpr int MAX_BLOCKING_OUTPUTS = 8;
// -1 marks a free slot; raising the count without adding initializers would leave slots that never
// look free.
std::atomic<int> g_blocking_fds[MAX_BLOCKING_OUTPUTS] = {-1, -1, -1, -1, -1, -1, -1, -1};

}  // namespace

void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is the one that is closed.
    int held = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // If 0 could not be filled, the open for 1 may return 0; that descriptor is closed, not kept
    // under the wrong number.
    if (held != fd && held >= 0) close(held);
  }
}

int open_output_fd(const char* path, int flags) {
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return -1;
  }
  // Non-blocking for the open only: a FIFO without a reader fails at once
  // instead of waiting for one.
  int oflags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK;
  if (flags & OUTPUT_OWN_NAME) oflags |= O_NOFOLLOW;
  if (flags & OUTPUT_EXCLUSIVE) oflags |= O_EXCL;
  // O_TRUNC is left out: the file is cut to length 0 below, once fstat has shown it is regular.
  int fd = open(path, oflags, 0666);
  if (fd < 0) return -1;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if ((flags & OUTPUT_OWN_NAME) && !S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if (S_ISREG(st.st_mode) && !(flags & OUTPUT_EXCLUSIVE) && ftruncate(fd, 0) != 0) {
    error = errno;
  }
  if (error == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

FILE* open_output_file(const char* path, int flags) {
  int fd = open_output_fd(path, flags);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return f;
}

void note_write_failure(const char* name, int error) {
  for (const WriteFailure& f : g_failures)
    if (f.name == name) return;
  g_failures.push_back({name, error});
}

int write_failure_count() { return static_cast<int>(g_failures.size()); }

int report_write_failures() {
  for (const WriteFailure& f : g_failures) {
    std::string line = "vexil: writing " + f.name + " failed: " +
                       (f.error != 0 ? std::strerror(f.error) : "the data was not all written") + "\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
  }
  int count = static_cast<int>(g_failures.size());
  g_failures.clear();
  return count;
}

void register_blocking_output(int fd) {
  for (std::atomic<int>& slot : g_blocking_fds) {
    // A failed exchange overwrites expected, so it is reset for each slot. Slots fill from the
    // front and are never released, so a repeated fd meets its own entry before a free one. With
    // all eight taken, a new fd is not recorded.
    int expected = -1;
    if (slot.load() == fd || slot.compare_exchange_strong(expected, fd)) return;
  }
}

void stop_blocking_outputs() {
  auto unblock = [](int fd) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return;
    // O_NONBLOCK belongs to the open file description, which other processes may share, so
    // terminals and regular files are left alone.
    if (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) return;
    int fl = fcntl(fd, F_GETFL);
    if (fl != -1) fcntl(fd, F_SETFL, fl | O_NONBLOCK);
  };
  unblock(STDOUT_FILENO);
  unblock(STDERR_FILENO);
  for (std::atomic<int>& slot : g_blocking_fds) unblock(slot.load());
}

}  // namespace vexil
