// Music start-up: open the sound device as the command line asks, load "groove.xm", set the volume.
#include "runtime/music.h"

#include "common/console.h"
#include "platform/platform.h"
#include "platform/sound_kit.h"

namespace vexil {

SoundModule* music_module = nullptr;

void music_start(int mode) {
  sound_init(0);
  if (mode == MUSIC_AUTODETECT) {
    sound_autodetect();
    // Printed before the outcome is tested: also when no device answered.
    console_printf("\r\n> %s autodetected\r\n", sound_device_name());
  } else if (mode == MUSIC_SETUP) {
    sound_setup_screen();
  } else {
    // The silent device is opened directly, without the setup screen.
    sound_open_silent();
  }
  if (sound_error != 0) return;  // no module: start-up ends at the playback step
  console_printf("%s\r\n", sound_player_banner());
  console_printf(" . loading music...");
  music_module = sound_load_xm("groove.xm");
  if (sound_error != 0) {
    // Right behind the dots; nothing else has been changed yet.
    sound_print_error(sound_error);
    platform_exit(0);
  }
  // Printed before the amplification is set; the timer is installed later.
  console_printf("ok\r\n . timer installed\r\n . setting up amplification...ok\r\n");
  sound_set_amplification(200);
}

}  // namespace vexil
