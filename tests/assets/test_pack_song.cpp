// The pack's song: two players agree on it, its sections fall where the scenes change, it never clips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "assets/commands.h"
#include "assets/song_census.h"
#include "assets/song_groove.h"
#include "assets/xm_writer.h"
#include "support/asset_fixtures.h"
#include "support/paths.h"
#include "support/module_players.h"

namespace vexil::tools {
namespace {

using vexil::testing::openmpt_view;
using vexil::testing::xmp_view;

const std::vector<uint8_t>& song() {
  static std::vector<uint8_t> bytes = [] {
    std::string dir = vexil::testing::make_temp_dir("pack_song");
    EXPECT_EQ(build_song(dir.c_str()), 0);
    return vexil::testing::read_file(dir + "/groove.xm");
  }();
  return bytes;
}

// Seconds per row at a song position, from the tempo the song is written in.
double row_seconds(int position) {
  int speed = (position == 10 || position == 11) ? SONG_BRAIN_SPEED : SONG_SPEED;
  return speed * 2.5 / SONG_BPM;
}

// When the scene's test first holds: the row word reads r + 1 while row r sounds.
double mark_time(int position, int row) {
  double t = 0;
  for (int p = 0; p < position; ++p) t += SONG_ROWS[p] * row_seconds(p);
  return t + (row > 0 ? row - 1 : 0) * row_seconds(position);
}

TEST(PackSong, BothPlayersLoadItAndAgreeOnItsLength) {
  auto a = xmp_view(song());
  auto b = openmpt_view(song());
  ASSERT_GT(a.orders, 0) << "libxmp refused the song";
  ASSERT_GT(b.orders, 0) << "libopenmpt refused the song";
  EXPECT_EQ(a.orders, SONG_POSITIONS);
  EXPECT_EQ(b.orders, SONG_POSITIONS);
  EXPECT_GE(SONG_POSITIONS, 41);
  EXPECT_EQ(a.channels, b.channels);
  EXPECT_NEAR(a.duration, b.duration, 0.01 * b.duration);
  // Over four minutes: every position once, no loop before the end.
  EXPECT_NEAR(b.duration, mark_time(SONG_POSITIONS, 0), 0.5);
  EXPECT_GT(b.duration, 240.0);
  EXPECT_LT(b.duration, 330.0);
}

TEST(PackSong, ScenesChangeAtTheSameTimeInBothPlayers) {
  auto a = vexil::testing::xmp_timeline(song());
  auto b = vexil::testing::openmpt_timeline(song());
  for (int i = 0; i < SONG_MARK_COUNT; ++i) {
    const SongMark& m = SONG_MARKS[i];
    std::pair<int, int> key(m.position, m.row > 0 ? m.row - 1 : 0);
    ASSERT_EQ(a.count(key), 1u) << m.what;
    ASSERT_EQ(b.count(key), 1u) << m.what;
    double row = row_seconds(m.position);
    std::printf("  %2d:%-2d %-34s libxmp %7.3f s, libopenmpt %7.3f s, %+.1f ms\n", m.position, m.row, m.what,
                a[key], b[key], 1000.0 * (a[key] - b[key]));
    EXPECT_NEAR(a[key], b[key], row) << m.what;
    EXPECT_NEAR(b[key], mark_time(m.position, m.row), row) << m.what;
  }
  // Every position is played once, to its last row and no further.
  for (int p = 0; p < SONG_POSITIONS; ++p) {
    EXPECT_EQ(a.count({p, SONG_ROWS[p] - 1}), 1u) << p;
    EXPECT_EQ(b.count({p, SONG_ROWS[p] - 1}), 1u) << p;
    EXPECT_EQ(b.count({p, SONG_ROWS[p]}), 0u) << p;
  }
}

// Renders the song through libxmp (no device) to build/groove.wav and
// reports the peak and the loudness of every position.
TEST(PackSong, RenderedItNeverClipsAndEverySectionIsHeard) {
  const int rate = 44100;
  xmp_context ctx = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(ctx, const_cast<uint8_t*>(song().data()), static_cast<long>(song().size())), 0);
  ASSERT_EQ(xmp_start_player(ctx, rate, 0), 0);
  // libxmp's default amplification (1 of 0..3) mixes hotter than the sound
  // kit; at 0 it stays under the kit's level, which the level test measures.
  xmp_set_player(ctx, XMP_PLAYER_AMP, 0);
  std::vector<int16_t> pcm;
  std::vector<double> energy(SONG_POSITIONS, 0.0);
  std::vector<size_t> count(SONG_POSITIONS, 0);
  xmp_frame_info fi;
  while (xmp_play_frame(ctx) == 0) {
    xmp_get_frame_info(ctx, &fi);
    if (fi.loop_count > 0) break;
    const int16_t* s = static_cast<const int16_t*>(fi.buffer);
    int n = fi.buffer_size / 2;
    pcm.insert(pcm.end(), s, s + n);
    if (fi.pos >= 0 && fi.pos < SONG_POSITIONS) {
      for (int i = 0; i < n; ++i) energy[fi.pos] += static_cast<double>(s[i]) * s[i];
      count[fi.pos] += n;
    }
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);

