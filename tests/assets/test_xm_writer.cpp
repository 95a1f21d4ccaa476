// The XM writer: what it writes is what two module players read.
#include "assets/xm_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/module_players.h"

namespace vexil::tools {
namespace {

using vexil::testing::openmpt_view;
using vexil::testing::xmp_view;

// The fixture's cells use channels 0 to 3, so this cannot go below 4. The same value must reach
// xm_pattern, xm_cell and song.channels, because the writer refuses a song whose cell count does
// not fit its channels.
constexpr int CH = 4;

// XM numbers are little-endian, low byte first. There is no bounds check, so at + 1 must lie
// inside the buffer.
uint16_t rd16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
// The high half is widened before the shift: a uint16_t would promote to int, and a set top bit
// shifted by 16 would not fit there.
uint32_t rd32(const std::vector<uint8_t>& b, size_t at) { return rd16(b, at) | (static_cast<uint32_t>(rd16(b, at + 2)) << 16); }

// The amplitude depends on the width because the data is held as int16_t either way: 100 stays
// inside a signed byte, 20000 needs the 16-bit form. length must be at least 4 * period when a
// loop is asked for, or the loop start would go negative before its cast to unsigned.
XmSample sine_sample(bool sixteen, int length, int period, XmLoop loop) {
  XmSample s;
  s.name = sixteen ? "sine16" : "sine8";
  s.sixteen_bit = sixteen;
  double amp = sixteen ? 20000.0 : 100.0;
  for (int i = 0; i < length; ++i)
    s.data.push_back(static_cast<int16_t>(std::lround(amp * std::sin(2.0 * M_PI * i / period))));
  s.loop = loop;
  if (loop != XM_LOOP_NONE) {
    // The loop is the last four whole periods, so its end meets its start in phase. For 512 frames
    // of period 32 it starts at 384 and runs 128 frames; for 800 frames of period 50 it starts at
    // 600 and runs 200.
    s.loop_start = static_cast<uint32_t>(length - 4 * period);
    s.loop_length = static_cast<uint32_t>(4 * period);
  }
  return s;
}

// Three patterns exercising the flow effects: order 0 breaks at row 7 (8 rows
// played), order 1 delays row 3 by one row (17 rows), order 2 jumps from row 4
// to order 4 (5 rows), and order 4 is pattern 1 again (17 rows): 47 rows of
// 6 ticks at 125 BPM, 0.12 s each, 5.64 s. Order 3 is never played.
XmSong flow_fixture() {
  XmSong song;
  song.name = "writer fixture";
  song.channels = CH;
  song.speed = 6;
  song.bpm = 125;
  // Orders 3 and 4 reuse patterns 0 and 1, so a player that ignores the jump in pattern 2 shows it
  // by playing order 3.
  song.orders = {0, 1, 2, 0, 1};
  song.patterns = {xm_pattern(16, CH), xm_pattern(16, CH), xm_pattern(8, CH)};
  *xm_cell(&song.patterns[0], CH, 0, 0) = {xm_note("C-4"), 1, 0x50, 0, 0};
  *xm_cell(&song.patterns[0], CH, 4, 1) = {xm_note("E-4"), 2, 0x30, 0, 0};
  *xm_cell(&song.patterns[0], CH, 7, 3) = {0, 0, 0, 0x0D, 0x00};
  *xm_cell(&song.patterns[1], CH, 0, 2) = {xm_note("G-3"), 2, 0, 0x0C, 0x20};
  *xm_cell(&song.patterns[1], CH, 3, 3) = {0, 0, 0, 0x0E, 0xE1};
  *xm_cell(&song.patterns[1], CH, 8, 2) = {XM_NOTE_OFF, 0, 0, 0, 0};
  *xm_cell(&song.patterns[2], CH, 0, 0) = {xm_note("A-5"), 1, 0x40, 0x08, 0x80};
  *xm_cell(&song.patterns[2], CH, 4, 3) = {0, 0, 0, 0x0B, 0x04};

  // Instrument 1 in the cells: one 8-bit sample with a forward loop. Instrument 2 below is 16-bit,
  // with a ping-pong loop and an unlooped second sample, so the two cover both widths and the
  // three loop kinds.
  XmInstrument lead;
  lead.name = "lead";
  lead.samples.push_back(sine_sample(false, 512, 32, XM_LOOP_FORWARD));
  lead.fadeout = 1024;
  lead.volume_envelope.points = {{0, 64}, {10, 40}, {40, 0}};
  lead.volume_envelope.flags = XM_ENV_ON | XM_ENV_SUSTAIN;
  // The sustain is an index into the points, not a frame: it holds at {10, 40}.
  lead.volume_envelope.sustain = 1;
  XmInstrument pad;
  pad.name = "pad";
  pad.samples.push_back(sine_sample(true, 800, 50, XM_LOOP_PINGPONG));
  pad.samples.push_back(sine_sample(true, 300, 25, XM_LOOP_NONE));
  // Keys count from 0 while notes count from 1, so key 48 is C-4 (note 49). Of the notes this
  // instrument plays, G-3 (44) takes sample 0 and E-4 (53) takes sample 1.
  for (int k = 48; k < 96; ++k) pad.keymap[k] = 1;
  // Negative values on the second sample only: they show that both fields keep their sign and stay
  // with their own sample.
  pad.samples[1].relative_note = -12;
  pad.samples[1].finetune = -16;
  song.instruments = {lead, pad};
  return song;
}

TEST(XmWriter, HeaderFieldsSitWhereTheFormatPutsThem) {
  XmSong song = flow_fixture();
  // Any value but the default 0 would do here, as long as it is below the five orders.
  song.restart = 2;
  std::vector<uint8_t> bytes;
  ASSERT_EQ(xm_write(&song, &bytes), 0);
  ASSERT_GE(bytes.size(), 336u);
  EXPECT_EQ(std::memcmp(bytes.data(), "Extended Module: ", 17), 0);
  // The name field is 20 bytes wide: 14 characters and six zeros of padding.
  EXPECT_EQ(std::memcmp(bytes.data() + 17, "writer fixture\0\0\0\0\0\0", 20), 0);
  EXPECT_EQ(bytes[37], 0x1A);
  EXPECT_EQ(rd16(bytes, 58), 0x0104);
  // This size counts from its own offset: 4 bytes for itself, eight 16-bit fields and 256 order
  // bytes make 276, so the patterns begin at 60 + 276 = 336.
  EXPECT_EQ(rd32(bytes, 60), 276u);
  EXPECT_EQ(rd16(bytes, 64), 5);   // song length
  EXPECT_EQ(rd16(bytes, 66), 2);   // restart position
  EXPECT_EQ(rd16(bytes, 68), CH);  // channels
  EXPECT_EQ(rd16(bytes, 70), 3);   // patterns
  EXPECT_EQ(rd16(bytes, 72), 2);   // instruments
  EXPECT_EQ(rd16(bytes, 74), 1);   // linear frequency table
  EXPECT_EQ(rd16(bytes, 76), 6);
  EXPECT_EQ(rd16(bytes, 78), 125);
  EXPECT_EQ(bytes[80 + 2], 2);
  EXPECT_EQ(bytes[80 + 5], 0);  // unused orders are zero
  // First pattern header right after the order table.
  EXPECT_EQ(rd32(bytes, 336), 9u);
  // The packing type, which XM fixes at 0; the row count follows, then at 343 the size of the cell
  // data, which puts the first cell at 336 + 9 = 345.
  EXPECT_EQ(bytes[340], 0);
  EXPECT_EQ(rd16(bytes, 341), 16);
  // First cell: note, instrument and volume present -> 0x87 then the three bytes.
  EXPECT_EQ(bytes[345], 0x87);
  // 0x87 is the packed marker 0x80 plus one bit for each field that follows: 1 for the note, 2 for
  // the instrument, 4 for the volume. The two effect bytes are zero and are left out.
  EXPECT_EQ(bytes[346], 49);  // C-4
  EXPECT_EQ(bytes[347], 1);
  EXPECT_EQ(bytes[348], 0x50);
  EXPECT_EQ(bytes[349], 0x80);  // an empty cell is one byte
}

// A note is 12 * octave + semitone + 1, so A-4 is 48 + 9 + 1 = 58 and B-7 is 96, the highest. A
// name outside that form gives 0, the same value an empty cell holds.
TEST(XmWriter, NoteNames) {
  struct Case {
    const char* name;
    int note;
  } cases[] = {{"C-0", 1}, {"C#0", 2}, {"A-4", 58}, {"C-4", 49}, {"B-7", 96}, {"H-4", 0}, {"C-8", 0}, {"C4", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(xm_note(c.name), c.note) << c.name;
}

TEST(XmWriter, BothPlayersLoadTheFixtureAndAgreeOnItsLength) {
  for (bool packed : {true, false}) {
    XmSong song = flow_fixture();
    song.pack_notes = packed;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(xm_write(&song, &bytes), 0);
    // Both views go through the same checks, which the braced list allows only while the two
    // functions return the same type.
    for (const auto& view : {xmp_view(bytes), openmpt_view(bytes)}) {
      EXPECT_EQ(view.orders, 5) << "packed " << packed;
      EXPECT_EQ(view.instruments, 2);
      EXPECT_EQ(view.channels, CH);
      // The tolerance is less than a tenth of a row, so one row too many or too few fails.
      EXPECT_NEAR(view.duration, 47 * 0.12, 0.011) << "packed " << packed;
    }
  }
}

TEST(XmWriter, UnpackedCellsAreFiveBytesEach) {
  XmSong song = flow_fixture();
  std::vector<uint8_t> packed, plain;
  ASSERT_EQ(xm_write(&song, &packed), 0);
  song.pack_notes = false;
  ASSERT_EQ(xm_write(&song, &plain), 0);
  // Walk the three pattern headers of both files.
  size_t at_plain = 336, at_packed = 336, saved = 0;
  for (const XmPattern& p : song.patterns) {
    // In the 9-byte pattern header, the data size sits at offset 7, after the header length (4
    // bytes), the packing type (1) and the row count (2).
    uint16_t size_plain = rd16(plain, at_plain + 7), size_packed = rd16(packed, at_packed + 7);
    EXPECT_EQ(rd16(plain, at_plain + 5), p.rows);
    // Five bytes are note, instrument, volume, effect and parameter: 16 rows of 4 channels take
    // 320 bytes, the 8-row pattern 160.
    EXPECT_EQ(size_plain, p.rows * CH * 5);
    // Most cells are empty and pack to one byte, so the average stays under two. Filling the
    // fixture with many more notes could break this bound.
    EXPECT_LT(size_packed, p.rows * CH * 2);
    saved += size_plain - size_packed;
    at_plain += 9 + size_plain;
    at_packed += 9 + size_packed;
  }
  // Packing may change only the pattern data: the header, instruments and samples must take the
  // same room in both files.
  EXPECT_EQ(plain.size() - packed.size(), saved);
}

TEST(XmWriter, SamplesComeBackThroughTheDeltaCoding) {
  XmSong song = flow_fixture();
  // Steps that overflow a byte in delta form: -128 to 127 and back.
  song.instruments[0].samples[0].data[10] = -128;
  // The step from -128 to 127 is 255, which a signed byte stores as -1; the reader gets 127 back
  // only because its sum wraps too. The 16-bit pair below does the same with 65535.
  song.instruments[0].samples[0].data[11] = 127;
  song.instruments[1].samples[0].data[5] = -32768;
  song.instruments[1].samples[0].data[6] = 32767;
  std::vector<uint8_t> bytes;
  ASSERT_EQ(xm_write(&song, &bytes), 0);

  xmp_context ctx = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())), 0);
  xmp_module_info mi;
  xmp_get_module_info(ctx, &mi);
  ASSERT_EQ(mi.mod->smp, 3);
  // libxmp numbers samples across the whole module, in instrument order, so the lead's sample
  // comes first and the pad's two follow.
  const XmSample* originals[3] = {&song.instruments[0].samples[0], &song.instruments[1].samples[0],
                                  &song.instruments[1].samples[1]};
  for (int i = 0; i < 3; ++i) {
    const xmp_sample& got = mi.mod->xxs[i];
    const XmSample& want = *originals[i];
    // The length is in frames, not bytes, for 16-bit samples too. It must match before the frame
    // loop below indexes the original by it.
    ASSERT_EQ(got.len, static_cast<int>(want.data.size())) << i;
    EXPECT_EQ((got.flg & XMP_SAMPLE_16BIT) != 0, want.sixteen_bit) << i;
    EXPECT_EQ((got.flg & XMP_SAMPLE_LOOP) != 0, want.loop != XM_LOOP_NONE) << i;
    EXPECT_EQ((got.flg & XMP_SAMPLE_LOOP_BIDIR) != 0, want.loop == XM_LOOP_PINGPONG) << i;
    if (want.loop != XM_LOOP_NONE) {
      EXPECT_EQ(got.lps, static_cast<int>(want.loop_start)) << i;
      // The loop end is exclusive: for the lead 384 + 128 = 512, the length of the sample.
      EXPECT_EQ(got.lpe, static_cast<int>(want.loop_start + want.loop_length)) << i;
    }
    for (int k = 0; k < got.len; ++k) {
      // The sample data is a plain byte pointer, so 16-bit frames are read through a cast and
      // 8-bit ones must be made signed, or -128 would read as 128.
      int v = want.sixteen_bit ? reinterpret_cast<const int16_t*>(got.data)[k]
                               : static_cast<int8_t>(got.data[k]);
      ASSERT_EQ(v, want.data[k]) << "sample " << i << " frame " << k;
    }
  }
  // Instrument fields: the keymap, the envelope, the fadeout, the note offsets.
  const xmp_instrument& lead = mi.mod->xxi[0];
  EXPECT_EQ(lead.rls, 2 * 1024);  // libxmp keeps the fadeout doubled
  ASSERT_EQ(lead.aei.npt, 3);
  // Envelope data alternates frame and value, so entries 2 and 3 are point 1.
  EXPECT_EQ(lead.aei.data[2], 10);
  EXPECT_EQ(lead.aei.data[3], 40);
  EXPECT_EQ(lead.aei.sus, 1);
  const xmp_instrument& pad = mi.mod->xxi[1];
  ASSERT_EQ(pad.nsm, 2);
  // libxmp's key map starts an octave below FT2's.
  EXPECT_EQ(pad.map[12 + 47].ins, 0);
  // Together with the key just below it, this pins the keymap's split: a map shifted by one key
  // fails one of the two checks.
  EXPECT_EQ(pad.map[12 + 48].ins, 1);
  EXPECT_EQ(pad.sub[1].xpo, -12);
  EXPECT_EQ(pad.sub[1].fin, -16);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}

TEST(XmWriter, PatternCellsComeBackFromLibopenmpt) {
  XmSong song = flow_fixture();
  std::vector<uint8_t> bytes;
  ASSERT_EQ(xm_write(&song, &bytes), 0);
  openmpt_module* mod = vexil::testing::openmpt_open(bytes);
  ASSERT_NE(mod, nullptr);
  // The first argument is a pattern number, not an order.
  auto cmd = [&](int pat, int row, int ch, int what) {
    return openmpt_module_get_pattern_row_channel_command(mod, pat, row, ch, what);
  };
  // Notes keep their distance (the player numbers them its own way).
  int c4 = cmd(0, 0, 0, OPENMPT_MODULE_COMMAND_NOTE);
  // E-4 is 53 and C-4 is 49, 4 apart. G-3 (44) gives -5 and A-5 (70) gives 21 in the same way.
  EXPECT_EQ(cmd(0, 4, 1, OPENMPT_MODULE_COMMAND_NOTE) - c4, 4);
  EXPECT_EQ(cmd(1, 0, 2, OPENMPT_MODULE_COMMAND_NOTE) - c4, -5);
  EXPECT_EQ(cmd(2, 0, 0, OPENMPT_MODULE_COMMAND_NOTE) - c4, 21);
  EXPECT_EQ(cmd(0, 0, 0, OPENMPT_MODULE_COMMAND_INSTRUMENT), 1);
  EXPECT_EQ(cmd(0, 4, 1, OPENMPT_MODULE_COMMAND_INSTRUMENT), 2);
  EXPECT_EQ(cmd(0, 4, 1, OPENMPT_MODULE_COMMAND_VOLUME), 0x20);  // volume column 0x30 sets 32
  EXPECT_EQ(cmd(2, 4, 3, OPENMPT_MODULE_COMMAND_PARAMETER), 0x04);
  EXPECT_EQ(cmd(1, 1, 0, OPENMPT_MODULE_COMMAND_NOTE), 0);  // an empty cell stays empty
  openmpt_module_destroy(mod);
}

TEST(XmWriter, RowsAreReachedAtTheSameTimeByBothPlayers) {
  XmSong song = flow_fixture();
  std::vector<uint8_t> bytes;
  ASSERT_EQ(xm_write(&song, &bytes), 0);
  auto a = vexil::testing::xmp_timeline(bytes);
  auto b = vexil::testing::openmpt_timeline(bytes);
  // Order 3 is jumped over; order 2 stops at row 4; order 0 at row 7.
  EXPECT_EQ(a.count({3, 0}), 0u);
  EXPECT_EQ(b.count({3, 0}), 0u);
  // Row 8 is the first row that the break in row 7 must skip, and row 5 of order 2 the first after
  // the jump.
  EXPECT_EQ(a.count({0, 8}), 0u);
  EXPECT_EQ(a.count({2, 5}), 0u);
  struct Case {
    int pos, row;
    double rows_before;
  } cases[] = {{0, 0, 0}, {0, 7, 7}, {1, 0, 8}, {1, 4, 13}, {2, 0, 25}, {2, 4, 29}, {4, 0, 30}, {4, 15, 46}};
  // The row counts follow the flow: order 1 starts after 8 rows, and its row 4 comes after 8 + 4 +
  // 1 = 13, the 1 being the delay on row 3. Order 2 starts at 8 + 17 = 25 and order 4 at 25 + 5 =
  // 30, so its row 15 is reached after 30 + 15 + 1 = 46.
  for (const Case& c : cases) {
    std::pair<int, int> key(c.pos, c.row);
    // The count is asserted first, since looking up an absent key with [] would give a time of
    // zero instead of a missing row.
    ASSERT_EQ(a.count(key), 1u) << c.pos << ":" << c.row;
    ASSERT_EQ(b.count(key), 1u) << c.pos << ":" << c.row;
    EXPECT_NEAR(a[key], c.rows_before * 0.12, 0.01) << c.pos << ":" << c.row;
    EXPECT_NEAR(b[key], c.rows_before * 0.12, 0.01) << c.pos << ":" << c.row;
  }
}

// Each case spoils a fresh copy of a fixture that other tests write successfully, so the refusal
// comes from the change. Several values sit just past a limit: restart 5 with five orders, 33
// channels, 257 rows, volume 65.
TEST(XmWriter, RefusesSongsTheFormatCannotHold) {
  struct Case {
    const char* what;
    void (*spoil)(XmSong*);
  } cases[] = {
      {"no orders", [](XmSong* s) { s->orders.clear(); }},
      {"order to a missing pattern", [](XmSong* s) { s->orders[1] = 9; }},
      {"restart past the end", [](XmSong* s) { s->restart = 5; }},
      {"33 channels", [](XmSong* s) { s->channels = 33; }},
      {"cells do not fit", [](XmSong* s) { s->patterns[1].cells.pop_back(); }},
      {"257 rows", [](XmSong* s) { s->patterns[0] = xm_pattern(257, CH); }},
      {"loop past the sample", [](XmSong* s) { s->instruments[0].samples[0].loop_length = 1000; }},
      {"8-bit value too large", [](XmSong* s) { s->instruments[0].samples[0].data[3] = 300; }},
      {"keymap to a missing sample", [](XmSong* s) { s->instruments[0].keymap[10] = 1; }},
      {"envelope going back", [](XmSong* s) { s->instruments[0].volume_envelope.points[2].frame = 5; }},
      {"volume 65", [](XmSong* s) { s->instruments[1].samples[1].volume = 65; }},
      {"speed 0", [](XmSong* s) { s->speed = 0; }},
  };
  for (const Case& c : cases) {
    XmSong song = flow_fixture();
    c.spoil(&song);
    // Filled beforehand, so that the check for empty output shows the writer clears it on failure.
    std::vector<uint8_t> bytes = {1, 2, 3};
    std::string error;
    EXPECT_EQ(xm_write(&song, &bytes, &error), -1) << c.what;
    EXPECT_TRUE(bytes.empty()) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(XmWriter, AnInstrumentWithoutSamplesIsLoadable) {
  XmSong song = flow_fixture();
  // Cells still name this instrument, and it still counts as one of the two; only its sample is
  // gone, leaving the pad's two.
  song.instruments[0].samples.clear();
  std::vector<uint8_t> bytes;
  ASSERT_EQ(xm_write(&song, &bytes), 0);
  EXPECT_EQ(xmp_view(bytes).instruments, 2);
  EXPECT_EQ(openmpt_view(bytes).instruments, 2);
  EXPECT_EQ(openmpt_view(bytes).samples, 2);
}

TEST(XmWriter, OpenmptCountsThePatternsWritten) {
  XmSong song = flow_fixture();
  std::vector<uint8_t> bytes;
  ASSERT_EQ(xm_write(&song, &bytes), 0);
  // Patterns are counted as stored, not as ordered: five orders share three.
  EXPECT_EQ(openmpt_view(bytes).patterns, 3);
  EXPECT_EQ(openmpt_view(bytes).samples, 3);
}

}  // namespace
}  // namespace vexil::tools

namespace vexil::tools {
namespace {

// Every effect command the song writes, one a row on channel 0, read back
// through libxmp's pattern data: command and parameter as written.
TEST(XmWriter, EffectColumnsComeBackFromLibxmp) {
  // Effects past 0x0F are the tracker's letters, so 0x19 is P and 0x1B is R. For 0x0E the high
  // digit of the parameter picks the command: 0x91 is E9 with 1. Arpeggio is command 0, so only
  // its nonzero parameter sets it apart from no effect.
  const struct {
    uint8_t effect, param;
    const char* what;
  } cells[] = {
      {0x00, 0x37, "arpeggio"},        {0x03, 0x28, "tone portamento"}, {0x04, 0x46, "vibrato"},
      {0x08, 0xC0, "set panning"},     {0x0A, 0x02, "volume slide"},    {0x19, 0x30, "panning slide"},
      {0x1B, 0xA3, "multi retrigger"}, {0x0E, 0x91, "retrigger"},       {0x0E, 0xC3, "note cut"},
      {0x0E, 0xD3, "note delay"},      {0x0F, 0x03, "speed"},
  };
  // Each entry takes one row, so the table can grow to the 16 rows of the pattern below before
  // that must grow too.
  const int n = sizeof cells / sizeof cells[0];
  XmSong song = flow_fixture();
  // The order list shrinks with the patterns: the fixture's orders 1 and 2 would name missing
  // patterns, and the writer would refuse the song.
  song.orders = {0};
  song.patterns = {xm_pattern(16, CH)};
  for (int i = 0; i < n; ++i)
    *xm_cell(&song.patterns[0], CH, i, 0) = {xm_note("C-4"), 1, 0x30, cells[i].effect, cells[i].param};
  std::vector<uint8_t> bytes;
  ASSERT_EQ(xm_write(&song, &bytes), 0);
  xmp_context ctx = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())), 0);
  xmp_module_info mi;
  xmp_get_module_info(ctx, &mi);
  // In libxmp a pattern holds one track number per channel, and the events are in the track:
  // index[0] leads to channel 0.
  const xmp_track* track = mi.mod->xxt[mi.mod->xxp[0]->index[0]];
  for (int i = 0; i < n; ++i) {
    const xmp_event& e = track->event[i];
    EXPECT_EQ(e.fxt, cells[i].effect) << cells[i].what;
    EXPECT_EQ(e.fxp, cells[i].param) << cells[i].what;
    // Volume column 0x10 sets volume 0, so 0x30 sets 32, which libxmp stores as 33 because 0 means
    // no volume.
    EXPECT_EQ(e.vol, 0x30 - 0x10 + 1) << cells[i].what;  // libxmp counts volumes from 1
  }
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  EXPECT_GT(vexil::testing::openmpt_view(bytes).orders, 0) << "libopenmpt refused the effects";
}

