// A display connection that dies under the window: the Esc path's end instead of Xlib's own exit.
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

#include "common/console.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace vexil {

namespace {

std::atomic<bool> g_display_lost{false};

// Xlib ends the process when this returns, so it never does: the screen is
// given up without a word to the dead connection, and the rest of the way
// out (audio device, terminal, trace) is the Esc path's.
int on_x_io_error(Display*) {
  if (g_display_lost.exchange(true)) return 0;
  std::fprintf(stderr, "vexil: the connection to the display was lost\n");
  print_title_block(true);
  console_printf("> [esc pressed]: aborted by user\r\n");
  platform_exit(platform::EXIT_DISPLAY_LOST);
}

}  // namespace

namespace platform {

void install_x_error_handler() { XSetIOErrorHandler(on_x_io_error); }

bool display_lost() { return g_display_lost.load(); }

}  // namespace platform

}  // namespace vexil