  int peak = 0;
  for (int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
  auto db = [](double v) { return 20.0 * std::log10(std::max(v, 1e-9) / 32768.0); };
  std::printf("groove.xm through libxmp: %.1f s, peak %d (%.2f dBFS)\n", pcm.size() / 2.0 / rate, peak, db(peak));
  for (int p = 0; p < SONG_POSITIONS; ++p) {
    double rms = count[p] ? std::sqrt(energy[p] / count[p]) : 0.0;
    std::printf("  position %2d: %6.1f dBFS RMS\n", p, db(rms));
    if (p < SONG_POSITIONS - 1) {
      EXPECT_GT(db(rms), -30.0) << "position " << p << " is nearly silent";
    }
    EXPECT_LT(db(rms), -6.0) << "position " << p << " is too loud";
  }
  EXPECT_LT(peak, 32000) << "the song clips";
  // It ends in silence.
  double tail = 0;
  size_t last = std::min<size_t>(pcm.size(), 2 * rate);
  for (size_t i = pcm.size() - last; i < pcm.size(); ++i) tail += static_cast<double>(pcm[i]) * pcm[i];
  EXPECT_LT(db(std::sqrt(tail / std::max<size_t>(last, 1))), -50.0);

  // The file, for a person to listen to.
  std::string path = vexil::testing::build_dir() + "/groove.wav";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(bytes);
  std::fwrite(pcm.data(), 2, pcm.size(), f);
  EXPECT_EQ(std::fclose(f), 0);
}

// The show plays the song through libopenmpt at its own gain; that must not clip either.
TEST(PackSong, TheShowsPlayerDoesNotClipIt) {
  openmpt_module* mod = vexil::testing::openmpt_open(song());
  ASSERT_NE(mod, nullptr);
  std::vector<float> buffer(2 * 4096);
  float peak = 0;
  for (;;) {
    size_t n = openmpt_module_read_interleaved_float_stereo(mod, 44100, 4096, buffer.data());
    if (n == 0) break;
    for (size_t i = 0; i < 2 * n; ++i) peak = std::max(peak, std::fabs(buffer[i]));
  }
  openmpt_module_destroy(mod);
  std::printf("groove.xm through libopenmpt: peak %.3f of full scale\n", peak);
  EXPECT_LT(peak, 0.97f);
  EXPECT_GT(peak, 0.3f);
}

TEST(PackSong, LoopsJoinWithoutAStep) {
  // A looped sample jumps from its last frame back to its loop start: that
  // step must be no larger than the steps inside the loop.
  XmSong s = groove_song();
  int looped = 0;
  for (const XmInstrument& ins : s.instruments)
    for (const XmSample& smp : ins.samples) {
      if (smp.loop == XM_LOOP_NONE) {
        // A one-shot ends at rest.
        EXPECT_LE(std::abs(smp.data.back()), 64) << ins.name;
        continue;
      }
      ++looped;
      int largest = 0;
      for (uint32_t i = smp.loop_start + 1; i < smp.loop_start + smp.loop_length; ++i)
        largest = std::max(largest, std::abs(smp.data[i] - smp.data[i - 1]));
      int seam = std::abs(smp.data[smp.loop_start] - smp.data[smp.loop_start + smp.loop_length - 1]);
      EXPECT_LE(seam, largest) << ins.name;
    }
  EXPECT_GE(looped, 3);
}

TEST(PackSong, EveryPitchedNoteIsInAMinor) {
  XmSong s = groove_song();
  // Instruments 1..6 are drums and noises, played on one note.
  const bool in_scale[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
  int notes = 0, outside = 0;
  for (const XmPattern& p : s.patterns)
    for (const XmNote& n : p.cells) {
      if (n.note == 0 || n.note == XM_NOTE_OFF || n.instrument <= 6) continue;
      ++notes;
      if (!in_scale[(n.note - 1) % 12]) ++outside;
    }
  EXPECT_GT(notes, 1000);
  EXPECT_EQ(outside, 0);
}

TEST(PackSong, TheLeadNeverGrindsAgainstTheBass) {
  // Channel 3 is the bass, channel 7 the lead: a lead note struck a minor
  // second or a tritone above the root the bass last played would clash.
  XmSong s = groove_song();
  int checked = 0, clashes = 0;
  for (uint8_t order : s.orders) {
    const XmPattern& p = s.patterns[order];
    int bass = 0;
    for (int row = 0; row < p.rows; ++row) {
      const XmNote& b = p.cells[row * s.channels + 3];
      if (b.note && b.note != XM_NOTE_OFF) bass = b.note;
      const XmNote& lead = p.cells[row * s.channels + 7];
      if (!bass || !lead.note || lead.note == XM_NOTE_OFF) continue;
      int interval = ((lead.note - bass) % 12 + 12) % 12;
      ++checked;
      if (interval == 1 || interval == 6) ++clashes;
    }
  }
  EXPECT_GT(checked, 300);
  EXPECT_EQ(clashes, 0);
}

TEST(PackSong, BeatsFallOnEveryEighthRowOfTheBrainSection) {
  XmSong s = groove_song();
  for (int position : {10, 11}) {
    const XmPattern& p = s.patterns[s.orders[position]];
    for (int row = 0; row < 64; ++row) {
      const XmNote& kick = p.cells[row * s.channels];
      EXPECT_EQ(kick.note != 0, row % 8 == 0) << "position " << position << " row " << row;
    }
  }
}

// The figures of the song's census, counted from the module's cells.
TEST(PackSong, TheCensusCountsEveryEffectAndPhrase) {
  XmSong s = groove_song();
  SongCensus c = song_census(s);
  // Each command a tracker of the time used, used throughout: at least
  // this many cells as the song plays.
  const struct {
    const char* name;
    int at_least;
  } used[] = {
      {"arpeggio", 100},      {"tone portamento", 40}, {"vibrato", 200},         {"volume slide", 40},
      {"set panning", 100},   {"panning slide", 100},  {"multi retrigger (Rxy)", 10}, {"retrigger (E9x)", 2},
      {"note delay", 100},    {"note cut", 100},       {"set speed/tempo", 2},
  };
  for (const auto& u : used) {
    EXPECT_GE(c.effects[u.name], u.at_least) << u.name;
    std::printf("  %-24s %d\n", u.name, c.effects[u.name]);
  }
  EXPECT_GE(c.volume_column["volume slide up"], 50);
  EXPECT_GE(c.volume_column["volume slide down"], 50);
  EXPECT_GE(c.instruments_with_volume_envelope, 8);
  EXPECT_GE(c.instruments_with_panning_envelope, 2);
  EXPECT_GE(c.distinct_channel_pans, 8);
  // At least twelve phrases, each written out, none played more than three times.
  int phrases = 0;
  for (const auto& [name, uses] : c.phrase_uses) {
    EXPECT_LE(uses.size(), 3u) << name;
    EXPECT_GE(uses.size(), 1u) << name << " is never played";
    if (!uses.empty()) ++phrases;
  }
  EXPECT_GE(phrases, 12);
  EXPECT_GE(c.positions_with_lead, 28);
  // No two positions share a phrase with the next one: a phrase comes back
  // only after something else.
  for (int p = 1; p < SONG_POSITIONS; ++p) {
    const char* a = song_lead_at(p - 1);
    const char* b = song_lead_at(p);
    if (a && b) {
      EXPECT_STRNE(a, b) << "positions " << p - 1 << " and " << p;
    }
  }
}

// The scenes' marks fall inside the patterns, and the song's own marks are
// those the scenes wait for: a cut pattern still holds its marks' rows.
TEST(PackSong, EveryMarkFallsInsideItsPattern) {
  XmSong s = groove_song();
  for (int i = 0; i < SONG_MARK_COUNT; ++i) {
    const SongMark& m = SONG_MARKS[i];
    ASSERT_LT(m.position, SONG_POSITIONS) << m.what;
    EXPECT_LT(m.row, s.patterns[s.orders[static_cast<size_t>(m.position)]].rows) << m.what;
  }
  for (int p = 0; p < SONG_POSITIONS; ++p) EXPECT_EQ(s.patterns[s.orders[static_cast<size_t>(p)]].rows, SONG_ROWS[p]);
}

TEST(PackSong, TwoBuildsGiveTheSameBytes) {
  std::string dir = vexil::testing::make_temp_dir("pack_song_again");
  ASSERT_EQ(build_song(dir.c_str()), 0);
  EXPECT_EQ(vexil::testing::read_file(dir + "/groove.xm"), song());
}

}  // namespace
}  // namespace vexil::tools
