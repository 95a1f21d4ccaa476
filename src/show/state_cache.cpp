// Saved scene states in the user's cache directory, keyed by the program and the pack.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/digest.h"
#include "show/scene_state.h"

namespace vexil {

namespace {

constexpr char MAGIC[8] = {'V', 'X', 'S', 'T', 'A', 'T', 'E', '\n'};
constexpr uint32_t FORMAT = 1;
constexpr size_t MAX_PACK_FILE = 64u << 20;  // a bigger file is no pack file: the key stays unknown

// Written as the host lays it out: a file from a machine of another byte
// order fails the magic or the digests and is ignored.
struct FileHeader {
  char magic[8];
  uint32_t format;
  int32_t scene;
  uint64_t program;
  uint64_t pack;
  uint64_t layout;
  int64_t song_clocks;
  int32_t tick;
  int32_t reserved;
  uint64_t body_bytes;
  uint64_t body_digest;
};

struct Cache {
  bool opened = false;
  int dir = -1;  // the cache directory, opened without following a link
  uint64_t program = 0;
  uint64_t pack = 0;
  uint64_t layout = 0;
  size_t body_bytes = 0;
  bool layout_known = false;
  bool damaged[100] = {};  // by scene: a body that failed its checksum, to be replaced
};
Cache g_cache;
std::string g_name_prefix;

bool read_whole_fd(int fd, std::vector<uint8_t>* out, size_t limit) {
  out->clear();
  uint8_t chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (out->size() + static_cast<size_t>(n) > limit) return false;
    out->insert(out->end(), chunk, chunk + n);
  }
}

bool read_file(const char* path, std::vector<uint8_t>* out, size_t limit) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_whole_fd(fd, out, limit);
  ::close(fd);
  return ok;
}

// Every regular file under `dir`, as paths relative to it, sorted.
void list_files(const std::string& dir, const std::string& prefix, std::vector<std::string>* out, int depth) {
  if (depth > 8) return;
  DIR* d = ::opendir((dir + "/" + prefix).c_str());
  if (d == nullptr) return;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string rel = prefix.empty() ? name : prefix + "/" + name;
    struct stat st;
    if (::stat((dir + "/" + rel).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) list_files(dir, rel, out, depth + 1);
    if (S_ISREG(st.st_mode)) out->push_back(rel);
  }
  ::closedir(d);
  std::sort(out->begin(), out->end());
}

// The pack: every file's name, size and bytes. Files the show never reads
// count too, so the key is known before the first scene.
bool pack_digest(const char* data_dir, uint64_t* out) {
  std::vector<std::string> files;
  list_files(data_dir, "", &files, 0);
  std::vector<uint64_t> words;
  std::vector<uint8_t> bytes;
  for (const std::string& rel : files) {
    if (!read_file((std::string(data_dir) + "/" + rel).c_str(), &bytes, MAX_PACK_FILE)) return false;
    words.push_back(digest64(reinterpret_cast<const uint8_t*>(rel.data()), rel.size()));
    words.push_back(bytes.size());
    words.push_back(digest64(bytes.data(), bytes.size()));
  }
  *out = digest64(reinterpret_cast<const uint8_t*>(words.data()), words.size() * sizeof(uint64_t));
  return true;
}

// The cache directory, made (0700) when missing; -1 when there is none.
int open_cache_dir() {
  std::string base;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
    ::mkdir(base.c_str(), 0700);
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return -1;
    base = std::string(home) + "/.cache";
    ::mkdir(base.c_str(), 0700);
  }
  std::string dir = base + "/vexil";
  ::mkdir(dir.c_str(), 0700);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  // Somebody else's directory is not this user's cache.
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 0022) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string file_name(int scene) {
  char name[64];
  std::snprintf(name, sizeof name, "scene-%02d-%016" PRIx64 ".state", scene, g_cache.pack);
  return g_name_prefix + name;
}

bool cache_ready(int scene) { return g_cache.opened && g_cache.dir >= 0 && scene >= 1 && scene <= 99; }

// The layout is read off the regions once the start-up has made them (the
// buffers, the meshes): the cache may be keyed before, to see what it holds.
void key_layout() {
  if (g_cache.layout_known) return;
  g_cache.layout_known = true;
  g_cache.layout = scene_state_layout();
  g_cache.body_bytes = scene_state_size();
}

