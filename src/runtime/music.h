// Music start-up: open the sound device as the command line asks, load the song.
#pragma once

namespace vexil {

struct SoundModule;

constexpr int MUSIC_AUTODETECT = 0;
constexpr int MUSIC_SETUP = 1;
constexpr int MUSIC_SILENT = 2;

extern SoundModule* music_module;  // null until "groove.xm" is loaded

void music_start(int mode);

}  // namespace vexil
#include "platform/sound_kit.h"
