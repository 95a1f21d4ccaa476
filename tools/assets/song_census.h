// A census of the song as written in its module: effect commands, phrases and their uses, envelopes, panning.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "assets/xm_writer.h"

namespace vexil::tools {

struct SongCensus {
  // Effect column commands by name ("arpeggio", "note cut", ...), counted
  // over the cells of the song as the order list plays them.
  std::map<std::string, int> effects;
  // Volume column commands other than a plain volume, by name.
  std::map<std::string, int> volume_column;
  // For each phrase, the song positions whose lead plays it.
  std::map<std::string, std::vector<int>> phrase_uses;
  int positions_with_lead = 0;
  int instruments_with_volume_envelope = 0;
  int instruments_with_panning_envelope = 0;
  int distinct_channel_pans = 0;  // distinct panning values that 8xx or a sample gives a channel
};

// Name of an effect column command and parameter, as FT2's manual calls it.
const char* xm_effect_name(uint8_t effect, uint8_t param);

SongCensus song_census(const XmSong& song);

// vexil-assets census: the census of the show's song, printed.
int cmd_census(int argc, char** argv);

}  // namespace vexil::tools
