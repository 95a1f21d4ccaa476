// FastTracker II XM module writer: plain records in, file bytes out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexil::tools {

constexpr uint8_t XM_NOTE_NONE = 0;
constexpr uint8_t XM_NOTE_OFF = 97;  // key off; notes 1..96 are C-0..B-7

// Note number of a name such as "C-4", "F#3" (1..96), 0 for anything else.
uint8_t xm_note(const char* name);

// One cell of a pattern: every field 0 means "nothing here".
struct XmNote {
  uint8_t note;        // 0, 1..96, or XM_NOTE_OFF
  uint8_t instrument;  // 0 or 1..128
  uint8_t volume;      // volume column byte: 0x10..0x50 set volume 0..64, others as FT2
  uint8_t effect;      // effect command (0x0D pattern break, 0x0B jump, 0x0E extended ...)
  uint8_t param;
};

struct XmPattern {
  int rows = 64;               // 1..256
  std::vector<XmNote> cells;   // rows x song channels, row after row
};

// A fresh pattern of empty cells.
XmPattern xm_pattern(int rows, int channels);
// Cell (row, channel) of a pattern made for `channels` channels.
XmNote* xm_cell(XmPattern* pattern, int channels, int row, int channel);

enum XmLoop : uint8_t { XM_LOOP_NONE = 0, XM_LOOP_FORWARD = 1, XM_LOOP_PINGPONG = 2 };

struct XmSample {
  std::string name;
  bool sixteen_bit = false;
  std::vector<int16_t> data;  // PCM frames: -128..127 when 8-bit, full range when 16-bit
  XmLoop loop = XM_LOOP_NONE;
  uint32_t loop_start = 0;     // in frames
  uint32_t loop_length = 0;    // in frames
  uint8_t volume = 64;         // 0..64
  int8_t finetune = 0;         // -128..127, 1/128 of a semitone
  uint8_t panning = 128;       // 0..255
  int8_t relative_note = 0;    // semitones added to the played note
};

struct XmEnvelopePoint {
  uint16_t frame;  // tick within the note
  uint16_t value;  // 0..64
};

constexpr uint8_t XM_ENV_ON = 1;
constexpr uint8_t XM_ENV_SUSTAIN = 2;
constexpr uint8_t XM_ENV_LOOP = 4;

struct XmEnvelope {
  std::vector<XmEnvelopePoint> points;  // at most 12
  uint8_t flags = 0;                    // XM_ENV_ON | XM_ENV_SUSTAIN | XM_ENV_LOOP
  uint8_t sustain = 0;                  // point index
  uint8_t loop_start = 0;
  uint8_t loop_end = 0;
};

struct XmInstrument {
  std::string name;
  std::vector<XmSample> samples;  // at most 16; none makes a silent instrument
  uint8_t keymap[96] = {};        // sample index for each note
  XmEnvelope volume_envelope;
  XmEnvelope panning_envelope;
  uint16_t fadeout = 0;           // volume fade after key off, per tick
  uint8_t vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
};

struct XmSong {
  std::string name;                     // at most 20 characters are kept
  std::string tracker = "vexil-assets";
  int channels = 8;                     // 1..32 (FT2 itself: even counts)
  int restart = 0;                      // order to continue from after the last
  bool linear_frequencies = true;
  int speed = 6;                        // ticks per row
  int bpm = 125;
  bool pack_notes = true;               // FT2's packed cells; false writes 5 bytes a cell
  std::vector<uint8_t> orders;          // 1..256 pattern numbers
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
};

// Writes the module. Returns 0, or -1 (with `error` set when given) when the
// song breaks a limit of the format; `out` is then left empty.
int xm_write(const XmSong* song, std::vector<uint8_t>* out, std::string* error = nullptr);

}  // namespace vexil::tools
