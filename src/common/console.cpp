// Console text: the exact bytes on standard output, and the title block of the banner and the ends.
#include "common/console.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace vexil {

// Formats console text and passes it through console_write, which sends it to standard output or,
// between console_hold and console_release, appends it to one string. The title block is printed
// through console_printf, so a hold captures it too.
bool stdout_is_terminal() { return isatty(STDOUT_FILENO) != 0; }

namespace {
const char* const TITLE_LINE = "vexil - a qvRender production (c) 1999";
const char* const VERSION_TEXT = "party version 1.0 [may14 1999]";
const char* const CONTACT_LINE = "> http://vexil.example.org";

bool g_held = false;
std::string g_held_text;

void console_write(const char* bytes, size_t n) {
  if (g_held) {
    g_held_text.append(bytes, n);
    return;
  }
  std::fwrite(bytes, 1, n, stdout);
}
}  // namespace

// Starting a hold during another drops what the first one kept.
void console_hold() {
  g_held = true;
  g_held_text.clear();
}

void console_release(bool write) {
  // Cleared first, or console_write would append the text to itself instead of writing it out.
  g_held = false;
  if (write) console_write(g_held_text.data(), g_held_text.size());
  g_held_text.clear();
  std::fflush(stdout);
  std::clearerr(stdout);
}

void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf uses up args, so the second pass for long text needs its own copy.
  va_list again;
  va_copy(again, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  // n leaves out the ending zero: 511 characters fit in small, while 512 need the second pass into
  // 513 bytes.
  if (static_cast<size_t>(n) < sizeof small) {
    console_write(small, static_cast<size_t>(n));
  } else {
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    console_write(big.data(), static_cast<size_t>(n));
  }
  va_end(again);
  // Errors (a closed pipe) are dropped: the show goes on without its console.
  std::fflush(stdout);
  std::clearerr(stdout);
}

const char* title_line() { return TITLE_LINE; }
const char* version_text() { return VERSION_TEXT; }
const char* contact_line() { return CONTACT_LINE; }

void print_title_block(bool trailing_empty) {
  console_printf("%s\r\n\r\n", TITLE_LINE);
  console_printf("> %s\r\n", VERSION_TEXT);
  console_printf("> please read vexil.nfo\r\n");
  console_printf("%s\r\n", CONTACT_LINE);
  if (trailing_empty) console_printf("\r\n");
}

}  // namespace vexil
