// The per-tick trace of the show, for regression runs and for comparing runs.
#include "outputs/trace.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "common/digest.h"
#include "common/output_file.h"
#include "common/page.h"
#include "common/rand.h"
#include "common/state.h"
#include "common/timing.h"
#include "effects/tables.h"

namespace vexil {

namespace {
FILE* g_trace = nullptr;
std::string g_trace_name;
bool g_trace_failed = false;

void trace_failed(int error) {
  if (!g_trace_failed) note_write_failure(g_trace_name.c_str(), error != 0 ? error : EIO);
  g_trace_failed = true;
}
}  // namespace

bool trace_open(const char* path) {
  trace_close();
  // The user's own name: it may be a link, a pipe or a device they chose.
  g_trace = open_output_file(path, 0);
  if (g_trace == nullptr) return false;
  g_trace_name = path;
  g_trace_failed = false;
  // Whole lines as they come, for a reader that follows the show (a pipe,
  // tail -f, a pause that must be seen to add none).
  setvbuf(g_trace, nullptr, _IOLBF, 0);
  // Once a stop is asked for, a pipe nobody reads no longer holds the way out.
  register_blocking_output(fileno(g_trace));
  return true;
}

bool trace_is_open() { return g_trace != nullptr; }

void trace_tick(int32_t tick, const uint8_t* page, const uint8_t* dac) {
  if (g_trace == nullptr) return;
  if (g_trace_failed) return;
  errno = 0;
  int n = std::fprintf(g_trace,
               "{\"tick\":%" PRId32 ",\"scene\":%d,\"pos\":%u,\"row\":%u,\"page\":\"%016" PRIx64
               "\",\"dac\":\"%016" PRIx64 "\",\"flicker\":%d,\"rand\":%" PRIu64 "}\n",
               tick, current_scene, static_cast<unsigned>(music_position.load()),
               static_cast<unsigned>(music_row.load()), digest64(page, PAGE_BYTES),
               digest64(dac, PALETTE_BYTES), flicker_index, demo_rand_draws);
  if (n < 0 || std::ferror(g_trace) != 0) trace_failed(errno);
}

void trace_close() {
  if (g_trace == nullptr) return;
  errno = 0;
  if (!g_trace_failed && std::fflush(g_trace) != 0) trace_failed(errno);
  // The data written is on its way; a file system that finds no room for it
  // says so only here.
  if (!g_trace_failed && fsync(fileno(g_trace)) != 0 && errno != EINVAL && errno != EROFS) trace_failed(errno);
  if (std::fclose(g_trace) != 0 && !g_trace_failed) trace_failed(errno);
  g_trace = nullptr;
}

}  // namespace vexil
