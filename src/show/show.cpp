// The show's spine: the start-up steps in their order, then the fourteen scenes.
#include "show/show.h"

#include "common/buffers.h"
#include "common/state.h"
#include "common/timing.h"
#include "assets/icon.h"
#include "display/screen.h"
#include "effects/tables.h"
#include "runtime/clock.h"
#include "common/console.h"
#include "show/data_search.h"
#include "show/options.h"
#include "outputs/outputs.h"
#include "show/preload.h"
#include "runtime/music.h"
#include "platform/platform.h"
#include "scenes/scenes.h"

namespace vexil {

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
  alloc_palette_scratch();
  set_video_mode(0x13);
  blank_palette();
  install_keyboard();
  sound_play_module(music_module);
  // Also the end of a run whose device did not open: no module was loaded.
  if (sound_error != 0) fatal_error("Could not play music! [USM]");
  tick_count.store(0);
  timer_add_callback(tick_handler, TICK_DIVISOR);
}

// The window's icon, drawn from the pack's logo as the installed icons are.
void hand_window_icon() {
  if (platform_backend() != BACKEND_WINDOW) return;
  constexpr int SIZE = 64;
  static uint32_t icon[SIZE * SIZE];
  if (make_logo_icon(SIZE, icon)) screen_set_icon(icon, SIZE);
}

void play_scenes(int first, int last) {
  if (first < 1) first = 1;
  if (last > SCENE_COUNT) last = SCENE_COUNT;
  for (int scene = first; scene <= last; ++scene) {
    // With -scene N the scenes before N ran unseen on the virtual clock;
    // from N on the show is seen, heard and recorded.
    if (scene >= first_live_scene() && platform_fast_forwarding()) platform_go_live();
    current_scene = scene;
    SCENE_SEQUENCE[scene - 1]();
  }
}

void run_show(int argc, char** argv) {
  platform_prepare();
  console_printf("\r\n");
  print_title_block(false);
  parse_options(argc, argv);
  // A recording runs on the virtual clock: every tick's frame and audio.
  if (platform_backend() < 0)
    platform_init(opt_headless != 0 || !opt_record.empty() ? BACKEND_HEADLESS : BACKEND_WINDOW);
  if (opt_help != 0) print_help();
  if (opt_version != 0) print_version();
  check_port_options();
  choose_data_dir(opt_data_given != 0 ? opt_data.c_str() : nullptr);
  hand_window_icon();
  if (opt_log != 0) console_printf("\r\n> qvRender logging enabled\r\n");
  // Exactly one music mode: autodetection wins, then the setup screen.
  if (opt_auto != 0)
    music_start(MUSIC_AUTODETECT);
  else if (opt_setup != 0)
    music_start(MUSIC_SETUP);
  else if (opt_nosound != 0)
    music_start(MUSIC_SILENT);
  open_port_outputs();
  if (!alloc_buffers()) fatal_error("Not enough memory for the show's buffers! [mem]\r\n");
  build_tables();
  init_show_data();
  start_display_and_clock();
  play_scenes(1, SCENE_COUNT);
  platform_exit(0);  // the closing scene ends the program before this
}

}  // namespace vexil
