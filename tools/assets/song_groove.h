// The show's song: an original composition, written as an XM module.
#pragma once

#include "assets/xm_writer.h"

namespace vexil::tools {

// A song position and row at which a scene of the show changes phase, as the
// scene tests it (the row word reads r + 1 while row r sounds).
struct SongMark {
  int position;
  int row;
  const char* what;
};

extern const SongMark SONG_MARKS[];
extern const int SONG_MARK_COUNT;

// Song positions in the order list, and the rows of each position's pattern.
constexpr int SONG_POSITIONS = 41;
extern const int SONG_ROWS[SONG_POSITIONS];

// A lead phrase by name: one token a row (see song_groove.cpp).
struct SongPhrase {
  const char* name;
  const char* notes;
};

extern const SongPhrase SONG_PHRASES[];
extern const int SONG_PHRASE_COUNT;

// Which phrase the lead plays at a song position, or null.
const char* song_lead_at(int position);

// Ticks per row everywhere but in the brain section, and the tempo.
constexpr int SONG_SPEED = 6;
constexpr int SONG_BPM = 130;
// The brain section (positions 10 and 11) runs at half the ticks per row,
// so that the scene's pulse on every eighth row falls on every beat.
constexpr int SONG_BRAIN_SPEED = 3;

// The whole song, SONG_POSITIONS orders of SONG_ROWS rows in A minor.
XmSong groove_song();

}  // namespace vexil::tools
