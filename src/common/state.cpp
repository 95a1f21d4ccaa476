// Option flags, the render log stream and the scene counter.
#include "common/state.h"

#include <cstdarg>
#include <cstring>

namespace vexil {

int opt_help = 0;
int opt_log = 0;
int opt_auto = 1;
int opt_setup = 0;
int opt_nosound = 0;

FILE* log_file = nullptr;
int current_scene = 0;

void log_printf(const char* format, ...) {
  if (log_file == nullptr) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  size_t len = static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1;
  // A DOS text-mode stream turns each line feed into carriage return + line feed.
  for (size_t i = 0; i < len; ++i) {
    if (text[i] == '\n') std::fputc('\r', log_file);
    std::fputc(text[i], log_file);
  }
}

}  // namespace vexil
