// The test backend: a scripted song timeline, Esc on a chosen tick, and every tick's screen kept.
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/page.h"
#include "common/timing.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/test_backend.h"

namespace vexil {

namespace {

std::vector<uint16_t> g_positions;
std::vector<uint16_t> g_rows;
int64_t g_tick = 0;  // ticks since sound_play_module or the timeline was set
int32_t g_esc_tick = -1;
bool g_refuse_devices = false;

// Frames: the screens are kept once each; a tick that shows the same page as
// the tick before shares it, as most ticks of a slow frame do.
std::vector<std::vector<uint8_t>> g_pages;
std::vector<std::vector<uint8_t>> g_dacs;
std::vector<int> g_frame_page;
std::vector<int> g_frame_dac;

void apply_timeline() {
  if (g_positions.empty()) return;
  size_t i = g_tick < static_cast<int64_t>(g_positions.size()) ? static_cast<size_t>(g_tick)
                                                              : g_positions.size() - 1;
  music_position.store(g_positions[i]);
  music_row.store(g_rows[i]);
}

int keep(std::vector<std::vector<uint8_t>>* store, const uint8_t* bytes, int count) {
  if (!store->empty() && std::memcmp(store->back().data(), bytes, static_cast<size_t>(count)) == 0)
    return static_cast<int>(store->size()) - 1;
  store->emplace_back(bytes, bytes + count);
  return static_cast<int>(store->size()) - 1;
}

}  // namespace

void test_set_song_timeline(const uint16_t* positions, const uint16_t* rows, int count) {
  g_positions.clear();
  g_rows.clear();
  if (positions != nullptr && rows != nullptr && count > 0) {
    g_positions.assign(positions, positions + count);
    g_rows.assign(rows, rows + count);
  }
  g_tick = 0;
  apply_timeline();
}

void test_press_esc_at_tick(int32_t tick) { g_esc_tick = tick; }

int test_frame_count() { return static_cast<int>(g_frame_page.size()); }

const uint8_t* test_frame_page(int index) {
  if (index < 0 || index >= test_frame_count()) return nullptr;
  return g_pages[static_cast<size_t>(g_frame_page[static_cast<size_t>(index)])].data();
}

const uint8_t* test_frame_dac(int index) {
  if (index < 0 || index >= test_frame_count()) return nullptr;
  return g_dacs[static_cast<size_t>(g_frame_dac[static_cast<size_t>(index)])].data();
}

void test_clear_frames() {
  g_pages.clear();
  g_dacs.clear();
  g_frame_page.clear();
  g_frame_dac.clear();
}

void test_refuse_sound_devices(bool refuse) { g_refuse_devices = refuse; }

namespace {
PlatformObservers g_test_observers = {};
}

void test_observe_ticks(void (*observer)(int32_t, const uint8_t*, const uint8_t*)) {
  g_test_observers.tick = observer;
  platform_set_observers(&g_test_observers);
}

void test_observe_audio(void (*observer)(const int16_t*, int)) {
  g_test_observers.audio = observer;
  platform_set_observers(&g_test_observers);
}

namespace platform {

namespace {

// The count advances; the timeline and the Esc of the new tick.
void test_tick(int callbacks) {
  if (callbacks == 0)
    throw std::logic_error(
        "platform_idle: no timer callback is installed, so tick_count would never change "
        "(an exit path removed the frame clock; start it again with start_display_and_clock)");
  ++g_tick;
  apply_timeline();
  if (g_esc_tick >= 0 && g_tick == g_esc_tick) request_esc();
}

// sound_play_module starts the count at 0.
void test_restart_count() {
  g_tick = 0;
  apply_timeline();
  if (g_esc_tick == 0) request_esc();
}

void test_keep_frame(const uint8_t* page, const uint8_t* dac) {
  g_frame_page.push_back(keep(&g_pages, page, PAGE_BYTES));
  g_frame_dac.push_back(keep(&g_dacs, dac, PALETTE_BYTES));
}

[[noreturn]] void test_leave(int code) { throw ProgramExit{code}; }

}  // namespace

const BackendRow TEST_BACKEND = {false, true, false, true, test_tick, test_restart_count, test_keep_frame, test_leave};

bool test_timeline_active() { return backend == &TEST_BACKEND && !g_positions.empty(); }

bool test_devices_refused() { return g_refuse_devices; }

}  // namespace platform

}  // namespace vexil
