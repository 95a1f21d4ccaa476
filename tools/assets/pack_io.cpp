// Files of a pack: whole reads, and replacement by rename that never writes through a link.
#include "pack_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vexil::tools {

// Builds paths into a pack, loads files block by block and swaps new contents in through a
// temporary neighbour. Both file functions report failure by returning false with a reason in
// *why, which they leave untouched on success.
std::string pack_path(const std::string& pack, const char* slot_path) { return pack + "/" + slot_path; }

bool read_bytes(const std::string& path, std::vector<uint8_t>* out, std::string* why) {
  constexpr size_t MAX_BYTES = 64u << 20;
  struct stat st;
  // stat follows links, so a link to a plain file can be read here, while replace_file looks at
  // the link itself.
  if (stat(path.c_str(), &st) != 0) {
    *why = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = "not a plain file";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *why = std::strerror(errno);
    return false;
  }
  // A failure after this point leaves *out empty or partly filled, so use it only when true is
  // returned.
  out->clear();
  uint8_t block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
    out->insert(out->end(), block, block + got);
    if (out->size() > MAX_BYTES) {
      std::fclose(f);
      *why = "larger than 64 MiB";
      return false;
    }
  }
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) *why = "read error";
  return !bad;
}

bool replace_file(const std::string& path, const void* bytes, size_t size, std::string* why) {
  struct stat st;
  // A missing path passes this test, and the rename then creates the file.
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    *why = S_ISLNK(st.st_mode) ? "is a symbolic link (not followed)" : "is not a plain file";
    return false;
  }
  std::string temp = path + ".import-tmp";
  // The temporary file lies in the target's folder, as rename cannot cross file systems. O_EXCL
  // makes an existing name fail instead of being overwritten.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  if (fd < 0 && errno == EEXIST) {
    // A temporary file left by an interrupted import: only a plain file is removed.
    if (lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(temp.c_str());
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  }
  if (fd < 0) {
    *why = std::string("cannot create ") + temp + ": " + std::strerror(errno);
    return false;
  }
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, p + done, size - done);
    if (n <= 0) {
      // An interrupted call is retried, and a short write continues from the bytes already done.
      if (n < 0 && errno == EINTR) continue;
      *why = std::string("write error: ") + std::strerror(errno);
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // close can still report a write error, so it has to succeed before the rename puts the new file
  // in place of the old.
  if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    *why = std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace vexil::tools
