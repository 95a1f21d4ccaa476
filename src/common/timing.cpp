// The timing words shared by the tick, the keyboard hook and the player.
#include "common/timing.h"

namespace vexil {

std::atomic<int32_t> tick_count{0};
std::atomic<int32_t> esc_pressed{0};
std::atomic<uint16_t> music_position{0};
std::atomic<uint16_t> music_row{0};

}  // namespace vexil
