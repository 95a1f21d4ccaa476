// The damaged-data matrix: the headless show with each data file missing, empty, cut, random or lying.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/camera.h"
#include "assets/mesh.h"
#include "common/files.h"
#include "support/paths.h"
#include "support/show_process.h"

namespace vexil::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum Fault { FAULT_NONE, FAULT_MISSING, FAULT_EMPTY, FAULT_HALF, FAULT_RANDOM, FAULT_HUGE_GIF, FAULT_COUNT };
const char* const FAULT_NAMES[FAULT_COUNT] = {"intact", "missing", "empty", "half", "random", "65535^2"};

// How a run must end.
enum Ending {
  END_CLOSING,  // the closing scene's lines, exit code 0
  END_FATAL,    // "> Fatal: <message>" and an empty line, exit code 1
  END_MUSIC,    // the kit's text behind " . loading music...", exit code 0, nothing loaded
};

// The seventeen loaders of the start-up and the first colour table, with the
// message each failure stops the start-up with.
struct StartupFile {
  const char* dos_name;
  const char* message;
};
const StartupFile STARTUP_FILES[] = {
    {"meshes\\vexil00.qvr", "Error while initializing qvRender [00]\r\n"},
    {"meshes\\vexil00.vue", "Error while initializing qvRender [01]\r\n"},
    {"meshes\\spike.qvr", "Error while initializing qvRender [02]\r\n"},
    {"meshes\\Star.qvr", "Error while initializing qvRender [04]\r\n"},
    {"meshes\\prince.vue", "Error while initializing qvRender [05]\r\n"},
    {"meshes\\prince.qvr", "Error while initializing qvRender [06]\r\n"},
    {"meshes\\brain.qvr", "Error while initializing qvRender [07]\r\n"},
    {"meshes\\starpth.qvr", "Error while initializing qvRender [08]\r\n"},
    {"meshes\\3dball.qvr", "Error while initializing qvRender [09]\r\n"},
    {"meshes\\radio.vue", "Error while initializing qvRender [0A]\r\n"},
    {"meshes\\radio.qvr", "Error while initializing qvRender [0B]\r\n"},
    {"meshes\\puzzle.qvr", "Error while initializing qvRender [0C]\r\n"},
    {"meshes\\dual.qvr", "Error while initializing qvRender [0D]\r\n"},
    {"meshes\\amorph.qvr", "Error while initializing qvRender [0E]\r\n"},
    {"meshes\\house.vue", "Error while initializing qvRender [0F]\r\n"},
    {"meshes\\house.qvr", "Error while initializing qvRender [10]\r\n"},
    {"meshes\\whirl.qvr", "Error while initializing qvRender [11]\r\n"},
    {"chunks\\vexil00.tbl", "Obscure error while initializing qvRender! [c01]\r\n"},
};

const char* const LIGHT_TABLE_ERROR = "\r\n> Error loading LightTable!";

