// The song's census: what its module holds, counted from the cells, for the tests and for `vexil-assets census`.
#include "assets/song_census.h"

#include <cstdio>
#include <set>

#include "assets/song_groove.h"

namespace vexil::tools {

// Turns module bytes into command names and tallies them over a song. The two naming functions
// return null for a cell with nothing to count, and song_census relies on that to skip it. It
// walks the order list for the cells, the instruments for envelopes and panning, and the section
// table for the lead phrases. cmd_census builds the song afresh, takes its census and prints both.
const char* xm_effect_name(uint8_t effect, uint8_t param) {
  switch (effect) {
    // Effect 0 with parameter 0 is an empty column, so only a nonzero parameter, such as the
    // hook's 0x37, counts as an arpeggio.
    case 0x00: return param ? "arpeggio" : nullptr;
    case 0x01: return "portamento up";
    case 0x02: return "portamento down";
    case 0x03: return "tone portamento";
    case 0x04: return "vibrato";
    case 0x05: return "tone portamento + volume slide";
    case 0x06: return "vibrato + volume slide";
    case 0x07: return "tremolo";
    case 0x08: return "set panning";
    case 0x09: return "sample offset";
    case 0x0A: return "volume slide";
    case 0x0B: return "position jump";
    case 0x0C: return "set volume";
    case 0x0D: return "pattern break";
    case 0x0E:
      // The high nibble picks the extended command and the low one is its argument: 0xD1 and 0xD3
      // both count as "note delay".
      switch (param >> 4) {
        case 0x9: return "retrigger (E9x)";
        case 0xC: return "note cut";
        case 0xD: return "note delay";
        default: return "extended";
      }
    case 0x0F: return "set speed/tempo";
    case 0x10: return "set global volume";
    case 0x11: return "global volume slide";
    case 0x19: return "panning slide";
    case 0x1B: return "multi retrigger (Rxy)";
    default: return "other";
  }
}

namespace {

const char* volume_column_name(uint8_t v) {
  // 0x10 to 0x50 hold volumes 0 to 64. 0x51 to 0x5F fall through to "other", and 0 is an empty
  // column.
  if (v >= 0x10 && v <= 0x50) return nullptr;  // a plain volume
  switch (v >> 4) {
    case 0x6: return "volume slide down";
    case 0x7: return "volume slide up";
    case 0x8: return "fine volume down";
    case 0x9: return "fine volume up";
    case 0xA: return "vibrato speed";
    case 0xB: return "vibrato";
    case 0xC: return "set panning";
    case 0xD: return "panning slide left";
    case 0xE: return "panning slide right";
    case 0xF: return "tone portamento";
    default: return v ? "other" : nullptr;
  }
}

}  // namespace

// A pattern that the order list repeats is counted at each use. Every order must index an existing
// pattern, as no bounds are checked here.
SongCensus song_census(const XmSong& song) {
  SongCensus c;
  std::set<int> pans;
  for (uint8_t order : song.orders) {
    const XmPattern& p = song.patterns[order];
    for (const XmNote& n : p.cells) {
      if (const char* name = xm_effect_name(n.effect, n.param)) ++c.effects[name];
      if (const char* name = volume_column_name(n.volume)) ++c.volume_column[name];
      if (n.effect == 0x08) pans.insert(n.param);
    }
  }
  for (const XmInstrument& ins : song.instruments) {
    // The flags also carry sustain and loop bits, so only the "on" bit is tested.
    if (ins.volume_envelope.flags & XM_ENV_ON) ++c.instruments_with_volume_envelope;
    if (ins.panning_envelope.flags & XM_ENV_ON) ++c.instruments_with_panning_envelope;
    for (const XmSample& s : ins.samples) pans.insert(s.panning);
  }
  c.distinct_channel_pans = static_cast<int>(pans.size());
  // Indexing creates an empty list, so a phrase that no position plays still appears, with 0 uses.
  for (int i = 0; i < SONG_PHRASE_COUNT; ++i) c.phrase_uses[SONG_PHRASES[i].name];
  // Leads come from the section table, not from the cells, so they match only a song with one
  // order per section, as groove_song builds it. "A1" gets positions 3 and 20.
  for (int pos = 0; pos < static_cast<int>(song.orders.size()) && pos < SONG_POSITIONS; ++pos)
    if (const char* lead = song_lead_at(pos)) {
      c.phrase_uses[lead].push_back(pos);
      ++c.positions_with_lead;
    }
  return c;
}

int cmd_census(int argc, char** argv) {
  (void)argv;
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexil-assets census\n");
    return 2;
  }
  XmSong song = groove_song();
  SongCensus c = song_census(song);
  int rows = 0;
  // Whole patterns are summed, the silent last position included: 2288 rows for the present table.
  for (uint8_t order : song.orders) rows += song.patterns[order].rows;
  std::printf("groove.xm: %zu orders, %zu patterns, %d channels, %d rows played, restart %d\n",
              song.orders.size(), song.patterns.size(), song.channels, rows, song.restart);
  std::printf("effect column (cells as played):\n");
  for (const auto& [name, count] : c.effects) std::printf("  %-32s %5d\n", name.c_str(), count);
  std::printf("volume column commands:\n");
  for (const auto& [name, count] : c.volume_column) std::printf("  %-32s %5d\n", name.c_str(), count);
  std::printf("instruments: %zu, %d with a volume envelope, %d with a panning envelope; %d distinct pans\n",
              song.instruments.size(), c.instruments_with_volume_envelope, c.instruments_with_panning_envelope,
              c.distinct_channel_pans);
  std::printf("lead phrases: %zu, on %d of %zu positions\n", c.phrase_uses.size(), c.positions_with_lead,
              song.orders.size());
  for (const auto& [name, uses] : c.phrase_uses) {
    std::printf("  %-4s %d use%s:", name.c_str(), static_cast<int>(uses.size()), uses.size() == 1 ? "" : "s");
    for (int p : uses) std::printf(" %d", p);
    std::printf("\n");
  }
  return 0;
}

}  // namespace vexil::tools
