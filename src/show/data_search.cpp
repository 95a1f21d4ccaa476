// The data pack's folder: -data, then VEXIL_DATA, then the current directory, the build tree and the installed pack.
#include "show/data_search.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/files.h"

// The installed pack, relative to the folder the binary is installed in;
// the build sets it from its install directories.
#ifndef VEXIL_DATA_FROM_BINDIR
#define VEXIL_DATA_FROM_BINDIR "../share/vexil"
#endif

namespace vexil {

namespace {

// An entry of `dir` named `name` in any case, of the kind asked for.
bool has_entry(const std::string& dir, const char* name, bool want_dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(d)) {
    if (strcasecmp(entry->d_name, name) != 0) continue;
    struct stat st;
    if (stat((dir + '/' + entry->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode) == want_dir) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void add_place(std::vector<std::string>* places, const std::string& path) {
  std::string p = path == "." ? path : without_trailing_slash(std::filesystem::path(path).lexically_normal().string());
  for (const std::string& known : *places)
    if (known == p) return;
  places->push_back(p);
}

// How a place reads in the message: the current directory by its full name.
std::string shown(const std::string& place) {
  if (place != ".") return place;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return "the current directory";
  return std::string("the current directory (") + cwd + ")";
}

void report_missing(const std::vector<std::string>& tried, const char* named_by, const char* how) {
  std::string line = "vexil: no data pack (groove.xm and images/) in ";
  for (size_t i = 0; i < tried.size(); ++i) {
    if (i > 0) line += i + 1 == tried.size() ? " or " : ", ";
    line += shown(tried[i]);
  }
  line += named_by;
  line += "; ";
  line += how;
  // Whatever the console has printed so far comes first on a terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

bool data_pack_present(const std::string& dir) {
  return has_entry(dir, "groove.xm", false) && has_entry(dir, "images", true);
}

std::vector<std::string> data_search_places(const std::string& exe_dir, const char* xdg_data_dirs) {
  std::vector<std::string> places;
  add_place(&places, ".");
  if (!exe_dir.empty()) {
    add_place(&places, exe_dir + "/data");
    add_place(&places, exe_dir + "/" VEXIL_DATA_FROM_BINDIR);
  }
  std::string dirs = (xdg_data_dirs != nullptr && *xdg_data_dirs != '\0') ? xdg_data_dirs
                                                                           : "/usr/local/share:/usr/share";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string entry = dirs.substr(start, end - start);
    // Relative entries are not meant to be read, whoever set them.
    if (!entry.empty() && entry[0] == '/') add_place(&places, without_trailing_slash(entry) + "/vexil");
    start = end + 1;
  }
  return places;
}

std::string running_binary_dir() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  std::string exe(path, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

void choose_data_dir(const char* given_dir) {
  if (given_dir != nullptr) {
    std::string dir = *given_dir != '\0' ? given_dir : ".";
    set_data_dir(dir.c_str());
    if (!data_pack_present(dir))
      report_missing({dir}, ", the folder -data names",
                     "pass -data DIR with the folder that holds the pack, or leave -data out to search for it");
    return;
  }
  const char* env = std::getenv("VEXIL_DATA");
  if (env != nullptr && *env != '\0') {
    set_data_dir(env);
    if (!data_pack_present(env))
      report_missing({env}, ", the folder VEXIL_DATA names",
                     "set VEXIL_DATA to the folder that holds the pack, or unset it to search for it");
    return;
  }
  std::vector<std::string> places = data_search_places(running_binary_dir(), std::getenv("XDG_DATA_DIRS"));
  for (const std::string& place : places) {
    if (data_pack_present(place)) {
      set_data_dir(place.c_str());
      return;
    }
  }
  set_data_dir(".");
  report_missing(places, "", "pass -data DIR (or set VEXIL_DATA=DIR) with the folder that holds the pack");
}

}  // namespace vexil