struct Case {
  std::string file;  // path under the pack, "/" separated; empty for the intact run
  Fault fault = FAULT_NONE;
  Ending ending = END_CLOSING;
  std::string message;          // END_FATAL: the fatal message
  bool light_table_error = false;  // END_CLOSING: the scene's table load reports its file missing
  bool full_show = true;        // runs the scenes (costly) rather than ending in start-up
  // The last scene the run must play: the scene after the last one that
  // reads the file (what it loaded may be carried into the next), or the
  // whole show when the start-up reads it (its data is kept for later scenes).
  int stop_after = 14;
  // The scene the run starts at (-scene): the first one that reads the file,
  // since the scenes before it read nothing of it; 1 when the start-up reads
  // it. A jump there costs what playing up to it costs, unless a saved state
  // of that scene fits the pack.
  int start_at = 1;
  bool sampled_out = false;     // left out of a sanitizer build's selection
  std::string dir;
  // Result.
  bool ran = false;
  int code = -1;
  int signal = 0;
  bool timed_out = false;
  double seconds = 0;      // wall time
  double cpu_seconds = 0;  // user and system time of the show's process
  std::string out, err;
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string extension(const std::string& file) { return lower(fs::path(file).extension().string()); }

// The DOS name's path under the pack, as the show finds it (case-insensitive).
std::string pack_relative(const char* dos_name) {
  set_data_dir(pack_dir().c_str());
  std::string path = resolve_data_path(dos_name);
  set_data_dir(".");
  return fs::path(path).lexically_relative(pack_dir()).generic_string();
}

std::vector<std::string> pack_files() {
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(pack_dir())) {
    if (!e.is_regular_file()) continue;
    std::string rel = fs::path(e.path()).lexically_relative(pack_dir()).generic_string();
    if (rel.empty() || fs::path(rel).filename().string()[0] == '.') continue;  // the build's stamp
    files.push_back(rel);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t name_seed(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a: the same random bytes for a file on every run
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

// The GIF with both its screen and its image claiming 65535 x 65535 pixels.
std::vector<uint8_t> huge_gif(std::vector<uint8_t> bytes) {
  if (bytes.size() >= 10) bytes[6] = bytes[7] = bytes[8] = bytes[9] = 0xFF;
  if (bytes.size() < 11) return bytes;
  size_t image = 13 + 3 * (size_t{2} << (bytes[10] & 7));
  for (size_t i = image + 5; i < image + 9 && i < bytes.size(); ++i) bytes[i] = 0xFF;
  return bytes;
}

// The file's bytes as the fault makes them; false when the file is to be absent.
bool damaged_bytes(const std::string& source, const std::string& name, Fault fault,
                   std::vector<uint8_t>* bytes) {
  std::vector<uint8_t> original = read_bytes(source);
  switch (fault) {
    case FAULT_MISSING: return false;
    case FAULT_EMPTY: bytes->clear(); return true;
    case FAULT_HALF: *bytes = std::vector<uint8_t>(original.begin(), original.begin() + original.size() / 2); return true;
    case FAULT_RANDOM: {
      std::mt19937 rng(name_seed(name));
      bytes->resize(original.size());
      for (uint8_t& b : *bytes) b = static_cast<uint8_t>(rng() >> 24);
      return true;
    }
    case FAULT_HUGE_GIF: *bytes = huge_gif(original); return true;
    default: *bytes = original; return true;
  }
}

// A copy-on-write pack: every file hard-linked, the damaged one written anew.
void make_case_dir(Case* c) {
  std::string data = c->dir + "/data";
  for (const std::string& rel : pack_files()) {
    fs::path to = fs::path(data) / rel;
    fs::create_directories(to.parent_path());
    std::error_code ec;
    if (rel == c->file) continue;
    fs::create_hard_link(fs::path(pack_dir()) / rel, to, ec);
    if (ec) fs::copy_file(fs::path(pack_dir()) / rel, to, ec);
  }
  if (c->file.empty()) return;
  std::vector<uint8_t> bytes;
  if (damaged_bytes(pack_dir() + "/" + c->file, c->file, c->fault, &bytes)) write_bytes(data + "/" + c->file, bytes);
}

// The cases of one file, with the ending each must have.
void add_cases(const std::string& file, std::vector<Case>* cases) {
  std::string ext = extension(file);
  std::map<std::string, std::string> startup;
  for (const StartupFile& f : STARTUP_FILES) startup[pack_relative(f.dos_name)] = f.message;
  for (int f = FAULT_MISSING; f < FAULT_COUNT; ++f) {
    Fault fault = static_cast<Fault>(f);
    if (fault == FAULT_HUGE_GIF && ext != ".gif") continue;
    Case c;
    c.file = file;
    c.fault = fault;
    if (lower(file) == "groove.xm") {
      c.ending = END_MUSIC;
      c.full_show = false;
    } else if (startup.count(file) != 0) {
      bool fails = true;
      // A colour table is read as far as it goes, so only its absence stops
      // the start-up; a flight cut in half is a shorter flight.
      if (ext == ".tbl") fails = fault == FAULT_MISSING;
      if (ext == ".vue" && fault == FAULT_HALF) fails = false;
      if (fails) {
        c.ending = END_FATAL;
        c.message = startup[file];
        c.full_show = false;
      }
    } else if (ext == ".tbl") {
      c.light_table_error = fault == FAULT_MISSING;
    }
    cases->push_back(c);
  }
}

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : fallback;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif
#else
constexpr bool SANITIZED_BUILD = false;
#endif

// The scenes each file is opened in, from the intact run's read log
// ("scene N path" lines; scene 0 is the start-up).
std::map<std::string, std::vector<int>> read_scenes(const std::string& log) {
  std::map<std::string, std::vector<int>> scenes;
  std::istringstream in(log);
  std::string word, path;
  int scene = 0;
  while (in >> word >> scene >> path) {
    std::string rest;
    std::getline(in, rest);
    if (word == "scene") scenes[path].push_back(scene);
  }
  return scenes;
}

// Where each run that plays the scenes may start and stop (see
// Case::start_at and Case::stop_after).
void set_stops(const std::map<std::string, std::vector<int>>& reads, std::vector<Case>* cases) {
  for (Case& c : *cases) {
    c.stop_after = 14;
    c.start_at = 1;
    auto it = reads.find(c.file);
    if (!c.full_show || it == reads.end()) continue;
    const std::vector<int>& scenes = it->second;
    if (std::find(scenes.begin(), scenes.end(), 0) != scenes.end()) continue;
    c.stop_after = std::min(14, *std::max_element(scenes.begin(), scenes.end()) + 1);
    c.start_at = std::max(1, *std::min_element(scenes.begin(), scenes.end()));
  }
}

// The sanitizer build runs every start-up and song case, and of the cases
// that play scenes one for each way through the code: reader (the file's
// extension), fault, ending, the table report, and whether the data comes
// from the start-up or from a scene; of each such group the one that stops
// soonest. A Release build, or VEXIL_FAULTS_ALL=1, runs every case.
void choose_cases(std::vector<Case>* cases, std::string* note) {
  if (!SANITIZED_BUILD || env_or("VEXIL_FAULTS_ALL", "0") == "1") {
    *note = "every case run";
    return;
  }
  std::map<std::string, size_t> chosen;
  size_t costly = 0;
  for (size_t i = 0; i < cases->size(); ++i) {
    Case& c = (*cases)[i];
    if (!c.full_show) continue;
    ++costly;
    std::string key = extension(c.file) + " " + FAULT_NAMES[c.fault] + " " + std::to_string(c.ending) + " " +
                      (c.light_table_error ? "report" : "quiet") + " " + (c.stop_after == 14 ? "start-up" : "scene");
    auto it = chosen.find(key);
    if (it == chosen.end() || c.stop_after < (*cases)[it->second].stop_after) chosen[key] = i;
  }
  for (Case& c : *cases) c.sampled_out = c.full_show;
  for (const auto& [key, i] : chosen) (*cases)[i].sampled_out = false;
  *note = "sanitizer build: every start-up and song case, and " + std::to_string(chosen.size()) + " of the " +
          std::to_string(costly) +
          " cases that play scenes, one per reader, fault, ending and source of the data "
          "(VEXIL_FAULTS_ALL=1 runs them all)";
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// CPU seconds a running child has used so far (all its threads).
double cpu_so_far(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t paren = text.rfind(')');
  if (paren == std::string::npos) return 0;
  std::istringstream fields(text.substr(paren + 2));
  std::string field;
  double ticks = 0;
  // After the name: state is field 3, utime and stime fields 14 and 15.
  for (int n = 3; n <= 15 && fields >> field; ++n)
    if (n >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// How long a run may take: a show in an endless loop is stopped by its CPU
// time, one that waits for ever by the wall clock, which allows for a machine
// that is shared (a sanitizer run on a busy machine takes many times its
// CPU time).
struct Limits {
  double cpu_s;
  double wall_s;
};

// The cases as child processes, `workers` at a time.
void run_pool(std::vector<Case*> cases, unsigned workers, Limits limits) {
  struct Running {
    Case* c;
    pid_t pid;
    Clock::time_point start;
  };
  std::vector<Running> running;
  size_t next = 0;
  while (next < cases.size() || !running.empty()) {
    while (next < cases.size() && running.size() < workers) {
      Case* c = cases[next++];
      // Every case has its own directory under the build tree; the pool
      // removes its data there afterwards, so an empty name is refused.
      if (c->dir.empty()) continue;
      make_case_dir(c);
      std::string data = c->dir + "/data", out = c->dir + "/stdout", err = c->dir + "/stderr";
      pid_t pid = fork();
      if (pid == 0) {
        int in_fd = open("/dev/null", O_RDONLY);
        int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        std::string bin = vexil_binary();
        std::string stop = std::to_string(c->stop_after), start = std::to_string(c->start_at);
        std::string reads = c->dir + "/reads";
        // Saved scene states of a damaged pack fit no other run: each case
        // keeps its own, removed with its data.
        setenv("XDG_CACHE_HOME", (c->dir + "/cache").c_str(), 1);
        if (c->file.empty())  // the intact run: the whole show, and which scene opens each file
          execl(bin.c_str(), bin.c_str(), "-headless", "-data", data.c_str(), "-read-log", reads.c_str(),
                static_cast<char*>(nullptr));
        else
          execl(bin.c_str(), bin.c_str(), "-headless", "-data", data.c_str(), "-scene", start.c_str(),
                "-stop-after-scene", stop.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      running.push_back({c, pid, Clock::now()});
    }
    bool reaped = false;
    for (size_t i = 0; i < running.size();) {
      Running& r = running[i];
      int status = 0;
      rusage usage = {};
      pid_t done = wait4(r.pid, &status, WNOHANG, &usage);
      double age = std::chrono::duration<double>(Clock::now() - r.start).count();
      if (done == 0 && (age > limits.wall_s || cpu_so_far(r.pid) > limits.cpu_s)) {
        kill(r.pid, SIGKILL);
        wait4(r.pid, &status, 0, &usage);
        r.c->timed_out = true;
        done = r.pid;
      }
      if (done != r.pid) {
        ++i;
        continue;
      }
      Case* c = r.c;
      c->ran = true;
      c->seconds = age;
      c->cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
      if (WIFEXITED(status)) c->code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) c->signal = WTERMSIG(status);
      c->out = slurp(c->dir + "/stdout");
      c->err = slurp(c->dir + "/stderr");
      fs::remove_all(c->dir + "/data");
      fs::remove_all(c->dir + "/cache");
      running.erase(running.begin() + static_cast<long>(i));
      reaped = true;
    }
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string first_fatal_line(const std::string& out) {
  size_t at = out.find("> Fatal: ");
  if (at == std::string::npos) return "";
  size_t end = out.find("\r\n", at);
  return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool sanitizer_report(const std::string& err) {
  for (const char* mark : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"})
    if (err.find(mark) != std::string::npos) return true;
  return false;
}

// Why the run does not end as its case says it must; empty when it does.
std::string verdict(const Case& c) {
  if (!c.ran) return "not run";
  if (c.timed_out) return "timed out";
  if (c.signal != 0) return "died of signal " + std::to_string(c.signal);
  if (sanitizer_report(c.err)) return "sanitizer report: " + c.err.substr(0, 2000);
  switch (c.ending) {
    case END_FATAL:
      if (c.code != 1) return "exit code " + std::to_string(c.code) + ", not 1";
      if (!ends_with(c.out, "> Fatal: " + c.message + "\r\n")) return "does not end with its fatal message";
      return "";
    case END_MUSIC: {
      if (c.code != 0) return "exit code " + std::to_string(c.code) + ", not 0";
      size_t dots = c.out.find(" . loading music...");
      if (dots == std::string::npos) return "no music loading line";
      std::string tail = c.out.substr(dots + std::strlen(" . loading music..."));
      // One line of the kit's text, then nothing: no picture was loaded.
      if (tail.size() < 3 || !ends_with(tail, "\r\n") || tail.find("\r\n") != tail.size() - 2)
        return "the music error is not the last line";
      if (tail.rfind("ok", 0) == 0) return "the module was loaded";
      return "";
    }
    case END_CLOSING: {
      if (c.code != 0) return "exit code " + std::to_string(c.code) + ", not 0";
      if (c.stop_after == 14 && !ends_with(c.out, title_block(false))) return "does not end with the closing lines";
      if (c.out.find("aborted") != std::string::npos) return "took the Esc path";
      if (c.out.find("> Fatal") != std::string::npos) return "took the fatal path";
      bool reported = c.out.find(LIGHT_TABLE_ERROR) != std::string::npos;
      if (reported != c.light_table_error)
        return c.light_table_error ? "the missing table is not reported" : "a table load is reported missing";
      return "";
    }
  }
  return "";
}

// One cell of the table: exit code and first fatal line, or how it ended.
std::string cell(const Case& c) {
  if (c.sampled_out) return "(not in sample)";
  if (!c.ran) return "NOT RUN";
  if (c.timed_out) return "TIMEOUT";
  if (c.signal != 0) return "SIGNAL " + std::to_string(c.signal);
  std::string s = std::to_string(c.code) + " ";
  std::string fatal = first_fatal_line(c.out);
  if (!fatal.empty())
    s += fatal.substr(std::strlen("> Fatal: "));
  else if (c.ending == END_MUSIC)
    s += "music: " + c.out.substr(c.out.rfind("...") + 3, c.out.size() - c.out.rfind("...") - 5);
  else if (c.out.find(LIGHT_TABLE_ERROR) != std::string::npos)
    s += c.stop_after < 14 ? "scene " + std::to_string(c.stop_after) + " (LightTable reported)"
                           : "closing (LightTable reported)";
  else
    s += c.stop_after < 14 ? "scene " + std::to_string(c.stop_after) + " played" : "closing";
  if (sanitizer_report(c.err)) s += " SANITIZER";
  if (!verdict(c).empty()) s += " FAIL";
  return s;
}

void write_table(const std::vector<Case>& cases, const std::string& note, const std::string& path) {
  std::map<std::string, std::vector<const Case*>> rows;
  for (const Case& c : cases)
    if (!c.file.empty()) rows[c.file].push_back(&c);
  std::ofstream t(path);
  t << "# The damaged-data matrix: exit code and first fatal line of the headless show\n";
  t << "# (\"scene N played\": the run stopped after scene N, the scene after the last that reads the file)\n";
  t << "# " << note << "\n\n";
  t << "| file |";
  for (int f = FAULT_MISSING; f < FAULT_COUNT; ++f) t << " " << FAULT_NAMES[f] << " |";
  t << "\n|---|";
  for (int f = FAULT_MISSING; f < FAULT_COUNT; ++f) t << "---|";
  t << "\n";
  for (const auto& [file, list] : rows) {
    t << "| " << file << " |";
    for (int f = FAULT_MISSING; f < FAULT_COUNT; ++f) {
      std::string text = "";
      for (const Case* c : list)
        if (c->fault == f) text = cell(*c);
      t << " " << text << " |";
    }
    t << "\n";
  }
  // The summary: how many runs ended each way.
  std::map<std::string, int> ends;
  int failures = 0;
  double longest = 0, most_cpu = 0;
  for (const Case& c : cases) {
    if (!c.ran) continue;
    std::string s = cell(c);
    ends[s.substr(0, s.find(' ') == std::string::npos ? s.size() : s.find(' ')) + " " +
         (c.ending == END_FATAL ? "fatal" : c.ending == END_MUSIC ? "music" : "closing")]++;
    failures += verdict(c).empty() ? 0 : 1;
    longest = std::max(longest, c.seconds);
    most_cpu = std::max(most_cpu, c.cpu_seconds);
  }
  t << "\nruns by exit code and ending:";
  for (const auto& [k, n] : ends) t << " " << k << " x" << n << ";";
  t << "\nfailures: " << failures << "; longest run " << longest << " s; most CPU " << most_cpu << " s\n";
}

TEST(FaultsMatrix, ThePackHoldsEveryFileTheStartUpLoads) {
  if (!pack_has_pictures_and_meshes()) GTEST_SKIP() << "the data pack in " << pack_dir() << " is not made yet";
  std::vector<std::string> files = pack_files();
  auto has = [&](const std::string& rel) { return std::find(files.begin(), files.end(), rel) != files.end(); };
  for (int id = 0; id < MESH_FILE_COUNT; ++id) EXPECT_TRUE(has(pack_relative(mesh_file_name(id)))) << mesh_file_name(id);
  for (int id = 0; id < CAMERA_FILE_COUNT; ++id)
    EXPECT_TRUE(has(pack_relative(camera_file_name(id)))) << camera_file_name(id);
  for (const StartupFile& f : STARTUP_FILES) EXPECT_TRUE(has(pack_relative(f.dos_name))) << f.dos_name;
  EXPECT_TRUE(has("groove.xm"));
}

TEST(FaultsMatrix, EveryDamagedFileEndsTheShowItsOwnWay) {
  if (!pack_has_pictures_and_meshes() || !fs::exists(pack_dir() + "/groove.xm"))
    GTEST_SKIP() << "the data pack in " << pack_dir() << " is not made yet";
  std::string root = make_temp_dir("faults-matrix");
  // The cores this process may run on (taskset narrows them), not the machine's.
  cpu_set_t mask;
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) cores = static_cast<unsigned>(std::max(1, CPU_COUNT(&mask)));
  unsigned workers = static_cast<unsigned>(std::stoul(env_or("VEXIL_FAULTS_WORKERS", std::to_string(cores))));

  // The intact pack first: it must reach the closing lines, and its time
  // sets the time allowed to the others.
  Case intact;
  intact.dir = root + "/intact";
  fs::create_directories(intact.dir);
  run_pool({&intact}, 1, Limits{900, 3600});
  ASSERT_EQ(verdict(intact), "") << intact.out << intact.err;
  std::map<std::string, std::vector<int>> reads = read_scenes(slurp(intact.dir + "/reads"));
  ASSERT_FALSE(reads.empty()) << "the intact run wrote no read log";

  std::vector<Case> cases;
  for (const std::string& file : pack_files()) add_cases(file, &cases);
  set_stops(reads, &cases);
  std::string note;
  choose_cases(&cases, &note);
  // VEXIL_FAULTS_ONLY names a file of "FILE FAULT" lines: only those cases
  // run (to run again what failed).
  if (std::string only = env_or("VEXIL_FAULTS_ONLY", ""); !only.empty()) {
    std::string wanted = slurp(only);
    for (Case& c : cases)
      c.sampled_out = wanted.find(c.file + " " + FAULT_NAMES[c.fault] + "\n") == std::string::npos;
    note += "; only the cases listed in " + only;
  }
  size_t runs = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].sampled_out) continue;
    cases[i].dir = root + "/case" + std::to_string(i);
    fs::create_directories(cases[i].dir);
    // What the directory stands for, should the run be looked at by hand.
    std::ofstream(cases[i].dir + "/case") << cases[i].file << " " << FAULT_NAMES[cases[i].fault] << "\n";
    ++runs;
  }
  Limits limits{std::max(60.0, 6 * intact.cpu_seconds), std::max(600.0, 25 * intact.seconds)};
  std::printf("[ matrix   ] %zu runs on %u workers; the intact show took %.1f s (%.1f s CPU); %s\n", runs,
              workers, intact.seconds, intact.cpu_seconds, note.c_str());
  std::fflush(stdout);
  std::vector<Case*> pointers;
  // The costly runs first, so the short ones fill the pool at the end.
  for (Case& c : cases)
    if (c.full_show && !c.sampled_out) pointers.push_back(&c);
  for (Case& c : cases)
    if (!c.full_show && !c.sampled_out) pointers.push_back(&c);
  auto start = Clock::now();
  run_pool(pointers, workers, limits);
  double wall = std::chrono::duration<double>(Clock::now() - start).count();

  std::string table = build_dir() + "/faults-matrix.md";
  write_table(cases, note + "; intact show " + std::to_string(intact.seconds) + " s; matrix " +
                         std::to_string(wall) + " s on " + std::to_string(workers) + " workers",
              table);
  std::printf("[ matrix   ] %.0f s wall; table in %s\n", wall, table.c_str());
  for (const Case& c : cases) {
    if (c.sampled_out) continue;
    std::string why = verdict(c);
    EXPECT_EQ(why, "") << c.file << " " << FAULT_NAMES[c.fault] << " (kept in " << c.dir << "):\n"
                       << c.out.substr(c.out.size() > 1500 ? c.out.size() - 1500 : 0);
    if (why.empty()) fs::remove_all(c.dir);
  }
}

}  // namespace
}  // namespace vexil::testing
