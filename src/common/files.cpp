// DOS file names mapped onto the data directory, matched without regard to case.
#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "common/output_file.h"

namespace vexil {

namespace {
std::string g_data_dir = ".";
DataFileObserver g_data_file_observer = nullptr;
}

void set_data_file_observer(DataFileObserver observer) { g_data_file_observer = observer; }

void set_data_dir(const char* dir) { g_data_dir = (dir != nullptr && *dir != '\0') ? dir : "."; }

const char* data_dir() { return g_data_dir.c_str(); }

std::string resolve_data_path(const char* dos_name) {
  if (dos_name == nullptr || *dos_name == '\0') return std::string();
  if (dos_name[0] == '\\' || dos_name[0] == '/') return std::string();
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = dos_name;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (part == "..") return std::string();
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  if (parts.empty()) return std::string();
  std::string path = g_data_dir;
  for (const std::string& name : parts) {
    std::string chosen = name;
    struct stat st;
    // The name as written wins; only a miss scans the folder for another case.
    if (stat((path + '/' + name).c_str(), &st) == 0) {
      path += '/';
      path += name;
      continue;
    }
    if (DIR* dir = opendir(path.c_str())) {
      bool exact = false;
      std::string folded;
      while (dirent* entry = readdir(dir)) {
        if (name == entry->d_name) {
          exact = true;
          break;
        }
        if (folded.empty() && strcasecmp(name.c_str(), entry->d_name) == 0) folded = entry->d_name;
      }
      closedir(dir);
      if (!exact && !folded.empty()) chosen = folded;
    }
    path += '/';
    path += chosen;
  }
  return path;
}

FILE* open_data_file(const char* dos_name, const char* mode) {
  std::string path = resolve_data_path(dos_name);
  if (path.empty()) return nullptr;
  if (mode[0] != 'r') {
    // Written inside the data directory: never through a link, only a regular file.
    return open_output_file(path.c_str(), OUTPUT_OWN_NAME);
  }
  // Non-blocking for the open: a FIFO in a file's place must not wait for a
  // writer. Only a regular file is data; a folder, a FIFO, a device or a
  // socket is as missing as no file at all (on DOS a folder did not open,
  // and here its end would lie at the largest offset there is).
  FILE* f = nullptr;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, O_RDONLY) != 0)) {
    ::close(fd);
    fd = -1;
  }
  if (fd >= 0) {
    f = fdopen(fd, mode);
    if (f == nullptr) ::close(fd);
  }
  if (g_data_file_observer != nullptr) {
    size_t skip = g_data_dir.size() + 1;
    g_data_file_observer(path.size() > skip ? path.c_str() + skip : path.c_str(), f != nullptr);
  }
  return f;
}

}  // namespace vexil
