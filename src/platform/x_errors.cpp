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
[[noreturn]] void end_without_display(const char* why) {
  std::fprintf(stderr, "vexil: %s\n", why);
  print_title_block(true);
  console_printf("> [esc pressed]: aborted by user\r\n");
  platform_exit(platform::EXIT_DISPLAY_LOST);
}

int on_x_io_error(Display*) {
  if (g_display_lost.exchange(true)) return 0;
  end_without_display("the connection to the display was lost");
}

// A protocol error that reaches this handler would end the process through
// Xlib's default one (exit code 1): the window destroyed from outside is
// the common cause. The calls that may fail on purpose have handlers of
// their own around them.
int on_x_error(Display*, XErrorEvent* event) {
  if (g_display_lost.exchange(true)) return 0;
  char text[160];
  std::snprintf(text, sizeof text, "the window was lost (X error %d, request %d)", event->error_code,
                event->request_code);
  end_without_display(text);
}

}  // namespace

namespace platform {

void install_x_error_handler() {
  XSetIOErrorHandler(on_x_io_error);
  XSetErrorHandler(on_x_error);
}

bool display_lost() { return g_display_lost.load(); }

}  // namespace platform

}  // namespace vexil