// Volume column slides and a looped panning envelope, as libopenmpt and libxmp read them.
TEST(XmWriter, VolumeColumnSlidesAndPanningEnvelopesArrive) {
  XmSong song = flow_fixture();
  song.orders = {0};
  song.patterns = {xm_pattern(4, CH)};
  *xm_cell(&song.patterns[0], CH, 0, 0) = {xm_note("C-4"), 1, 0x20, 0, 0};
  *xm_cell(&song.patterns[0], CH, 1, 0) = {0, 0, 0x72, 0, 0};  // slide up by 2
  *xm_cell(&song.patterns[0], CH, 2, 0) = {0, 0, 0x63, 0, 0};  // slide down by 3
  song.instruments[0].panning_envelope.points = {{0, 32}, {20, 8}, {60, 56}};
  song.instruments[0].panning_envelope.flags = XM_ENV_ON | XM_ENV_LOOP;
  // Loop bounds are point indices too: the panning swings between frames 20 and 60, from 8 to 56.
  song.instruments[0].panning_envelope.loop_start = 1;
  song.instruments[0].panning_envelope.loop_end = 2;
  std::vector<uint8_t> bytes;
  ASSERT_EQ(xm_write(&song, &bytes), 0);

  openmpt_module* mod = vexil::testing::openmpt_open(bytes);
  ASSERT_NE(mod, nullptr);
  auto vcmd = [&](int row, int what) { return openmpt_module_get_pattern_row_channel_command(mod, 0, row, 0, what); };
  // The effect numbers are libopenmpt's own, so the test asks only that both slides are present
  // and differ. The amounts, the low digits of 0x72 and 0x63, are checked exactly.
  int up = vcmd(1, OPENMPT_MODULE_COMMAND_VOLUMEEFFECT), down = vcmd(2, OPENMPT_MODULE_COMMAND_VOLUMEEFFECT);
  EXPECT_NE(up, 0);
  EXPECT_NE(down, 0);
  EXPECT_NE(up, down);
  EXPECT_EQ(vcmd(1, OPENMPT_MODULE_COMMAND_VOLUME), 2);
  EXPECT_EQ(vcmd(2, OPENMPT_MODULE_COMMAND_VOLUME), 3);
  openmpt_module_destroy(mod);

  xmp_context ctx = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())), 0);
  xmp_module_info mi;
  xmp_get_module_info(ctx, &mi);
  const xmp_envelope& pan = mi.mod->xxi[0].pei;
  EXPECT_TRUE(pan.flg & XMP_ENVELOPE_ON);
  EXPECT_TRUE(pan.flg & XMP_ENVELOPE_LOOP);
  ASSERT_EQ(pan.npt, 3);
  EXPECT_EQ(pan.lps, 1);
  EXPECT_EQ(pan.lpe, 2);
  const int frames[3] = {0, 20, 60}, values[3] = {32, 8, 56};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pan.data[2 * i], frames[i]) << i;
    EXPECT_EQ(pan.data[2 * i + 1], values[i]) << i;
  }
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}

}  // namespace
}  // namespace vexil::tools