// The header names this program, this pack and `scene`, and the file is as
// long as it says.
bool header_is_ours(const FileHeader& h, int scene, uint64_t file_bytes) {
  return std::memcmp(h.magic, MAGIC, sizeof MAGIC) == 0 && h.format == FORMAT && h.scene == scene &&
         h.program == g_cache.program && h.pack == g_cache.pack && h.tick >= 0 && h.song_clocks >= 0 &&
         file_bytes >= sizeof(FileHeader) && file_bytes - sizeof(FileHeader) == h.body_bytes;
}

// The file of `scene` opened for reading with its header read and checked
// against this run's key (its layout too, unless `any_layout`); -1 when
// there is no such file or it does not fit.
int open_state(int scene, FileHeader* h, bool any_layout = false) {
  if (!cache_ready(scene)) return -1;
  if (!any_layout) key_layout();
  int fd = ::openat(g_cache.dir, file_name(scene).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  ssize_t got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::read(fd, h, sizeof *h);
  bool fits = got == static_cast<ssize_t>(sizeof *h) && header_is_ours(*h, scene, static_cast<uint64_t>(st.st_size)) &&
              (any_layout || (h->layout == g_cache.layout && h->body_bytes == g_cache.body_bytes));
  if (!fits) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool write_all(int fd, const void* data, size_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    ssize_t n = ::write(fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool state_cache_enabled() {
  const char* v = std::getenv("VEXIL_STATE_CACHE");
  if (v == nullptr) return true;
  return !(std::strcmp(v, "off") == 0 || std::strcmp(v, "0") == 0 || std::strcmp(v, "no") == 0);
}

void state_cache_open(const char* data_dir) {
  if (g_cache.opened) return;
  g_cache.opened = true;
  if (!state_cache_enabled()) return;
  std::vector<uint8_t> exe;
  if (!read_file("/proc/self/exe", &exe, 1u << 30) || exe.empty()) return;
  g_cache.program = digest64(exe.data(), exe.size());
  if (!pack_digest(data_dir, &g_cache.pack)) return;
  g_cache.dir = open_cache_dir();
}

void state_cache_name_prefix(const char* prefix) { g_name_prefix = prefix; }

bool state_cache_ready() { return cache_ready(1); }

bool state_cache_has(int scene) {
  if (cache_ready(scene) && g_cache.damaged[scene]) return false;
  FileHeader h;
  int fd = open_state(scene, &h);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool state_cache_present(int scene) {
  FileHeader h;
  int fd = open_state(scene, &h, true);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool state_cache_load(int scene, SceneState* out) {
  FileHeader h;
  int fd = open_state(scene, &h);
  if (fd < 0) return false;
  std::vector<uint8_t> body;
  bool ok = read_whole_fd(fd, &body, g_cache.body_bytes) && body.size() == g_cache.body_bytes &&
            digest64(body.data(), body.size()) == h.body_digest;
  ::close(fd);
  if (!ok) {
    g_cache.damaged[scene] = true;
    return false;
  }
  out->scene = scene;
  out->tick = h.tick;
  out->song_clocks = h.song_clocks;
  out->bytes = std::move(body);
  return true;
}

void state_cache_save(const SceneState& state) {
  if (!cache_ready(state.scene)) return;
  key_layout();
  if (state.bytes.size() != g_cache.body_bytes) return;
  FileHeader h = {};
  std::memcpy(h.magic, MAGIC, sizeof MAGIC);
  h.format = FORMAT;
  h.scene = state.scene;
  h.program = g_cache.program;
  h.pack = g_cache.pack;
  h.layout = g_cache.layout;
  h.song_clocks = state.song_clocks;
  h.tick = state.tick;
  h.body_bytes = state.bytes.size();
  h.body_digest = digest64(state.bytes.data(), state.bytes.size());
  const std::string name = file_name(state.scene);
  char temp[96];
  std::snprintf(temp, sizeof temp, ".%s.%ld.tmp", name.c_str(), static_cast<long>(::getpid()));
  int fd = ::openat(g_cache.dir, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;  // a read-only cache: no saved states
  bool ok = write_all(fd, &h, sizeof h) && write_all(fd, state.bytes.data(), state.bytes.size());
  ok = ::close(fd) == 0 && ok;
  // The rename replaces a damaged or stale file in one step; a reader sees
  // the old file or the new one, never a part.
  if (!ok || ::renameat(g_cache.dir, temp, g_cache.dir, name.c_str()) != 0) ::unlinkat(g_cache.dir, temp, 0);
}

}  // namespace vexil
