// The words written by the asynchronous contexts: tick, keyboard and player.
#pragma once

#include <atomic>
#include <cstdint>

namespace vexil {

constexpr int32_t PIT_HZ = 1193182;     // input clock of the PC timer
constexpr int32_t TICK_DIVISOR = 17045;  // 1193182 / 17045 = 70.0019 ticks a second

// Each word is written by one context only and read whole by the main flow.
extern std::atomic<int32_t> tick_count;      // written by tick_handler
extern std::atomic<int32_t> esc_pressed;     // written by the keyboard hook
extern std::atomic<uint16_t> music_position;  // written by the player
extern std::atomic<uint16_t> music_row;       // written by the player: r + 1 while row r sounds

}  // namespace vexil
