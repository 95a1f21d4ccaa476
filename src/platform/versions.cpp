// The versions of SDL and libopenmpt the program runs with, read from the libraries loaded.
#include <SDL.h>
#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

namespace vexil {

const char* platform_library_versions() {
  static char text[96];
  SDL_version sdl;
  SDL_GetVersion(&sdl);
  // 0xMMmmpppp: major and minor a byte each, the patch level in the low half.
  uint32_t openmpt = openmpt_get_library_version();
  std::snprintf(text, sizeof text, "SDL %d.%d.%d, libopenmpt %u.%u.%u", sdl.major, sdl.minor, sdl.patch,
                static_cast<unsigned>(openmpt >> 24), static_cast<unsigned>((openmpt >> 16) & 0xFF),
                static_cast<unsigned>(openmpt & 0xFFFF));
  return text;
}

}  // namespace vexil
