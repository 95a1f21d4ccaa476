// FastTracker II XM module writer: header, patterns, instruments, delta-coded samples.
#include "assets/xm_writer.h"

#include <cstring>

namespace vexil::tools {

namespace {

// Only the low eight bits survive, so signed fields such as finetune and the 8-bit deltas come out
// in two's complement: -2 becomes 0xFE.
void put8(std::vector<uint8_t>* out, int v) { out->push_back(static_cast<uint8_t>(v & 0xFF)); }

// Low byte first. A sample delta may need 17 bits, and dropping the top is harmless because the
// reader's sum wraps too: from -32768 to 32767 the delta is 65535, stored as 0xFFFF, and -32768 -
// 1 wraps to 32767.
void put16(std::vector<uint8_t>* out, int v) {
  put8(out, v);
  put8(out, v >> 8);
}

void put32(std::vector<uint8_t>* out, uint32_t v) {
  put16(out, static_cast<int>(v & 0xFFFF));
  put16(out, static_cast<int>(v >> 16));
}

// A text field of fixed width: cut or padded with zeros (FT2 pads names with zeros).
void put_text(std::vector<uint8_t>* out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) put8(out, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Overwrites two bytes that must already be in the buffer. It takes an index because a pointer
// would dangle once the vector grows.
void put_patch16(std::vector<uint8_t>* out, size_t at, int v) {
  (*out)[at] = static_cast<uint8_t>(v & 0xFF);
  (*out)[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// Returns false so that a check can set its message and leave in one statement; a null `error`
// drops the text.
bool fail(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

// Runs before anything is written, and the writers below rely on it: they index cells and narrow
// counts without checks of their own. The first broken rule ends the check.
bool check_song(const XmSong* song, std::string* error) {
  if (song->channels < 1 || song->channels > 32) return fail(error, "channel count outside 1..32");
  if (song->orders.empty() || song->orders.size() > 256) return fail(error, "order count outside 1..256");
  if (song->patterns.empty() || song->patterns.size() > 256) return fail(error, "pattern count outside 1..256");
  if (song->instruments.size() > 128) return fail(error, "more than 128 instruments");
  if (song->restart < 0 || song->restart >= static_cast<int>(song->orders.size()))
    return fail(error, "restart position past the order list");
  if (song->speed < 1 || song->speed > 31) return fail(error, "speed outside 1..31");
  if (song->bpm < 32 || song->bpm > 255) return fail(error, "BPM outside 32..255");
  for (uint8_t order : song->orders)
    if (order >= song->patterns.size()) return fail(error, "order names a missing pattern");
  for (const XmPattern& p : song->patterns) {
    // Must come before the cell count test, where a negative row count cast to size_t would turn
    // huge.
    if (p.rows < 1 || p.rows > 256) return fail(error, "pattern rows outside 1..256");
    if (p.cells.size() != static_cast<size_t>(p.rows) * song->channels)
      return fail(error, "pattern cells do not match rows x channels");
  }
  for (const XmInstrument& ins : song->instruments) {
    if (ins.samples.size() > 16) return fail(error, "more than 16 samples in an instrument");
    for (uint8_t k : ins.keymap)
      if (!ins.samples.empty() && k >= ins.samples.size()) return fail(error, "keymap names a missing sample");
    for (const XmEnvelope* env : {&ins.volume_envelope, &ins.panning_envelope}) {
      if (env->points.size() > 12) return fail(error, "more than 12 envelope points");
      // Frames must strictly increase, so 0, 10, 10 fails. An envelope with no points or one point
      // skips the loop.
      for (size_t i = 1; i < env->points.size(); ++i)
        if (env->points[i].frame <= env->points[i - 1].frame)
          return fail(error, "envelope frames do not grow");
    }
    for (const XmSample& s : ins.samples) {
      if (s.volume > 64) return fail(error, "sample volume above 64");
      // Loop bounds count frames here, and a loop may end exactly at the last one. The sum is
      // taken in 64 bits so that a large start plus length cannot wrap and pass.
      if (s.loop != XM_LOOP_NONE &&
          (s.loop_length == 0 || s.loop_start + static_cast<uint64_t>(s.loop_length) > s.data.size()))
        return fail(error, "sample loop outside the sample");
      // Both widths share 16-bit storage, so a value beyond 8 bits would lose its high byte on
      // writing.
      if (!s.sixteen_bit)
        for (int16_t v : s.data)
          if (v < -128 || v > 127) return fail(error, "8-bit sample value outside -128..127");
    }
  }
  return true;
}

// No mask byte precedes this form: a reader knows it by the clear bit 7 of the first byte, which
// holds for the 0 to 96 that xm_note returns.
void put_cell_plain(std::vector<uint8_t>* out, const XmNote& n) {
  put8(out, n.note);
  put8(out, n.instrument);
  put8(out, n.volume);
  put8(out, n.effect);
  put8(out, n.param);
}

void write_pattern(const XmPattern& p, int channels, bool packed, std::vector<uint8_t>* out) {
  put32(out, 9);  // pattern header length
  put8(out, 0);   // packing type
  put16(out, p.rows);
  // The packed size depends on the cells, so a zero holds its place until the loop is done.
  size_t size_at = out->size();
  put16(out, 0);
  size_t start = out->size();
  for (int i = 0; i < p.rows * channels; ++i) {
    const XmNote& n = p.cells[i];
    // Bit 7 says the cell is packed, bits 0..4 which of the five bytes follow.
    int mask = (n.note ? 1 : 0) | (n.instrument ? 2 : 0) | (n.volume ? 4 : 0) | (n.effect ? 8 : 0) |
               (n.param ? 16 : 0);
    // With all five present the plain form is one byte shorter.
    if (!packed || mask == 31) {
      put_cell_plain(out, n);
      continue;
    }
    // A cell with only note 49 and instrument 1 has mask 3 and is stored as 0x83, 49, 1. An empty
    // cell still takes one byte, 0x80, to keep its place in the row.
    put8(out, 0x80 | mask);
    if (mask & 1) put8(out, n.note);
    if (mask & 2) put8(out, n.instrument);
    if (mask & 4) put8(out, n.volume);
    if (mask & 8) put8(out, n.effect);
    if (mask & 16) put8(out, n.param);
  }
  // The count leaves out the size field itself. At most 256 rows of 32 channels at 5 bytes give
  // 40960, which fits 16 bits.
  put_patch16(out, size_at, static_cast<int>(out->size() - start));
}

// Fills all 12 slots, 48 bytes, whatever the point count, because the fields after them sit at
// fixed offsets.
void write_envelope_points(const XmEnvelope& env, std::vector<uint8_t>* out) {
  for (size_t i = 0; i < 12; ++i) {
    put16(out, i < env.points.size() ? env.points[i].frame : 0);
    put16(out, i < env.points.size() ? env.points[i].value : 0);
  }
}

void write_instrument(const XmInstrument& ins, std::vector<uint8_t>* out) {
  size_t start = out->size();
  // FT2 writes 263 bytes of header for an instrument with samples, 29 without.
  put32(out, ins.samples.empty() ? 29 : 263);
  put_text(out, ins.name, 22);
  put8(out, 0);
  put16(out, static_cast<int>(ins.samples.size()));
  // Here exactly 4 + 22 + 1 + 2 = 29 bytes are out, matching the length declared above.
  if (ins.samples.empty()) return;
  put32(out, 40);  // sample header size
  for (uint8_t k : ins.keymap) put8(out, k);
  write_envelope_points(ins.volume_envelope, out);
  write_envelope_points(ins.panning_envelope, out);
  put8(out, static_cast<int>(ins.volume_envelope.points.size()));
  put8(out, static_cast<int>(ins.panning_envelope.points.size()));
  put8(out, ins.volume_envelope.sustain);
  put8(out, ins.volume_envelope.loop_start);
  put8(out, ins.volume_envelope.loop_end);
  put8(out, ins.panning_envelope.sustain);
  put8(out, ins.panning_envelope.loop_start);
  put8(out, ins.panning_envelope.loop_end);
  put8(out, ins.volume_envelope.flags);
  put8(out, ins.panning_envelope.flags);
  put8(out, ins.vibrato_type);
  put8(out, ins.vibrato_sweep);
  put8(out, ins.vibrato_depth);
  put8(out, ins.vibrato_rate);
  put16(out, ins.fadeout);
  while (out->size() - start < 263) put8(out, 0);  // reserved

  // Sample headers, then all sample data; lengths and loops count bytes.
  for (const XmSample& s : ins.samples) {
    // Converts frames to bytes: a 16-bit loop of 44100 frames is written as 88200.
    uint32_t width = s.sixteen_bit ? 2 : 1;
    put32(out, static_cast<uint32_t>(s.data.size()) * width);
    // check_song does not test the loop bounds of an unlooped sample, so they are written as zero.
    put32(out, s.loop == XM_LOOP_NONE ? 0 : s.loop_start * width);
    put32(out, s.loop == XM_LOOP_NONE ? 0 : s.loop_length * width);
    put8(out, s.volume);
    put8(out, s.finetune);
    put8(out, s.loop | (s.sixteen_bit ? 0x10 : 0));
    put8(out, s.panning);
    put8(out, s.relative_note);
    put8(out, 0);
    put_text(out, s.name, 22);
  }
  for (const XmSample& s : ins.samples) {
    // Each sample starts again from zero, so its first delta is its first value: 100, 300, 250 is
    // stored as 100, 200, -50.
    int previous = 0;
    for (int16_t v : s.data) {
      int delta = v - previous;
      previous = v;
      if (s.sixteen_bit)
        put16(out, delta);
      else
        put8(out, delta);
    }
  }
}

}  // namespace

// Counts semitones from C-0 = 1, so C-4 is 1 + 4 * 12 = 49 and B-7 is 96. Only capitals and sharps
// match; anything else gives 0, which a cell treats as no note.
uint8_t xm_note(const char* name) {
  static const char* const NAMES[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  if (!name || std::strlen(name) != 3 || name[2] < '0' || name[2] > '7') return 0;
  for (int i = 0; i < 12; ++i)
    if (name[0] == NAMES[i][0] && name[1] == NAMES[i][1]) return static_cast<uint8_t>(1 + (name[2] - '0') * 12 + i);
  return 0;
}

// A negative size yields no cells, but `rows` keeps the value given, so check_song still rejects
// the pattern.
XmPattern xm_pattern(int rows, int channels) {
  XmPattern p;
  p.rows = rows;
  p.cells.assign(static_cast<size_t>(rows > 0 ? rows : 0) * (channels > 0 ? channels : 0), XmNote{});
  return p;
}

// Cells lie row by row: with 8 channels, row 2, channel 3 is cell 19. `channels` must be the count
// the pattern was made with. The pointer holds only until `cells` is resized.
XmNote* xm_cell(XmPattern* pattern, int channels, int row, int channel) {
  if (row < 0 || row >= pattern->rows || channel < 0 || channel >= channels) return nullptr;
  size_t i = static_cast<size_t>(row) * channels + channel;
  return i < pattern->cells.size() ? &pattern->cells[i] : nullptr;
}

// Returns 0, or -1 with `out` left empty, since it is cleared before the check.
int xm_write(const XmSong* song, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  if (!check_song(song, error)) return -1;
  const char ID[] = "Extended Module: ";
  // 17 characters, without the string's closing zero.
  out->insert(out->end(), ID, ID + 17);
  put_text(out, song->name, 20);
  put8(out, 0x1A);
  put_text(out, song->tracker, 20);
  put16(out, 0x0104);
  put32(out, 276);  // header size from this field: 20 bytes of fields and the 256 orders
  put16(out, static_cast<int>(song->orders.size()));
  put16(out, song->restart);
  put16(out, song->channels);
  put16(out, static_cast<int>(song->patterns.size()));
  put16(out, static_cast<int>(song->instruments.size()));
  put16(out, song->linear_frequencies ? 1 : 0);
  put16(out, song->speed);
  put16(out, song->bpm);
  // The table is always 256 bytes long; a shorter one would break the header size given above and
  // shift the patterns.
  for (int i = 0; i < 256; ++i) put8(out, i < static_cast<int>(song->orders.size()) ? song->orders[i] : 0);
  for (const XmPattern& p : song->patterns) write_pattern(p, song->channels, song->pack_notes, out);
  for (const XmInstrument& ins : song->instruments) write_instrument(ins, out);
  return 0;
}

}  // namespace vexil::tools
