// Start-up for scene tests: the show's state as main leaves it before the
// first scene, on the test backend with a scripted song timeline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexil::testing {

// Allocates the buffers, builds the tables, runs the preload from data_dir
// (the data pack by default), opens the test screen and starts the clock,
// as start-up does. Safe to call in every test of a process: the buffers and
// tables are made once; the random generator, flicker_index, wobble phases
// and clip rectangle are put back to their state after start-up.
void start_show_for_test(const std::string& data_dir = std::string());

// A song timeline: each tick's position and row.
struct SongTimeline {
  std::vector<uint16_t> positions;
  std::vector<uint16_t> rows;
  // Appends `ticks` ticks at one position with rows counting from `first_row`
  // every `ticks_per_row` ticks (64-row patterns: row + 1 while row r sounds).
  void hold(uint16_t position, int ticks, int ticks_per_row = 6, int first_row = 0);
  void install() const;  // hands it to the test backend
};

}  // namespace vexil::testing
