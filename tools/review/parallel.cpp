// The review by scenes in parallel: workers from saved scene states, their parts joined in the show's order.
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "review.h"
#include "show/data_search.h"
#include "show/scene_list.h"
#include "show/scene_state.h"

extern char** environ;

namespace vexil {

namespace {

constexpr char PART_MAGIC[8] = {'V', 'X', 'R', 'P', 'A', 'R', 'T', '\n'};

bool put(FILE* f, const void* data, size_t bytes) { return bytes == 0 || std::fwrite(data, bytes, 1, f) == 1; }
bool get(FILE* f, void* data, size_t bytes) { return bytes == 0 || std::fread(data, bytes, 1, f) == 1; }

template <typename T>
bool put_vector(FILE* f, const std::vector<T>& v) {
  uint32_t n = static_cast<uint32_t>(v.size());
  return put(f, &n, sizeof n) && put(f, v.data(), v.size() * sizeof(T));
}

template <typename T>
bool get_vector(FILE* f, std::vector<T>* v, uint32_t limit) {
  uint32_t n = 0;
  if (!get(f, &n, sizeof n) || n > limit) return false;
  v->resize(n);
  return get(f, v->data(), v->size() * sizeof(T));
}

// At most a whole show's ticks in one part.
constexpr uint32_t MAX_PART_TICKS = 1u << 20;

// The folder the show will read, found as it finds it but without a word
// when there is none: the run in this process then says so.
std::string pack_folder(const std::string& given) {
  if (!given.empty()) return data_pack_present(given) ? given : std::string();
  const char* env = std::getenv("VEXIL_DATA");
  if (env != nullptr && *env != '\0') return data_pack_present(env) ? std::string(env) : std::string();
  for (const std::string& place : data_search_places(running_binary_dir(), std::getenv("XDG_DATA_DIRS")))
    if (data_pack_present(place)) return place;
  return std::string();
}

std::string running_binary() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

pid_t spawn_worker(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The show's console of every worker would repeat the banner: it goes nowhere.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs one worker per scene, `jobs` at a time; the scenes whose worker did
// not end with code 0 are returned.
std::vector<int> run_workers(const std::vector<int>& scenes, int jobs,
                             const std::vector<std::vector<std::string>>& args) {
  std::vector<int> failed;
  std::vector<std::pair<pid_t, int>> running;
  size_t next = 0;
  while (next < scenes.size() || !running.empty()) {
    while (next < scenes.size() && static_cast<int>(running.size()) < jobs) {
      pid_t pid = spawn_worker(args[next]);
      if (pid < 0)
        failed.push_back(scenes[next]);
      else
        running.emplace_back(pid, scenes[next]);
      ++next;
    }
    if (running.empty()) continue;
    int status = 0;
    pid_t done = ::waitpid(-1, &status, 0);
    if (done < 0) {
      if (errno == EINTR) continue;
      for (auto& r : running) failed.push_back(r.second);
      break;
    }
    for (size_t i = 0; i < running.size(); ++i) {
      if (running[i].first != done) continue;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed.push_back(running[i].second);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  return failed;
}

// Joins the parts in order. The walks and the window run over the joined
// ticks here, so the seconds that span two scenes count as in one run; the
// first tick of a part is compared with the last frame of the part before,
// which is the page its worker restored.
bool merge_parts(const std::vector<ReviewPart>& parts) {
  Review& review = review_of_run();
  const ReviewPart* before = nullptr;
  for (const ReviewPart& part : parts) {
    if (part.ticks.empty()) continue;
    for (size_t i = 0; i < part.ticks.size(); ++i) {
      TickMeasure m = part.ticks[i];
      if (i == 0 && before != nullptr) {
        DacLook was, now;
        dac_look(before->last.dac.data(), &was);
        dac_look(part.first.dac.data(), &now);
        m.changed = changed_between(before->last.page.data(), was, part.first.page.data(), now);
      }
      review_tick(m);
    }
    for (const ReviewScene& s : part.scenes) {
      if (s.number < 1 || s.number > REVIEW_SCENES) return false;
      ReviewScene& into = review.scenes[s.number - 1];
      into.colours = s.colours;
      into.thumb = s.thumb;
      into.cover = s.cover;
    }
    before = &part;
  }
  return !review.ticks.empty();
}

}  // namespace

bool write_part(const char* path, const ReviewPart& part) {
  FILE* f = open_output(path);
  if (f == nullptr) return false;
  bool ok = put(f, PART_MAGIC, sizeof PART_MAGIC) && put_vector(f, part.ticks) && put_vector(f, part.first.page) &&
            put_vector(f, part.first.dac) && put_vector(f, part.last.page) && put_vector(f, part.last.dac);
  uint32_t scenes = static_cast<uint32_t>(part.scenes.size());
  ok = ok && put(f, &scenes, sizeof scenes);
  for (const ReviewScene& s : part.scenes) {
    int32_t head[2] = {s.number, s.colours};
    ok = ok && put(f, head, sizeof head) && put_vector(f, s.thumb) && put_vector(f, s.cover);
  }
  return std::fclose(f) == 0 && ok;
}

bool read_part(const char* path, ReviewPart* part) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char magic[sizeof PART_MAGIC];
  uint32_t scenes = 0;
  bool ok = get(f, magic, sizeof magic) && std::memcmp(magic, PART_MAGIC, sizeof magic) == 0 &&
            get_vector(f, &part->ticks, MAX_PART_TICKS) && get_vector(f, &part->first.page, PAGE_BYTES) &&
            get_vector(f, &part->first.dac, PALETTE_BYTES) && get_vector(f, &part->last.page, PAGE_BYTES) &&
            get_vector(f, &part->last.dac, PALETTE_BYTES) && get(f, &scenes, sizeof scenes) &&
            scenes <= REVIEW_SCENES;
  // A part with ticks has both of its frames whole.
  ok = ok && (part->ticks.empty() || (part->first.page.size() == PAGE_BYTES && part->last.page.size() == PAGE_BYTES &&
                                      part->first.dac.size() == PALETTE_BYTES &&
                                      part->last.dac.size() == PALETTE_BYTES));
  for (uint32_t k = 0; ok && k < scenes; ++k) {
    ReviewScene s;
    int32_t head[2];
    ok = get(f, head, sizeof head) && get_vector(f, &s.thumb, THUMB_W * THUMB_H * 3) &&
         get_vector(f, &s.cover, MAX_PART_TICKS);
    s.number = head[0];
    s.colours = head[1];
    part->scenes.push_back(std::move(s));
  }
  std::fclose(f);
  return ok;
}

bool review_in_parallel(const ParallelPlan& plan) {
  int first = plan.scene.empty() ? 1 : scene_from_text(plan.scene);
  std::string data = pack_folder(plan.data);
  std::string exe = running_binary();
  // A scene the show refuses, or no pack: the run in this process says why.
  if (first == 0 || first > plan.last_scene || data.empty() || exe.empty()) return false;
  // Every scene's state there, or none of them used: a worker without its
  // own replays the scenes before it unseen, as the one run does anyway. A
  // body found damaged by its worker is replayed likewise, to the same
  // ticks. The first scene starts where the start-up leaves every run.
  state_cache_open(data.c_str());
  for (int k = first < 2 ? 2 : first; k <= plan.last_scene; ++k) {
    if (!state_cache_present(k)) {
      std::fprintf(stderr,
                   "vexil-review: scene %d has no saved state for this build and pack; the review runs in one "
                   "process, which saves the states for the next\n",
                   k);
      return false;
    }
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string dir_template = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/vexil-review-XXXXXX";
  std::vector<char> dir_name(dir_template.begin(), dir_template.end());
  dir_name.push_back('\0');
  if (::mkdtemp(dir_name.data()) == nullptr) {
    std::fprintf(stderr, "vexil-review: no folder for the parts in %s; the review runs in one process\n",
                 dir_template.c_str());
    return false;
  }
  const std::string dir = dir_name.data();
  std::vector<int> scenes;
  std::vector<std::vector<std::string>> args;
  for (int k = first; k <= plan.last_scene; ++k) {
    std::vector<std::string> a = {exe, "-part", dir + "/part-" + std::to_string(k), "-data", data,
                                  "-scene", std::to_string(k), "-stop-scene", std::to_string(k)};
    if (plan.stop_tick >= 0) {
      a.push_back("-stop-tick");
      a.push_back(std::to_string(plan.stop_tick));
    }
    scenes.push_back(k);
    args.push_back(std::move(a));
  }
  std::vector<int> failed = run_workers(scenes, plan.jobs, args);
  std::vector<ReviewPart> parts(scenes.size());
  for (size_t i = 0; failed.empty() && i < scenes.size(); ++i)
    if (!read_part(args[i][2].c_str(), &parts[i])) failed.push_back(scenes[i]);
  bool merged = failed.empty() && merge_parts(parts);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (!failed.empty())
    std::fprintf(stderr, "vexil-review: the worker for scene %d failed; the review runs in one process\n",
                 failed.front());
  else if (!merged)
    std::fprintf(stderr, "vexil-review: the parts did not join; the review runs in one process\n");
  if (merged)
    std::fprintf(stderr, "vexil-review: scenes %d to %d reviewed from their saved states, %d at a time\n", first,
                 plan.last_scene, plan.jobs);
  else
    review_reset();
  return merged;
}

}  // namespace vexil
