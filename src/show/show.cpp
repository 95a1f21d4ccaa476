// The show's spine: the start-up steps in their order, then the fourteen scenes.
#include "show/show.h"

#include <cstdlib>

#include "common/buffers.h"
#include "common/console.h"
#include "common/files.h"
#include "common/output_file.h"
#include "common/state.h"
#include "common/timing.h"
#include "assets/icon.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "show/data_search.h"
#include "outputs/outputs.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"
#include "runtime/clock.h"
#include "runtime/music.h"
#include "scenes/scenes.h"
#include "show/options.h"
#include "show/preload.h"
#include "show/scene_jumps.h"
#include "show/scene_list.h"
#include "show/scene_title.h"

namespace vexil {

namespace {

int g_first_live_scene = 1;
bool g_unattended = false;  // a headless run the show chose itself: nobody has a key
int g_last_scene = SCENE_COUNT;  // -stop-after-scene: the last scene played

// -scene N: the scene the show is seen from, 1 when not given;
// -stop-after-scene N: the last one played (the one before the first seen
// stops the run once the jump to it is done, 0 once the start-up is done).
void parse_scene_range() {
  g_first_live_scene = 1;
  if (!opt_scene.empty()) {
    g_first_live_scene = scene_from_text(opt_scene);
    if (g_first_live_scene == 0) {
      std::string message = "-scene takes a scene number from 1 to 14 or a scene's name (" + scene_name_list() +
                            "), not \"%s\"";
      refuse(message.c_str(), opt_scene.c_str());
    }
  }
  g_last_scene = SCENE_COUNT;
  if (!opt_stop_after_scene.empty()) {
    g_last_scene = opt_stop_after_scene == "0" ? 0 : scene_from_text(opt_stop_after_scene);
    if ((g_last_scene == 0 && opt_stop_after_scene != "0") || g_last_scene < g_first_live_scene - 1)
      refuse("-stop-after-scene takes a scene number from the one before the first scene seen to 14, not \"%s\"",
             opt_stop_after_scene.c_str());
  }
}

PortOptions port_options(bool own_window) {
  PortOptions port;
  port.record = opt_record;
  port.record_size = opt_record_size;
  port.record_quality = opt_record_quality;
  port.record_preset = opt_record_preset;
  port.record_chroma = opt_record_chroma;
  port.record_lossless = opt_record_lossless != 0;
  port.record_overwrite = opt_record_overwrite != 0;
  port.scale = opt_scale;
  port.shotdir = opt_shotdir;
  port.trace = opt_trace;
  port.read_log = opt_read_log;
  port.screenshots = own_window;
  port.safe = opt_safe != 0;
  return port;
}

}  // namespace

void build_tables() {
  // The order fixes the random sequence: the flicker table takes the first
  // 200 draws of the run and the discard the next 50.
  make_rotation_tables();
  make_wobble_tables();
  zbuffer_bytes = 256000;
  make_degree_tables();
  make_tunnel_tables(64, tunnel_angle, tunnel_depth, pixel_radius);
  make_flicker_table();
  discard_random_draws();
  make_view_tables();
}

void start_display_and_clock() {
  if (!alloc_palette_scratch()) fatal_error("Not enough memory for the palette! [mem]\r\n");
  if (!set_video_mode(0x13, opt_fullscreen != 0)) fatal_error("Could not open the screen! [SDL]\r\n");
  blank_palette();
  install_keyboard();
  sound_play_module(music_module);
  // Also the end of a run whose device did not open: no module was loaded.
  if (sound_error != 0) fatal_error("Could not play music! [USM]");
  tick_count.store(0);
  start_song_watch(g_unattended);
  timer_add_callback(tick_handler, TICK_DIVISOR);
}

// The window's icon, drawn from the pack's logo as the installed icons are.
void hand_window_icon() {
  constexpr int SIZE = 64;
  static uint32_t icon[SIZE * SIZE];
  if (make_logo_icon(SIZE, icon)) screen_set_icon(icon, SIZE);
}

void play_scenes(int first, int last) {
  if (first < 1) first = 1;
  if (last > SCENE_COUNT) last = SCENE_COUNT;
  // With -scene N the scenes before N run unseen on the virtual clock, from
  // the nearest saved state when there is one; from N on the show is seen,
  // heard and recorded.
  int scene = first;
  // The scene list needs every start it passes: it never resumes from a
  // saved state, though it still saves them for later runs.
  if (first == 1 && g_first_live_scene > 1 && !listing_scenes()) {
    // The show's start is kept before any jump leaves it (Home comes back to it).
    pass_scene_start(1);
    scene = resume_before(g_first_live_scene);
  }
  while (scene <= last) {
    // A test or review run that needs no more of the show.
    if (scene > g_last_scene) platform_exit(0);
    current_scene = scene;
    mark_scene_start(scene);
    show_scene_title(scene);
    // Kept while still on the virtual clock: a live song is no run's but its own.
    pass_scene_start(scene);
    if (scene >= g_first_live_scene) go_live_at_next_tick();
    try {
      SCENE_SEQUENCE[scene - 1]();
      ++scene;
    } catch (const SceneJump& jump) {
      // A key of the window: unseen from the nearest state to the target's
      // first tick, which is where a full run is at that tick.
      g_first_live_scene = jump_target(jump.where, scene, g_first_live_scene);
      announce_scene_jump(g_first_live_scene);
      platform_set_fast_forward(true);
      scene = resume_before(g_first_live_scene);
    }
  }
}

void run_show(int argc, char** argv) {
  // Before anything is opened: no file may become stdout or stderr.
  hold_standard_descriptors();
  platform_prepare();
  // --version and --list-scenes answer alone, without the banner before
  // them (unless -h or --help asks for the help screen).
  peek_options(argc, argv);
  const bool answer_alone = opt_help == 0 && (opt_version != 0 || opt_list_scenes != 0 || opt_saved_states != 0);
  reset_options();
  if (!answer_alone) {
    console_printf("\r\n");
    print_title_block(false);
  }
  parse_options(argc, argv);
  // A recording and the scene list run on the virtual clock: every tick's
  // frame and audio. Unless a test chose its backend before.
  const bool listing = opt_list_scenes != 0 && opt_help == 0;
  const bool window = opt_headless == 0 && opt_record.empty() && !listing;
  const bool chosen = platform_init(window ? BACKEND_WINDOW : BACKEND_HEADLESS);
  const bool own_window = chosen && window;
  g_unattended = chosen && !window;
  if (opt_help != 0) print_help();
  if (opt_version != 0) print_version();
  // Before anything loads: a value left out must not play the show live.
  if (!opt_error.empty()) refuse("%s", opt_error.c_str());
  // The scene list plays the whole show unseen (no scene is ever live) and
  // silent: no -scene, no stop, no outputs, no setup screen.
  if (listing) {
    g_first_live_scene = SCENE_COUNT + 1;
    g_last_scene = SCENE_COUNT;
    opt_auto = 0;
    opt_setup = 0;
    opt_nosound = 1;
  } else {
    parse_scene_range();
    check_port_options(port_options(own_window));
  }
  choose_data_dir(opt_data_given != 0 ? opt_data.c_str() : nullptr);
  if (opt_saved_states != 0) print_saved_states(data_dir());
  if (listing) start_scene_list();
  if (own_window) hand_window_icon();
  if (opt_log != 0) console_printf("\r\n> qvRender logging enabled\r\n");
  // Exactly one music mode: autodetection wins, then the setup screen.
  if (opt_auto != 0)
    music_start(MUSIC_AUTODETECT);
  else if (opt_setup != 0)
    music_start(MUSIC_SETUP);
  else if (opt_nosound != 0)
    music_start(MUSIC_SILENT);
  if (!listing) open_port_outputs();
  // Scenes before the first seen one run unseen on the virtual clock.
  if (g_first_live_scene > 1) platform_set_fast_forward(true);
  if (!alloc_buffers()) fatal_error("Not enough memory for the show's buffers! [mem]\r\n");
  build_tables();
  init_show_data();
  start_scene_states(data_dir(), own_window);
  start_display_and_clock();
  play_scenes(1, SCENE_COUNT);
  platform_exit(0);  // the closing scene ends the program before this
}

}  // namespace vexil
