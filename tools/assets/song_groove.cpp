// The show's song: sections, chords, grooves, phrases and effect columns in A minor at 130 BPM, laid out in XM patterns.
#include "assets/song_groove.h"

#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "assets/synth_voice.h"

namespace vexil::tools {

const SongMark SONG_MARKS[] = {
    {2, 0, "opening ends"},
    {3, 0, "star ends, first credits"},
    {4, 0, "second credits"},
    {5, 0, "third credits"},
    {5, 32, "spike ends, picture emerges"},
    {6, 0, "picture fades out"},
    {7, 0, "first prince caption"},
    {9, 33, "prince fades out"},
    {10, 0, "prince ends, brain starts"},
    {11, 0, "second brain caption"},
    {12, 0, "brain ends, glass ball"},
    {13, 32, "first transition picture"},
    {13, 49, "second transition picture"},
    {14, 0, "radio"},
    {18, 0, "radio ends, feedback"},
    {19, 0, "feedback fades"},
    {20, 0, "feedback ends, puzzle"},
    {21, 32, "portrait"},
    {21, 57, "portrait zooms"},
    {22, 0, "puzzle ends, split screen"},
    {25, 47, "second picture"},
    {26, 0, "picture slides away"},
    {29, 0, "whirl fades, rotozoom house"},
    {34, 0, "closing: title picture"},
    {35, 0, "title fades, first end picture"},
    {36, 0, "first end picture holds"},
    {37, 0, "second end picture"},
    {38, 0, "third end picture"},
    {39, 32, "last picture"},
    {39, 43, "the show ends"},
};
const int SONG_MARK_COUNT = sizeof SONG_MARKS / sizeof SONG_MARKS[0];

// Rows of each position's pattern. Most are four bars; the stretches where a
// picture has faded to black or holds still are cut to what the scene needs:
// 9 keeps the prince's fade-out at row 33 and a bar of riser after it, 19
// (one bar) the feedback's fade-out, 34 to 37 the closing pictures' fades and
// holds of under 3 s (37 keeps a bar and a half, so end2 is up long enough
// to be read), 38 (half a bar) end2's fade-out and end3's fade-in,
// which runs on into 39. 39 waits 32 rows for the last picture whatever 38
// is; 40 is silence that the show never reaches.
const int SONG_ROWS[SONG_POSITIONS] = {
    64, 64, 64, 64, 64, 64, 64, 64, 64, 48,  // 0..9
    64, 64, 64, 64, 64, 64, 64, 64, 64, 16,  // 10..19
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  // 20..29
    64, 64, 64, 64, 32, 16, 16, 24, 8, 48,   // 30..39
    32,                                      // 40
};

namespace {

constexpr int CHANNELS = 12;

// Channels. The first eight keep their places from the first version of the song.
enum { CH_KICK, CH_SNARE, CH_HAT, CH_BASS, CH_PAD1, CH_PAD2, CH_PAD3, CH_LEAD, CH_ARP, CH_FX, CH_HOOK, CH_ECHO };
// Instruments, numbered as in the module; 1..6 are drums and noises.
enum {
  IN_KICK = 1, IN_SNARE, IN_HAT, IN_OPEN_HAT, IN_CRASH, IN_RISER,
  IN_BASS, IN_PAD, IN_LEAD, IN_PLUCK, IN_BELL, IN_HOOK, IN_ECHO
};

// Where each channel sits, 0 left .. 255 right. The pads spread their three
// voices; the lead sits left of centre and its echo answers on the right.
const uint8_t CHANNEL_PAN[CHANNELS] = {128, 112, 192, 128, 16, 88, 240, 80, 176, 136, 36, 224};

struct Chord {
  const char* pad[3];
  const char* bass;
  const char* arp[4];
  uint8_t arpeggio;  // 0xy of the chord from its root: 0x37 minor, 0x47 major
};

const Chord AM = {{"A-3", "C-4", "E-4"}, "A-2", {"A-4", "C-5", "E-5", "A-5"}, 0x37};
const Chord F = {{"A-3", "C-4", "F-4"}, "F-2", {"F-4", "A-4", "C-5", "F-5"}, 0x47};
const Chord C = {{"G-3", "C-4", "E-4"}, "C-3", {"C-5", "E-5", "G-5", "C-6"}, 0x47};
const Chord G = {{"G-3", "B-3", "D-4"}, "G-2", {"G-4", "B-4", "D-5", "G-5"}, 0x47};
const Chord EM = {{"G-3", "B-3", "E-4"}, "E-2", {"E-4", "G-4", "B-4", "E-5"}, 0x37};

// Four chords, one a bar (in the brain section two bars a pattern: the
// first two chords are used).
struct Progression {
  const Chord* bar[4];
};
const Progression PROG_A = {{&AM, &F, &C, &G}};
const Progression PROG_B = {{&AM, &EM, &F, &G}};
const Progression PROG_C = {{&F, &G, &EM, &AM}};
const Progression PROG_END = {{&F, &G, &AM, &AM}};
// The closing's short positions, one bar each.
const Progression PROG_CL_AM = {{&AM, &AM, &AM, &AM}};
const Progression PROG_CL_C = {{&C, &C, &C, &C}};
const Progression PROG_CL_F = {{&F, &F, &F, &F}};
const Progression PROG_CL_EM = {{&EM, &EM, &EM, &EM}};
const Progression PROG_BRAIN1 = {{&AM, &F, &AM, &F}};
const Progression PROG_BRAIN2 = {{&C, &G, &C, &G}};

}  // namespace

// Phrases: one token a row. "." holds (a held note gets vibrato from its
// third row), "^" releases, "/N" slides to N with tone portamento, "N'"
// strikes N half a row late (note delay), "~" fades the note out (volume
// slide), "=" cuts it short. "|" marks bars and takes no row.
const SongPhrase SONG_PHRASES[] = {
    {"A1", "E-5 . . . C-5 . D-5 . E-5 . . . A-4 . . . | F-5 . E-5 . C-5 . . . A-4 . C-5 . . . . . | "
           "G-5 . . . E-5 . C-5 . D-5 . E-5 . G-5 . . . | D-5 . . . . . B-4 . D-5 . . . ^ . . ."},
    {"A2", "E-5 . . . C-5 . D-5 . E-5 . . . A-5 . /G-5 . | F-5 . E-5 . C-5 . . . A-4 . C-5 . F-5 . . . | "
           "G-5 . . . E-5 . C-5 . D-5 . E-5 . G-5 . . . | D-5 . B-4 . G-4 . . . A-4 . B-4 . D-5 . E-5 ."},
    {"A3", "A-5 . . E-5 . . C-5 . D-5 . E-5 . . . ~ . | A-5 . . F-5 . . C-5 . /E-5 . . . D-5 . C-5 . | "
           "G-5 . . E-5 . . C-5 . E-5 . G-5 . C-6 . . . | B-5 . . G-5 . . D-5 . /E-5 . . . ^ . . ."},
    {"A4", "C-6 . B-5 . A-5 . . . E-5 . . . A-5 . C-6 . | A-5 . . . . . G-5 . F-5 . E-5 . /C-5 . . . | "
           "E-5 . G-5 . C-6 . . . B-5 . . . G-5 . E-5 . | D-5 . . . . . . . G-5 . A-5 . B-5 . D-6 ."},
    {"A5", "E-6 . . . D-6 . C-6 . B-5 . C-6 . . . A-5 . | F-5 . A-5 . C-6 . . . /D-6 . C-6 . A-5 . . . | "
           "G-5 . . . C-6 . . . E-6 . D-6 . C-6 . . . | B-5 . . . G-5 . . . D-6 . . . /E-6 . . ."},
    {"A6", "A-5 = E-5 = A-5 . C-6 . B-5 . A-5 . E-5 . . . | F-5 = C-5 = F-5 . A-5 . G-5 . F-5 . C-5 . . . | "
           "G-5 = E-5 = G-5 . C-6 . D-6 . C-6 . G-5 . . . | D-6 . . . B-5 . . . G-5 . . . ~ . . ."},
    {"B1", "A-4 . . . . . . . C-5 . . . B-4 . A-4 . | G-4 . . . . . . . E-4 . . . G-4 . B-4 . | "
           "C-5 . . . . . . . A-4 . . . C-5 . F-5 . | E-5 . . . . . D-5 . . . . . ^ . . ."},
    {"B2", "A-4 . . . . . . . C-5 . . . B-4 . A-4 . | G-4 . . . . . . . E-4 . . . G-4 . B-4 . | "
           "C-5 . . . . . . . A-4 . . . C-5 . F-5 . | D-5 . . . B-4 . . . G-4 . . . ^ . . ."},
    {"B3", "E-5 . . . . . D-5 . C-5 . . . . . A-4 . | B-4 . . . . . G-4 . E-4 . . . G-4 . . . | "
           "A-4 . . . C-5 . . . F-5 . . . E-5 . C-5 . | D-5 . . . . . . . ~ . . . ^ . . ."},
    {"B4", "A-4 . C-5' . E-5 . . . D-5 . C-5 . B-4 . . . | G-4 . B-4' . E-5 . . . D-5 . B-4 . G-4 . . . | "
           "A-4 . C-5' . F-5 . . . E-5 . C-5 . A-4 . . . | B-4 . D-5' . G-5 . . . /A-5 . . . ^ . . ."},
    {"B5", "C-5 . . . B-4 . . . A-4 . . . . . . . | B-4 . . . G-4 . . . E-4 . . . . . . . | "
           "A-4 . . . C-5 . . . F-5 . . . E-5 . . . | D-5 . . . . . . . G-4 . . . ^ . . ."},
    {"C1", "A-5 . . . G-5 . F-5 . E-5 . F-5 . . . C-5 . | D-5 . . . G-5 . . . B-4 . D-5 . G-5 . . . | "
           "E-5 . . . G-5 . B-5 . . . G-5 . E-5 . . . | A-5 . . . . . E-5 . C-5 . . . A-4 . . ."},
    {"C2", "A-5 . . . G-5 . F-5 . E-5 . F-5 . . . C-5 . | D-5 . . . G-5 . . . B-4 . D-5 . G-5 . . . | "
           "E-5 . . . G-5 . B-5 . . . G-5 . E-5 . . . | A-5 . G-5 . E-5 . C-5 . D-5 . E-5 . . . ^ ."},
    {"C3", "C-6 . . A-5 . . F-5 . A-5 . C-6 . /D-6 . . . | B-5 . . G-5 . . D-5 . G-5 . B-5 . . . A-5 . | "
           "G-5 . . E-5 . . B-4 . E-5 . G-5 . B-5 . . . | A-5 . . . ~ . . . . . . . ^ . . ."},
    {"C4", "F-5 . A-5 . C-6 . A-5 . F-5 . . . E-5 . D-5 . | D-5 . G-5 . B-5 . G-5 . D-5 . . . /E-5 . . . | "
           "E-5 . G-5 . B-5 . G-5 . E-5 . . . D-5 . C-5 . | C-5 . E-5 . A-5 . . . E-6 . . . ^ . . ."},
    {"D1", "E-5 . . . D-5 . C-5 . A-4 . . . . . . ."},
    {"D2", "G-5 . . . E-5 . C-5 . D-5 . E-5 . . . . ."},
    {"D3", "A-5 . . . G-5 . F-5 . C-5 . . . . . . ."},
    {"D4", "B-4 . . . E-5 . G-5 . B-5 . . . ~ . . ."},
    {"END", "A-5 . . . G-5 . F-5 . . . C-5 . E-5 . D-5 . | D-5 . . . E-5 . . . G-5 . . . /B-5 . . . | "
            "/A-5 . . ~ . . . ^"},
};
const int SONG_PHRASE_COUNT = sizeof SONG_PHRASES / sizeof SONG_PHRASES[0];

namespace {

const char* phrase(const char* name) {
  for (const SongPhrase& p : SONG_PHRASES)
    if (std::strcmp(p.name, name) == 0) return p.notes;
  return nullptr;
}

enum Drums { DR_NONE, DR_HATS, DR_BUILD, DR_FULL, DR_HALF, DR_LIGHT, DR_BRAIN };
enum Bass { BS_NONE, BS_HOLD, BS_PUMP, BS_VERSE, BS_BRAIN, BS_ROLL };
enum Arp { AR_NONE, AR_PLUCK, AR_BELL };
enum Hook { HK_NONE, HK_STAB, HK_OFFBEAT, HK_BRAIN, HK_RUN };
enum Pad { PD_HOLD, PD_SWELL, PD_STAB };

struct Section {
  const Progression* prog;
  Drums drums;
  Bass bass;
  int pad;  // pad volume, 0 for none
  Pad pad_style;
  const char* lead;  // phrase name or null
  int lead_volume;
  Arp arp;
  int arp_volume;
  Hook hook;
  bool crash;  // a crash on the first row
  bool fill;   // a snare roll in the last bar
};

// The order list: one section a song position.
const Section SECTIONS[SONG_POSITIONS] = {
    /* 0 opening      */ {&PROG_A, DR_NONE, BS_NONE, 22, PD_SWELL, nullptr, 0, AR_PLUCK, 12, HK_NONE, false, false},
    /* 1 logo         */ {&PROG_A, DR_HATS, BS_HOLD, 30, PD_HOLD, nullptr, 0, AR_PLUCK, 22, HK_NONE, true, false},
    /* 2 star         */ {&PROG_A, DR_BUILD, BS_PUMP, 28, PD_SWELL, nullptr, 0, AR_PLUCK, 26, HK_RUN, true, true},
    /* 3 spike        */ {&PROG_A, DR_FULL, BS_PUMP, 26, PD_HOLD, "A1", 46, AR_PLUCK, 18, HK_STAB, true, false},
    /* 4              */ {&PROG_A, DR_FULL, BS_PUMP, 26, PD_HOLD, "A2", 46, AR_PLUCK, 18, HK_STAB, false, false},
    /* 5 picture      */ {&PROG_A, DR_FULL, BS_ROLL, 26, PD_HOLD, "A3", 46, AR_PLUCK, 18, HK_OFFBEAT, false, false},
    /* 6 fade         */ {&PROG_A, DR_NONE, BS_HOLD, 28, PD_SWELL, nullptr, 0, AR_BELL, 24, HK_NONE, false, false},
    /* 7 prince       */ {&PROG_B, DR_HALF, BS_VERSE, 24, PD_HOLD, "B1", 42, AR_NONE, 0, HK_NONE, true, false},
    /* 8              */ {&PROG_B, DR_HALF, BS_VERSE, 24, PD_HOLD, "B2", 42, AR_PLUCK, 16, HK_OFFBEAT, false, false},
    /* 9              */ {&PROG_B, DR_HALF, BS_VERSE, 24, PD_HOLD, "B3", 42, AR_PLUCK, 16, HK_NONE, false, false},
    /* 10 brain       */ {&PROG_BRAIN1, DR_BRAIN, BS_BRAIN, 18, PD_STAB, nullptr, 0, AR_PLUCK, 18, HK_BRAIN, true, false},
    /* 11             */ {&PROG_BRAIN2, DR_BRAIN, BS_BRAIN, 18, PD_STAB, nullptr, 0, AR_PLUCK, 20, HK_BRAIN, false, true},
    /* 12 glass ball  */ {&PROG_C, DR_LIGHT, BS_HOLD, 26, PD_SWELL, nullptr, 0, AR_BELL, 26, HK_NONE, true, false},
    /* 13             */ {&PROG_C, DR_LIGHT, BS_HOLD, 26, PD_HOLD, nullptr, 0, AR_BELL, 26, HK_NONE, false, false},
    /* 14 radio       */ {&PROG_C, DR_FULL, BS_PUMP, 26, PD_HOLD, "C1", 46, AR_PLUCK, 18, HK_STAB, true, false},
    /* 15             */ {&PROG_C, DR_FULL, BS_PUMP, 26, PD_HOLD, "C2", 46, AR_PLUCK, 18, HK_OFFBEAT, false, false},
    /* 16             */ {&PROG_A, DR_FULL, BS_ROLL, 26, PD_HOLD, "A4", 46, AR_PLUCK, 18, HK_STAB, false, false},
    /* 17             */ {&PROG_C, DR_FULL, BS_PUMP, 26, PD_HOLD, "C3", 46, AR_PLUCK, 18, HK_RUN, false, true},
    /* 18 feedback    */ {&PROG_B, DR_HATS, BS_HOLD, 28, PD_SWELL, "B5", 30, AR_BELL, 22, HK_NONE, true, false},
    /* 19             */ {&PROG_B, DR_NONE, BS_HOLD, 26, PD_HOLD, nullptr, 0, AR_BELL, 18, HK_NONE, false, false},
    /* 20 puzzle      */ {&PROG_A, DR_FULL, BS_PUMP, 24, PD_HOLD, "A1", 44, AR_PLUCK, 24, HK_OFFBEAT, true, false},
    /* 21             */ {&PROG_A, DR_FULL, BS_ROLL, 24, PD_HOLD, "A6", 44, AR_PLUCK, 24, HK_STAB, false, false},
    /* 22 split       */ {&PROG_A, DR_FULL, BS_PUMP, 26, PD_HOLD, "A3", 46, AR_PLUCK, 18, HK_STAB, true, false},
    /* 23             */ {&PROG_A, DR_FULL, BS_ROLL, 26, PD_HOLD, "A4", 46, AR_PLUCK, 18, HK_OFFBEAT, false, false},
    /* 24             */ {&PROG_C, DR_FULL, BS_PUMP, 26, PD_HOLD, "C4", 46, AR_PLUCK, 18, HK_STAB, false, false},
    /* 25             */ {&PROG_C, DR_FULL, BS_PUMP, 26, PD_HOLD, "C1", 46, AR_PLUCK, 18, HK_OFFBEAT, false, false},
    /* 26 whirl       */ {&PROG_B, DR_HALF, BS_VERSE, 24, PD_HOLD, "B4", 42, AR_NONE, 0, HK_NONE, true, false},
    /* 27             */ {&PROG_B, DR_HALF, BS_VERSE, 24, PD_HOLD, "B2", 42, AR_PLUCK, 16, HK_OFFBEAT, false, false},
    /* 28             */ {&PROG_B, DR_HALF, BS_VERSE, 24, PD_SWELL, "B3", 40, AR_BELL, 22, HK_NONE, false, true},
    /* 29 house       */ {&PROG_C, DR_FULL, BS_PUMP, 26, PD_HOLD, "C4", 48, AR_PLUCK, 20, HK_STAB, true, false},
    /* 30             */ {&PROG_C, DR_FULL, BS_ROLL, 26, PD_HOLD, "C3", 48, AR_PLUCK, 20, HK_OFFBEAT, false, false},
    /* 31             */ {&PROG_A, DR_FULL, BS_PUMP, 26, PD_HOLD, "A5", 48, AR_PLUCK, 20, HK_STAB, false, false},
    /* 32             */ {&PROG_A, DR_FULL, BS_ROLL, 26, PD_HOLD, "A6", 48, AR_PLUCK, 20, HK_RUN, false, false},
    /* 33             */ {&PROG_C, DR_FULL, BS_PUMP, 26, PD_HOLD, "C2", 48, AR_PLUCK, 20, HK_STAB, false, true},
    /* 34 closing     */ {&PROG_END, DR_NONE, BS_HOLD, 28, PD_SWELL, nullptr, 0, AR_BELL, 24, HK_NONE, true, false},
    /* 35 end1        */ {&PROG_CL_AM, DR_HATS, BS_VERSE, 24, PD_HOLD, "D1", 36, AR_NONE, 0, HK_NONE, false, false},
    /* 36             */ {&PROG_CL_C, DR_HATS, BS_VERSE, 24, PD_HOLD, "D2", 36, AR_PLUCK, 16, HK_NONE, false, false},
    /* 37 end2        */ {&PROG_CL_F, DR_HATS, BS_HOLD, 24, PD_HOLD, "D3", 34, AR_PLUCK, 18, HK_NONE, false, false},
    /* 38 end3        */ {&PROG_CL_EM, DR_NONE, BS_HOLD, 26, PD_HOLD, "D4", 32, AR_BELL, 20, HK_NONE, false, false},
    /* 39 last        */ {&PROG_END, DR_LIGHT, BS_HOLD, 26, PD_HOLD, "END", 40, AR_BELL, 20, HK_NONE, false, false},
    /* 40 outro       */ {&PROG_END, DR_NONE, BS_NONE, 0, PD_HOLD, nullptr, 0, AR_NONE, 0, HK_NONE, false, false},
};

// The mix: every note volume is written as `v` x MIX / 64 (capped at 64),
// so the whole song is levelled in one place.
constexpr int MIX = 126;

uint8_t vol(int v) {
  v = v * MIX / 64;
  return static_cast<uint8_t>(0x10 + (v < 0 ? 0 : v > 64 ? 64 : v));
}

// Effect commands as the XM file numbers them.
enum : uint8_t {
  FX_ARPEGGIO = 0x00, FX_TONE_PORTA = 0x03, FX_VIBRATO = 0x04,
  FX_PAN = 0x08, FX_VOLUME_SLIDE = 0x0A, FX_EXTENDED = 0x0E, FX_SPEED = 0x0F, FX_PAN_SLIDE = 0x19,
  FX_RETRIGGER = 0x1B
};
// Extended commands (high nibble of the parameter of E).
constexpr uint8_t EX_RETRIGGER = 0x90, EX_NOTE_CUT = 0xC0, EX_NOTE_DELAY = 0xD0;
// Volume column commands.
constexpr uint8_t VC_SLIDE_DOWN = 0x60, VC_SLIDE_UP = 0x70, VC_PAN = 0xC0;

struct Writer {
  XmPattern* p;
  int rows;
  int level;  // percent of the written volumes, the position's level
  // The volume column byte of a note volume at this position's level.
  uint8_t v(int volume) const { return vol(volume * level / 100); }
  XmNote* at(int row, int ch) { return xm_cell(p, CHANNELS, row, ch); }
  // A note; its channel's place is written with it when the instrument is
  // one that several channels share and the effect column is free.
  void note(int row, int ch, const char* name, int ins, int volume) {
    XmNote* c = at(row, ch);
    if (!c) return;
    c->note = std::strcmp(name, "^") == 0 ? XM_NOTE_OFF : xm_note(name);
    c->instrument = c->note == XM_NOTE_OFF ? 0 : static_cast<uint8_t>(ins);
    // Kick and bass stand in the middle; they are kept under the wide parts.
    if (ins == IN_KICK || ins == IN_BASS) volume = volume * 13 / 16;
    c->volume = c->note == XM_NOTE_OFF ? 0 : v(volume);
    if (c->note != XM_NOTE_OFF && ins == IN_PAD && c->effect == 0 && c->param == 0) {
      c->effect = FX_PAN;
      c->param = CHANNEL_PAN[ch];
    }
  }
  void effect(int row, int ch, uint8_t command, uint8_t param) {
    XmNote* c = at(row, ch);
    if (!c) return;
    c->effect = command;
    c->param = param;
  }
  // An effect only where the column is still empty.
  void effect_if_free(int row, int ch, uint8_t command, uint8_t param) {
    XmNote* c = at(row, ch);
    if (c && c->effect == 0 && c->param == 0) effect(row, ch, command, param);
  }
  void column(int row, int ch, uint8_t byte) {
    XmNote* c = at(row, ch);
    if (c && c->volume == 0) c->volume = byte;
  }
  // Silences channels [from, to] from `row` on: a release where something sounds.
  void clear(int row, int from, int to) {
    for (int r = row; r < rows; ++r)
      for (int ch = from; ch <= to; ++ch) *at(r, ch) = XmNote{};
    for (int ch = from; ch <= to; ++ch) note(row, ch, "^", 0, 0);
  }
};

void write_drums(Writer* w, Drums style, bool brain) {
  int bar = brain ? 32 : 16;
  int q = bar / 16;  // rows per sixteenth note
  for (int b = 0; b < w->rows; b += bar) {
    bool last_bar = b + bar >= w->rows;
    for (int s = 0; s < 16; ++s) {
      int row = b + s * q;
      bool beat = s % 4 == 0, offbeat = s % 4 == 2;
      switch (style) {
        case DR_NONE:
          break;
        case DR_HATS:
          if (offbeat) w->note(row, CH_HAT, "C-4", IN_HAT, 30);
          else if (s % 2) {
            w->note(row, CH_HAT, "C-4", IN_HAT, 12);
            w->effect(row, CH_HAT, FX_EXTENDED, EX_NOTE_DELAY | 1);  // the swing
          }
          break;
        case DR_LIGHT:
          if (s == 0 && b % 32 == 0) w->note(row, CH_KICK, "C-4", IN_KICK, 50);
          if (offbeat) w->note(row, CH_HAT, "C-4", IN_HAT, 24);
          if (s == 14) {
            w->note(row, CH_HAT, "C-4", IN_OPEN_HAT, 18);
            w->effect(row, CH_HAT, FX_EXTENDED, EX_NOTE_CUT | 5);
          }
          break;
        case DR_BUILD:
        case DR_FULL:
          if (beat) w->note(row, CH_KICK, "C-4", IN_KICK, 62);
          if (style == DR_FULL && (s == 4 || s == 12)) w->note(row, CH_SNARE, "C-4", IN_SNARE, 52);
          if (style == DR_FULL && s == 15 && !last_bar) w->note(row, CH_SNARE, "C-4", IN_SNARE, 14);  // ghost
          if (offbeat) {
            w->note(row, CH_HAT, "C-4", s == 14 ? IN_OPEN_HAT : IN_HAT, 30);
            // The open hat is choked by the next closed one.
            if (s == 14) w->effect(row, CH_HAT, FX_EXTENDED, EX_NOTE_CUT | 5);
          } else if (!beat) {
            w->note(row, CH_HAT, "C-4", IN_HAT, 13);
            w->effect(row, CH_HAT, FX_EXTENDED, EX_NOTE_DELAY | 1);
          }
          break;
        case DR_BRAIN:
          // Half time: the kick keeps every beat for the scene's pulse, the
          // snare only on the third.
          if (beat) w->note(row, CH_KICK, "C-4", IN_KICK, s == 0 ? 62 : 50);
          if (s == 8) w->note(row, CH_SNARE, "C-4", IN_SNARE, 54);
          if (offbeat) w->note(row, CH_HAT, "C-4", IN_HAT, 26);
          if (s == 11) {
            w->note(row, CH_HAT, "C-4", IN_HAT, 16);
            w->effect(row, CH_HAT, FX_EXTENDED, EX_RETRIGGER | 1);  // a roll on every tick
          }
          if (s == 15) {
            w->note(row, CH_HAT, "C-4", IN_OPEN_HAT, 18);
            w->effect(row, CH_HAT, FX_EXTENDED, EX_NOTE_CUT | 2);
          }
          break;
        case DR_HALF:
          if (s == 0 || s == 10) w->note(row, CH_KICK, "C-4", IN_KICK, 60);
          if (s == 8) w->note(row, CH_SNARE, "C-4", IN_SNARE, 50);
          if (s == 7) {
            w->note(row, CH_SNARE, "C-4", IN_SNARE, 12);
            w->effect(row, CH_SNARE, FX_EXTENDED, EX_NOTE_DELAY | 3);
          }
          if (s % 2 == 0) w->note(row, CH_HAT, "C-4", IN_HAT, s % 4 ? 26 : 14);
          break;
      }
    }
  }
}

void write_fill(Writer* w, bool brain) {
  // A snare roll over the last bar: eighths, then sixteenths, then a
  // retrigger that speeds up, growing louder (retrigger with volume up).
  int q = brain ? 2 : 1, start = w->rows - 16 * q;
  for (int s = 0; s < 12; ++s) {
    if (s < 8 && s % 2) continue;
    w->note(start + s * q, CH_SNARE, "C-4", IN_SNARE, 22 + 3 * s);
  }
  w->note(start + 12 * q, CH_SNARE, "C-4", IN_SNARE, 40);
  w->effect(start + 12 * q, CH_SNARE, FX_RETRIGGER, 0xA3);
  for (int s = 13; s < 16; ++s) w->effect(start + s * q, CH_SNARE, FX_RETRIGGER, s == 15 ? 0xA1 : 0xA2);
}

void write_bass(Writer* w, Bass style, const Progression& prog, bool brain) {
  int bar = brain ? 32 : 16;
  for (int b = 0, i = 0; b < w->rows; b += bar, ++i) {
    const char* root = prog.bar[i % 4]->bass;
    std::string up = root;
    up[2] = static_cast<char>(up[2] + 1);  // an octave higher
    const char* next = prog.bar[(i + 1) % 4]->bass;
    switch (style) {
      case BS_NONE:
        break;
      case BS_HOLD:
        w->note(b, CH_BASS, root, IN_BASS, 44);
        if (bar == 16) w->effect(b + 8, CH_BASS, FX_VIBRATO, 0x22);
        break;
      case BS_PUMP:
      case BS_ROLL:
        for (int s = 0; s < 16; s += 2) {
          bool octave = s == 6 || s == 14;
          w->note(b + s, CH_BASS, octave ? up.c_str() : root, IN_BASS, s % 4 ? 40 : 48);
          if (s % 4) w->effect(b + s, CH_BASS, FX_EXTENDED, EX_NOTE_CUT | 4);  // staccato on the off beats
        }
        if (style == BS_ROLL) {
          // The octave on the last eighth slides into the next bar's root, an
          // octave up: a note without instrument under tone portamento.
          std::string to = next;
          to[2] = static_cast<char>(to[2] + 1);
          w->at(b + 14, CH_BASS)->effect = 0;
          w->at(b + 14, CH_BASS)->param = 0;
          XmNote* c = w->at(b + 15, CH_BASS);
          if (c) *c = XmNote{xm_note(to.c_str()), 0, 0, FX_TONE_PORTA, 0x50};
        }
        break;
      case BS_VERSE:
        w->note(b, CH_BASS, root, IN_BASS, 48);
        w->note(b + 6, CH_BASS, root, IN_BASS, 40);
        w->note(b + 10, CH_BASS, up.c_str(), IN_BASS, 40);
        w->effect(b + 11, CH_BASS, FX_TONE_PORTA, 0x20);
        w->at(b + 11, CH_BASS)->note = xm_note(root);  // a slow slide back down
        w->note(b + 14, CH_BASS, "^", 0, 0);
        break;
      case BS_BRAIN:
        // Off the beat, in sixteenths: the kick has the beat to itself.
        for (int beat = 0; beat < 4; ++beat) {
          w->note(b + beat * 8 + 4, CH_BASS, root, IN_BASS, 48);
          w->note(b + beat * 8 + 6, CH_BASS, beat == 3 ? up.c_str() : root, IN_BASS, 38);
          w->effect(b + beat * 8 + 6, CH_BASS, FX_EXTENDED, EX_NOTE_CUT | 2);
        }
        break;
    }
  }
}

// The last note struck on a channel of a pattern (0 when none, or released).
uint8_t last_note(const XmPattern* p, int ch) {
  if (!p) return 0;
  for (int row = p->rows - 1; row >= 0; --row) {
    uint8_t n = p->cells[row * CHANNELS + ch].note;
    if (n) return n == XM_NOTE_OFF ? 0 : n;
  }
  return 0;
}

void write_pad(Writer* w, int volume, Pad style, const Progression& prog, bool brain, const XmPattern* previous) {
  if (volume == 0) return;
  int bar = brain ? 32 : 16;
  for (int b = 0, i = 0; b < w->rows; b += bar, ++i) {
    const Chord& c = *prog.bar[i % 4];
    if (style == PD_STAB) {
      // Chord stabs cut short, on the off beat of the first and third beat.
      for (int off : {4, 20})
        for (int v = 0; v < 3; ++v) {
          w->note(b + off, CH_PAD1 + v, c.pad[v], IN_PAD, volume + 10);
          w->at(b + off, CH_PAD1 + v)->effect = FX_EXTENDED;
          w->at(b + off, CH_PAD1 + v)->param = EX_NOTE_CUT | 3;
        }
      continue;
    }
    // Only the voices that move are struck again; the others sustain, across
    // patterns too, and only take the section's level.
    for (int v = 0; v < 3; ++v) {
      uint8_t sounding = i > 0 ? xm_note(prog.bar[(i - 1) % 4]->pad[v]) : last_note(previous, CH_PAD1 + v);
      int strike = style == PD_SWELL ? volume / 2 : volume;
      if (sounding != xm_note(c.pad[v]))
        w->note(b, CH_PAD1 + v, c.pad[v], IN_PAD, strike);
      else if (b == 0)
        w->at(0, CH_PAD1 + v)->volume = w->v(strike);
      if (style == PD_SWELL)
        // The swell: the volume column slides up by 5 a row (1 on each of
        // the row's 5 later ticks) until the section's level.
        for (int r = 1; r <= (w->v(volume) - w->v(strike)) / 5; ++r) w->column(b + r, CH_PAD1 + v, VC_SLIDE_UP | 1);
    }
  }
}

void write_arp(Writer* w, Arp style, int volume, const Progression& prog, bool brain) {
  if (style == AR_NONE) return;
  int bar = brain ? 32 : 16, q = bar / 16;
  static const int UP_DOWN[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  for (int b = 0, i = 0; b < w->rows; b += bar, ++i) {
    const Chord& c = *prog.bar[i % 4];
    for (int s = 0; s < 16; ++s) {
      if (style == AR_BELL && s % 2) continue;
      int k = style == AR_BELL ? UP_DOWN[(s / 2 + i) % 8] : UP_DOWN[s % 8];
      std::string name = c.arp[k];
      if (style == AR_BELL) name[2] = static_cast<char>(name[2] + 1);
      w->note(b + s * q, CH_ARP, name.c_str(), style == AR_BELL ? IN_BELL : IN_PLUCK,
              volume - (s % 4 ? 4 : 0));
    }
    // The arpeggio wanders across the stereo field, one way a bar, then back.
    w->effect(b, CH_ARP, FX_PAN, i % 2 ? 232 : 24);
    for (int s = 1; s < 16; s += 2) w->effect_if_free(b + s * q, CH_ARP, FX_PAN_SLIDE, i % 2 ? 0x03 : 0x30);
  }
}

// The chip hook: chords played as a fast arpeggio (0xy) on one channel.
void write_hook(Writer* w, Hook style, const Progression& prog, bool brain) {
  if (style == HK_NONE) return;
  int bar = brain ? 32 : 16;
  for (int b = 0, i = 0; b < w->rows; b += bar, ++i) {
    const Chord& c = *prog.bar[i % 4];
    std::string root = c.arp[0];
    auto stab = [&](int row, int volume, int cut) {
      w->note(row, CH_HOOK, root.c_str(), IN_HOOK, volume);
      w->effect(row, CH_HOOK, FX_ARPEGGIO, c.arpeggio);
      if (cut > 0) {
        for (int r = 1; r < cut; ++r) w->effect(row + r, CH_HOOK, FX_ARPEGGIO, c.arpeggio);
        w->effect(row + cut, CH_HOOK, FX_EXTENDED, EX_NOTE_CUT);
      }
    };
    switch (style) {
      case HK_STAB:
        stab(b + 0, 30, 2);
        stab(b + 3, 24, 2);
        stab(b + 6, 28, 3);
        stab(b + 10, 24, 2);
        break;
      case HK_OFFBEAT:
        for (int s = 2; s < 16; s += 4) stab(b + s, s == 14 ? 30 : 24, 1);
        break;
      case HK_RUN: {
        // Climbing through the chord, sliding between its notes, the
        // volume growing towards the next section.
        for (int s = 0; s < 16; s += 4) {
          w->note(b + s, CH_HOOK, c.arp[s / 4], IN_HOOK, 18 + s + 2 * i);
          w->effect(b + s + 2, CH_HOOK, FX_VIBRATO, 0x48);
        }
        break;
      }
      case HK_BRAIN:
        for (int beat = 0; beat < 4; ++beat) {
          int row = b + beat * 8;
          stab(row + 2, beat == 2 ? 30 : 22, 3);
          for (int r = 3; r <= 4; ++r) w->column(row + r, CH_HOOK, VC_SLIDE_DOWN | 2);
        }
        break;
      case HK_NONE:
        break;
    }
  }
}

// Writes a phrase on the lead channel and its echo a dotted eighth later on
// the echo channel, which answers from the other side.
void write_melody(Writer* w, const char* melody, int volume) {
  std::istringstream in(melody);
  std::string token;
  int held = 0;
  bool fading = false;
  int row = 0;
  auto put = [&](int ch, int r, const std::string& t, int ins, int v) {
    if (r >= w->rows) return;
    if (t == "." && fading) {
      w->effect(r, ch, FX_VOLUME_SLIDE, 0x03);
      return;
    }
    if (t == ".") {
      if (held == 3) w->effect_if_free(r, ch, FX_VIBRATO, 0x46);
      else if (held > 3) w->effect_if_free(r, ch, FX_VIBRATO, 0x00);
      return;
    }
    if (t == "^") {
      w->note(r, ch, "^", 0, 0);
      return;
    }
    if (t == "~") {
      w->effect(r, ch, FX_VOLUME_SLIDE, 0x03);
      return;
    }
    if (t == "=") {
      w->effect(r, ch, FX_EXTENDED, EX_NOTE_CUT | 3);
      return;
    }
    std::string name = t;
    bool slide = name[0] == '/';
    if (slide) name = name.substr(1);
    bool late = name.back() == '\'';
    if (late) name.pop_back();
    w->note(r, ch, name.c_str(), ins, v);
    if (slide) {
      // A slide keeps the note sounding: no instrument, no new volume.
      w->at(r, ch)->instrument = 0;
      w->at(r, ch)->volume = 0;
      w->effect(r, ch, FX_TONE_PORTA, 0x28);
    }
    if (late) w->effect(r, ch, FX_EXTENDED, EX_NOTE_DELAY | 3);
  };
  std::vector<std::string> tokens;
  while (in >> token)
    if (token != "|") tokens.push_back(token);
  // A fade lasts over the rows that hold after it.
  for (const std::string& t : tokens) {
    held = t == "." ? held + 1 : 0;
    put(CH_LEAD, row, t, IN_LEAD, volume);
    fading = t == "~" || (fading && t == ".");
    ++row;
  }
  row = 3;
  held = 0;
  fading = false;
  for (const std::string& t : tokens) {
    held = t == "." ? held + 1 : 0;
    if (t != "~" && t != "=") put(CH_ECHO, row, t, IN_ECHO, volume * 5 / 8);
    ++row;
  }
}

// Level of each position in percent of the written volumes: the breaks
// draw back so that the drops stand out.
const int SECTION_LEVEL[SONG_POSITIONS] = {
    100, 85, 100, 100, 100, 100, 58, 90, 90, 80,   // 0..9
    90, 90, 60, 66, 100, 100, 100, 100, 78, 62,    // 10..19
    100, 100, 100, 100, 100, 100, 92, 92, 88, 100,  // 20..29
    100, 100, 100, 100, 60, 68, 68, 66, 64, 72,     // 30..39
    100,                                            // 40
};

XmPattern section_pattern(int position, const XmPattern* previous) {
  const Section& s = SECTIONS[position];
  const int rows = SONG_ROWS[position];
  XmPattern p = xm_pattern(rows, CHANNELS);
  Writer w = {&p, rows, SECTION_LEVEL[position]};
  bool brain = s.drums == DR_BRAIN;
  write_drums(&w, s.drums, brain);
  if (s.fill) write_fill(&w, brain);
  write_bass(&w, s.bass, *s.prog, brain);
  write_pad(&w, s.pad, s.pad_style, *s.prog, brain, previous);
  write_arp(&w, s.arp, s.arp_volume, *s.prog, brain);
  write_hook(&w, s.hook, *s.prog, brain);
  if (s.lead) write_melody(&w, phrase(s.lead), s.lead_volume);
  if (s.crash) w.note(0, CH_FX, "C-4", IN_CRASH, 30);

  // What happens where the scenes change inside a pattern.
  auto hit = [&](int row, const Chord& chord, int crash) {
    w.clear(row, CH_KICK, CH_ECHO);
    if (crash) w.note(row, CH_FX, "C-4", IN_CRASH, crash);
    w.note(row, CH_KICK, "C-4", IN_KICK, 54);
    w.note(row, CH_BASS, chord.bass, IN_BASS, 44);
    for (int v = 0; v < 3; ++v) w.note(row, CH_PAD1 + v, chord.pad[v], IN_PAD, 30);
    std::string bell = chord.arp[0];
    bell[2] = static_cast<char>(bell[2] + 1);
    w.note(row, CH_ARP, bell.c_str(), IN_BELL, 30);
  };
  // A bell answering from alternate sides over the rows after a hit.
  auto bells = [&](int row, std::initializer_list<const char*> names, int volume) {
    int k = 0;
    for (const char* n : names) {
      w.note(row + 8 * k, CH_ARP, n, IN_BELL, volume - 2 * k);
      w.effect(row + 8 * k, CH_ARP, FX_PAN, k % 2 ? 200 : 56);
      ++k;
    }
  };
  switch (position) {
    case 0:  // the plucks come in halfway, the riser into the logo
      for (int r = 0; r < 32; ++r) *w.at(r, CH_ARP) = XmNote{};
      w.note(46, CH_FX, "C-4", IN_RISER, 34);
      w.effect(46, CH_FX, FX_PAN, 128);
      for (int r = 47; r < 64; ++r) w.effect(r, CH_FX, FX_PAN_SLIDE, r % 8 < 4 ? 0x40 : 0x04);
      break;
    case 2:  // the build: the kick drops out for the last beat
      for (int r = 60; r < 64; ++r) *w.at(r, CH_KICK) = XmNote{};
      break;
    case 5:  // the spike leaves, the picture emerges from white and holds
      hit(32, AM, 40);
      bells(40, {"E-6", "C-6", "A-5"}, 22);
      break;
    case 6:
      w.note(46, CH_FX, "C-4", IN_RISER, 38);
      break;
    case 9:  // the prince fades out: the pad is left, and a rise into the brain
      w.clear(32, CH_KICK, CH_BASS);
      w.clear(32, CH_LEAD, CH_ECHO);
      for (int v = 0; v < 3; ++v)
        for (int r = 36; r < rows; ++r) w.column(r, CH_PAD1 + v, VC_SLIDE_DOWN | 1);
      w.note(32, CH_FX, "C-4", IN_RISER, 40);
      break;
    case 10:
      w.effect(0, CH_FX, FX_SPEED, SONG_BRAIN_SPEED);
      break;
    case 12:
      w.effect(0, CH_FX, FX_SPEED, SONG_SPEED);
      break;
    case 13:  // two transition pictures
      hit(32, AM, 40);
      hit(48, F, 28);
      bells(56, {"C-6"}, 22);
      break;
    case 18:  // the feedback's lead fades as the position ends
      for (int r = 48; r < 64; ++r) w.effect_if_free(r, CH_LEAD, FX_VOLUME_SLIDE, 0x01);
      break;
    case 19:  // the feedback fades: the pad thins out, one last bell
      for (int v = 0; v < 3; ++v)
        for (int r = 1; r < rows; ++r) w.column(r, CH_PAD1 + v, VC_SLIDE_DOWN | 1);
      w.note(0, CH_FX, "C-4", IN_RISER, 36);
      break;
    case 21:  // the portrait, then its zoom
      hit(32, AM, 40);
      bells(40, {"E-6"}, 22);
      w.note(47, CH_FX, "C-4", IN_RISER, 38);
      w.note(56, CH_SNARE, "C-4", IN_SNARE, 24);
      w.effect(56, CH_SNARE, FX_RETRIGGER, 0xA3);
      for (int r = 57; r < 64; ++r) w.effect(r, CH_SNARE, FX_RETRIGGER, r < 61 ? 0xA2 : 0xA1);
      break;
    case 25:  // the second picture
      hit(48, AM, 40);
      w.note(40, CH_SNARE, "C-4", IN_SNARE, 26);
      for (int r = 40; r < 48; ++r) w.effect(r, CH_SNARE, FX_RETRIGGER, r < 44 ? 0xA3 : 0xA2);
      bells(52, {"E-6"}, 20);
      break;
    case 34:  // the title: the home chord, and a bell from each side
      bells(8, {"E-6", "C-6", "A-5"}, 24);
      break;
    case 39: {  // the cadence under the last phrase, A minor where the last picture appears, the fade
      std::vector<XmNote> lead;
      for (int r = 32; r < rows; ++r) lead.push_back(*w.at(r, CH_LEAD));
      hit(32, AM, 30);
      for (int r = 32; r < rows; ++r) *w.at(r, CH_LEAD) = lead[static_cast<size_t>(r - 32)];
      for (int ch : {CH_BASS, CH_PAD1, CH_PAD2, CH_PAD3, CH_ARP, CH_FX})
        for (int r = 33; r < 40; ++r) w.effect_if_free(r, ch, FX_VOLUME_SLIDE, ch == CH_BASS ? 0x03 : 0x02);
      bells(36, {"E-6"}, 16);
      for (int r = 37; r < 40; ++r) w.effect(r, CH_ARP, FX_VOLUME_SLIDE, 0x02);
      for (int ch = CH_BASS; ch <= CH_ECHO; ++ch)
        if (ch != CH_LEAD) w.note(40, ch, "^", 0, 0);
      break;
    }
    case 40:  // silence: the song's end, never heard in the show
      for (int ch = 0; ch < CHANNELS; ++ch) w.note(0, ch, "^", 0, 0);
      break;
    default:
      break;
  }
  return p;
}

bool same_pattern(const XmPattern& a, const XmPattern& b) {
  return a.rows == b.rows && std::memcmp(a.cells.data(), b.cells.data(), a.cells.size() * sizeof(XmNote)) == 0;
}

XmInstrument instrument(const char* name, XmSample sample, int volume, int panning) {
  XmInstrument ins;
  ins.name = name;
  sample.volume = static_cast<uint8_t>(volume);
  sample.panning = static_cast<uint8_t>(panning);
  ins.samples.push_back(sample);
  return ins;
}

void envelope(XmInstrument* ins, std::vector<XmEnvelopePoint> points, int sustain, int fadeout) {
  ins->volume_envelope.points = points;
  ins->volume_envelope.flags = XM_ENV_ON | (sustain >= 0 ? XM_ENV_SUSTAIN : 0);
  ins->volume_envelope.sustain = static_cast<uint8_t>(sustain < 0 ? 0 : sustain);
  ins->fadeout = static_cast<uint16_t>(fadeout);
}

// A panning envelope that loops between its second and last points.
void pan_sweep(XmInstrument* ins, std::vector<XmEnvelopePoint> points) {
  ins->panning_envelope.points = points;
  ins->panning_envelope.flags = XM_ENV_ON | XM_ENV_LOOP;
  ins->panning_envelope.loop_start = 1;
  ins->panning_envelope.loop_end = static_cast<uint8_t>(points.size() - 1);
}

}  // namespace

const char* song_lead_at(int position) {
  return position >= 0 && position < SONG_POSITIONS ? SECTIONS[position].lead : nullptr;
}

XmSong groove_song() {
  XmSong song;
  song.name = "groove";
  song.channels = CHANNELS;
  song.speed = SONG_SPEED;
  song.bpm = SONG_BPM;
  // After the outro the song goes on from the first full groove.
  song.restart = 2;
  XmPattern previous;
  for (int pos = 0; pos < SONG_POSITIONS; ++pos) {
    XmPattern p = section_pattern(pos, pos > 0 ? &previous : nullptr);
    previous = p;
    size_t index = song.patterns.size();
    for (size_t k = 0; k < song.patterns.size(); ++k)
      if (same_pattern(song.patterns[k], p)) index = k;
    if (index == song.patterns.size()) song.patterns.push_back(p);
    song.orders.push_back(static_cast<uint8_t>(index));
  }
  XmInstrument kick = instrument("kick", synth_kick(), 64, CHANNEL_PAN[CH_KICK]);
  envelope(&kick, {{0, 64}, {6, 60}, {20, 36}, {40, 0}}, -1, 0);
  XmInstrument snare = instrument("snare", synth_snare(), 62, CHANNEL_PAN[CH_SNARE]);
  envelope(&snare, {{0, 64}, {4, 52}, {24, 0}}, -1, 0);
  XmInstrument hat = instrument("closed hat", synth_hat(false), 44, CHANNEL_PAN[CH_HAT]);
  envelope(&hat, {{0, 64}, {2, 40}, {6, 0}}, -1, 0);
  XmInstrument open_hat = instrument("open hat", synth_hat(true), 40, 96);
  envelope(&open_hat, {{0, 64}, {8, 40}, {30, 0}}, -1, 0);
  XmInstrument crash = instrument("crash", synth_crash(), 46, 96);
  pan_sweep(&crash, {{0, 32}, {20, 24}, {60, 40}});
  XmInstrument riser = instrument("riser", synth_riser(), 46, 128);
  XmInstrument bass = instrument("bass", synth_bass(), 64, CHANNEL_PAN[CH_BASS]);
  envelope(&bass, {{0, 64}, {4, 56}, {40, 44}}, 2, 4096);
  XmInstrument pad = instrument("pad", synth_pad(), 58, 128);
  envelope(&pad, {{0, 0}, {24, 64}, {120, 56}}, 2, 400);
  pan_sweep(&pad, {{0, 32}, {60, 24}, {180, 40}});
  XmInstrument lead = instrument("lead", synth_lead(), 52, CHANNEL_PAN[CH_LEAD]);
  envelope(&lead, {{0, 0}, {2, 64}, {14, 48}}, 2, 1200);
  lead.vibrato_sweep = 60;
  lead.vibrato_depth = 3;
  lead.vibrato_rate = 10;
  XmInstrument pluck = instrument("pluck", synth_pluck(), 60, CHANNEL_PAN[CH_ARP]);
  XmInstrument bell = instrument("bell", synth_bell(), 56, 80);
  envelope(&bell, {{0, 64}, {10, 48}, {60, 24}, {140, 0}}, -1, 0);
  pan_sweep(&bell, {{0, 32}, {30, 20}, {90, 44}});
  XmInstrument hook = instrument("hook", synth_hook(), 48, CHANNEL_PAN[CH_HOOK]);
  envelope(&hook, {{0, 64}, {3, 48}, {12, 36}}, 2, 2400);
  XmInstrument echo = instrument("echo", synth_lead(), 40, CHANNEL_PAN[CH_ECHO]);
  envelope(&echo, {{0, 0}, {4, 56}, {20, 32}}, 2, 1600);
  song.instruments = {kick, snare, hat, open_hat, crash, riser, bass, pad, lead, pluck, bell, hook, echo};
  return song;
}

}  // namespace vexil::tools
