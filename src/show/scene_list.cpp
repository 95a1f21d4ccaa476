// Scenes by number or name, and --list-scenes: the show run unseen, each scene's start and length read off it.
#include "show/scene_list.h"

#include <cstdio>
#include <cstdlib>

#include "common/console.h"
#include "common/timing.h"
#include "platform/platform.h"
#include "scenes/scenes.h"

namespace vexil {

namespace {

// Where a scene began: the tick count it started at and the song words it
// found there (the row word is the row sounding plus one).
struct SceneStart {
  int32_t tick;
  int position;
  int row_word;
};

bool g_listing = false;
SceneStart g_starts[SCENE_COUNT];
int g_marked = 0;  // how many scenes have started, one after the other from the first

char folded(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c == '-' || c == '_' ? ' ' : c;
}

bool same_name(const std::string& text, const char* name) {
  size_t i = 0;
  for (; i < text.size() && name[i] != '\0'; ++i)
    if (folded(text[i]) != name[i]) return false;
  return i == text.size() && name[i] == '\0';
}

// Scenes end on song positions and on fades counted in frames, so their
// starts are read off the show itself: the whole run, unseen.
int finish_list(int code) {
  const bool whole = code == 0 && esc_pressed.load() == 0 && g_marked == SCENE_COUNT;
  if (!whole) {
    console_release(true);
    std::fprintf(stderr, "vexil: --list-scenes: the show stopped before its end, so there is no list\n");
    return code != 0 ? code : 1;
  }
  console_release(false);
  const int32_t end = tick_count.load();
  for (int s = 0; s < SCENE_COUNT; ++s) {
    const SceneStart& start = g_starts[s];
    const int32_t next = s + 1 < SCENE_COUNT ? g_starts[s + 1].tick : end;
    const int32_t ticks = next - start.tick;
    char row[16] = "";
    if (start.row_word > 1) std::snprintf(row, sizeof row, " row %d", start.row_word - 1);
    // A scene's first frame is shown at the tick after it starts: the
    // range is the ticks of its lines in -trace.
    console_printf("%2d  %-14s  order %2d%-7s  %7.2f s  %5d ticks  (ticks %d-%d)\n", s + 1, SCENE_NAMES[s],
                   start.position, row, static_cast<double>(ticks) * TICK_DIVISOR / PIT_HZ, static_cast<int>(ticks),
                   static_cast<int>(start.tick + 1), static_cast<int>(next));
  }
  return 0;
}

}  // namespace

int scene_from_text(const std::string& text) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() && *end == '\0') return n >= 1 && n <= SCENE_COUNT ? static_cast<int>(n) : 0;
  for (int s = 0; s < SCENE_COUNT; ++s)
    if (same_name(text, SCENE_NAMES[s])) return s + 1;
  return 0;
}

std::string scene_name_list() {
  std::string list;
  for (int s = 0; s < SCENE_COUNT; ++s) list += (s == 0 ? "" : ", ") + std::string(SCENE_NAMES[s]);
  return list;
}

void start_scene_list() {
  g_listing = true;
  g_marked = 0;
  console_hold();
  PlatformObservers observers = {};
  observers.exit = finish_list;
  platform_set_observers(&observers);
}

bool listing_scenes() { return g_listing; }

void mark_scene_start(int scene) {
  if (!g_listing || scene < 1 || scene > SCENE_COUNT) return;
  g_starts[scene - 1] = {tick_count.load(), music_position.load(), music_row.load()};
  // A scene reached without the one before it (a jump) leaves a gap in the list.
  if (scene == g_marked + 1) g_marked = scene;
}

}  // namespace vexil
