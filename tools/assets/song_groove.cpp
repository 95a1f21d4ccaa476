// The show's song: sections, chords, grooves and melodies in A minor at 130 BPM, laid out in XM patterns.
#include "assets/song_groove.h"

#include <cstring>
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
    {37, 0, "second end picture"},
    {38, 0, "third end picture"},
    {39, 32, "last picture"},
};
const int SONG_MARK_COUNT = sizeof SONG_MARKS / sizeof SONG_MARKS[0];

namespace {

constexpr int CHANNELS = 10;
constexpr int ROWS = 64;

// Channels.
enum { CH_KICK, CH_SNARE, CH_HAT, CH_BASS, CH_PAD1, CH_PAD2, CH_PAD3, CH_LEAD, CH_ARP, CH_FX };
// Instruments, numbered as in the module.
enum {
  IN_KICK = 1, IN_SNARE, IN_HAT, IN_OPEN_HAT, IN_CRASH, IN_RISER, IN_BASS, IN_PAD, IN_LEAD, IN_PLUCK, IN_BELL
};

struct Chord {
  const char* pad[3];
  const char* bass;
  const char* arp[4];
};

const Chord AM = {{"A-3", "C-4", "E-4"}, "A-2", {"A-4", "C-5", "E-5", "A-5"}};
const Chord F = {{"A-3", "C-4", "F-4"}, "F-2", {"F-4", "A-4", "C-5", "F-5"}};
const Chord C = {{"G-3", "C-4", "E-4"}, "C-3", {"C-5", "E-5", "G-5", "C-6"}};
const Chord G = {{"G-3", "B-3", "D-4"}, "G-2", {"G-4", "B-4", "D-5", "G-5"}};
const Chord EM = {{"G-3", "B-3", "E-4"}, "E-2", {"E-4", "G-4", "B-4", "E-5"}};

// Four chords, one a bar (in the brain section two bars a pattern: the
// first two chords are used).
struct Progression {
  const Chord* bar[4];
};
const Progression PROG_A = {{&AM, &F, &C, &G}};
const Progression PROG_B = {{&AM, &EM, &F, &G}};
const Progression PROG_C = {{&F, &G, &EM, &AM}};
const Progression PROG_END = {{&F, &G, &AM, &AM}};
const Progression PROG_BRAIN1 = {{&AM, &F, &AM, &F}};
const Progression PROG_BRAIN2 = {{&C, &G, &C, &G}};

// Melodies: one token a row, "." holds, "^" releases.
const char* const LEAD_A =
    "E-5 . . . C-5 . D-5 . E-5 . . . A-4 . . . "
    "F-5 . E-5 . C-5 . . . A-4 . C-5 . . . . . "
    "G-5 . . . E-5 . C-5 . D-5 . E-5 . G-5 . . . "
    "D-5 . . . . . B-4 . D-5 . . . ^ . . . ";
const char* const LEAD_A2 =
    "E-5 . . . C-5 . D-5 . E-5 . . . A-5 . G-5 . "
    "F-5 . E-5 . C-5 . . . A-4 . C-5 . F-5 . . . "
    "G-5 . . . E-5 . C-5 . D-5 . E-5 . G-5 . . . "
    "D-5 . B-4 . G-4 . . . A-4 . B-4 . D-5 . E-5 . ";
const char* const LEAD_B =
    "A-4 . . . . . . . C-5 . . . B-4 . A-4 . "
    "G-4 . . . . . . . E-4 . . . G-4 . B-4 . "
    "C-5 . . . . . . . A-4 . . . C-5 . F-5 . "
    "E-5 . . . . . D-5 . . . . . ^ . . . ";
const char* const LEAD_B2 =
    "A-4 . . . . . . . C-5 . . . B-4 . A-4 . "
    "G-4 . . . . . . . E-4 . . . G-4 . B-4 . "
    "C-5 . . . . . . . A-4 . . . C-5 . F-5 . "
    "D-5 . . . B-4 . . . G-4 . . . ^ . . . ";
const char* const LEAD_C =
    "A-5 . . . G-5 . F-5 . E-5 . F-5 . . . C-5 . "
    "D-5 . . . G-5 . . . B-4 . D-5 . G-5 . . . "
    "E-5 . . . G-5 . B-5 . . . G-5 . E-5 . . . "
    "A-5 . . . . . E-5 . C-5 . . . A-4 . . . ";
const char* const LEAD_C2 =
    "A-5 . . . G-5 . F-5 . E-5 . F-5 . . . C-5 . "
    "D-5 . . . G-5 . . . B-4 . D-5 . G-5 . . . "
    "E-5 . . . G-5 . B-5 . . . G-5 . E-5 . . . "
    "A-5 . G-5 . E-5 . C-5 . D-5 . E-5 . . . ^ . ";

enum Drums { DR_NONE, DR_HATS, DR_BUILD, DR_FULL, DR_HALF, DR_LIGHT, DR_BRAIN };
enum Bass { BS_NONE, BS_HOLD, BS_PUMP, BS_VERSE, BS_BRAIN };
enum Arp { AR_NONE, AR_PLUCK, AR_BELL };

struct Section {
  const Progression* prog;
  Drums drums;
  Bass bass;
  int pad;           // pad volume, 0 for none
  const char* lead;  // melody or null
  int lead_volume;
  Arp arp;
  int arp_volume;
  bool crash;  // a crash on the first row
  bool fill;   // a snare roll in the last bar
};

// The order list: one section a song position.
const Section SECTIONS[41] = {
    /* 0 opening      */ {&PROG_A, DR_NONE, BS_NONE, 26, nullptr, 0, AR_PLUCK, 12, false, false},
    /* 1 logo         */ {&PROG_A, DR_HATS, BS_HOLD, 26, nullptr, 0, AR_PLUCK, 18, true, false},
    /* 2 star         */ {&PROG_A, DR_BUILD, BS_PUMP, 24, nullptr, 0, AR_PLUCK, 22, true, true},
    /* 3 spike        */ {&PROG_A, DR_FULL, BS_PUMP, 22, LEAD_A, 38, AR_PLUCK, 12, true, false},
    /* 4              */ {&PROG_A, DR_FULL, BS_PUMP, 22, LEAD_A2, 38, AR_PLUCK, 12, false, false},
    /* 5 picture      */ {&PROG_A, DR_FULL, BS_PUMP, 22, LEAD_A, 38, AR_PLUCK, 12, false, false},
    /* 6 fade         */ {&PROG_A, DR_NONE, BS_HOLD, 26, nullptr, 0, AR_BELL, 20, false, false},
    /* 7 prince       */ {&PROG_B, DR_HALF, BS_VERSE, 22, LEAD_B, 36, AR_NONE, 0, true, false},
    /* 8              */ {&PROG_B, DR_HALF, BS_VERSE, 22, LEAD_B2, 36, AR_PLUCK, 12, false, false},
    /* 9              */ {&PROG_B, DR_HALF, BS_VERSE, 22, LEAD_B, 36, AR_PLUCK, 12, false, false},
    /* 10 brain       */ {&PROG_BRAIN1, DR_BRAIN, BS_BRAIN, 16, nullptr, 0, AR_PLUCK, 16, true, false},
    /* 11             */ {&PROG_BRAIN2, DR_BRAIN, BS_BRAIN, 16, nullptr, 0, AR_PLUCK, 18, false, true},
    /* 12 glass ball  */ {&PROG_C, DR_LIGHT, BS_HOLD, 24, nullptr, 0, AR_BELL, 22, true, false},
    /* 13             */ {&PROG_C, DR_LIGHT, BS_HOLD, 24, nullptr, 0, AR_BELL, 22, false, false},
    /* 14 radio       */ {&PROG_C, DR_FULL, BS_PUMP, 22, LEAD_C, 38, AR_PLUCK, 12, true, false},
    /* 15             */ {&PROG_C, DR_FULL, BS_PUMP, 22, LEAD_C2, 38, AR_PLUCK, 12, false, false},
    /* 16             */ {&PROG_A, DR_FULL, BS_PUMP, 22, LEAD_A, 38, AR_PLUCK, 12, false, false},
    /* 17             */ {&PROG_C, DR_FULL, BS_PUMP, 22, LEAD_C2, 38, AR_PLUCK, 12, false, true},
    /* 18 feedback    */ {&PROG_B, DR_HATS, BS_HOLD, 26, nullptr, 0, AR_BELL, 20, true, false},
    /* 19             */ {&PROG_B, DR_HATS, BS_HOLD, 26, nullptr, 0, AR_BELL, 18, false, false},
    /* 20 puzzle      */ {&PROG_A, DR_FULL, BS_PUMP, 20, nullptr, 0, AR_PLUCK, 24, true, false},
    /* 21             */ {&PROG_A, DR_FULL, BS_PUMP, 20, nullptr, 0, AR_PLUCK, 24, false, false},
    /* 22 split       */ {&PROG_A, DR_FULL, BS_PUMP, 22, LEAD_A, 38, AR_PLUCK, 12, true, false},
    /* 23             */ {&PROG_A, DR_FULL, BS_PUMP, 22, LEAD_A2, 38, AR_PLUCK, 12, false, false},
    /* 24             */ {&PROG_C, DR_FULL, BS_PUMP, 22, LEAD_C, 38, AR_PLUCK, 12, false, false},
    /* 25             */ {&PROG_C, DR_FULL, BS_PUMP, 22, LEAD_C2, 38, AR_PLUCK, 12, false, false},
    /* 26 whirl       */ {&PROG_B, DR_HALF, BS_VERSE, 22, LEAD_B, 36, AR_NONE, 0, true, false},
    /* 27             */ {&PROG_B, DR_HALF, BS_VERSE, 22, LEAD_B2, 36, AR_PLUCK, 12, false, false},
    /* 28             */ {&PROG_B, DR_HALF, BS_VERSE, 22, nullptr, 0, AR_BELL, 20, false, true},
    /* 29 house       */ {&PROG_C, DR_FULL, BS_PUMP, 22, LEAD_C, 38, AR_PLUCK, 14, true, false},
    /* 30             */ {&PROG_C, DR_FULL, BS_PUMP, 22, LEAD_C2, 38, AR_PLUCK, 14, false, false},
    /* 31             */ {&PROG_A, DR_FULL, BS_PUMP, 22, LEAD_A, 38, AR_PLUCK, 14, false, false},
    /* 32             */ {&PROG_A, DR_FULL, BS_PUMP, 22, LEAD_A2, 38, AR_PLUCK, 14, false, false},
    /* 33             */ {&PROG_C, DR_FULL, BS_PUMP, 22, LEAD_C2, 38, AR_PLUCK, 14, false, true},
    /* 34 closing     */ {&PROG_END, DR_NONE, BS_HOLD, 26, nullptr, 0, AR_BELL, 20, true, false},
    /* 35 end1        */ {&PROG_B, DR_HATS, BS_VERSE, 22, LEAD_B, 28, AR_NONE, 0, false, false},
    /* 36             */ {&PROG_B, DR_HATS, BS_VERSE, 22, LEAD_B2, 28, AR_NONE, 0, false, false},
    /* 37 end2        */ {&PROG_B, DR_HATS, BS_HOLD, 22, nullptr, 0, AR_PLUCK, 18, false, false},
    /* 38 end3        */ {&PROG_C, DR_NONE, BS_HOLD, 24, nullptr, 0, AR_BELL, 18, false, false},
    /* 39 last        */ {&PROG_END, DR_NONE, BS_HOLD, 24, nullptr, 0, AR_BELL, 18, false, false},
    /* 40 outro       */ {&PROG_END, DR_NONE, BS_NONE, 0, nullptr, 0, AR_NONE, 0, false, false},
};

uint8_t vol(int v) { return static_cast<uint8_t>(0x10 + (v < 0 ? 0 : v > 64 ? 64 : v)); }

struct Writer {
  XmPattern* p;
  void note(int row, int ch, const char* name, int ins, int volume) {
    if (row < 0 || row >= ROWS) return;
    XmNote* c = xm_cell(p, CHANNELS, row, ch);
    c->note = std::strcmp(name, "^") == 0 ? XM_NOTE_OFF : xm_note(name);
    c->instrument = c->note == XM_NOTE_OFF ? 0 : static_cast<uint8_t>(ins);
    c->volume = c->note == XM_NOTE_OFF ? 0 : vol(volume);
  }
  void effect(int row, int ch, uint8_t command, uint8_t param) {
    XmNote* c = xm_cell(p, CHANNELS, row, ch);
    c->effect = command;
    c->param = param;
  }
  // Silences channels [from, to] from `row` on: a release where something sounds.
  void clear(int row, int from, int to) {
    for (int r = row; r < ROWS; ++r)
      for (int ch = from; ch <= to; ++ch) *xm_cell(p, CHANNELS, r, ch) = XmNote{};
    for (int ch = from; ch <= to; ++ch) note(row, ch, "^", 0, 0);
  }
};

void write_drums(Writer* w, Drums style, bool brain) {
  int bar = brain ? 32 : 16;
  int q = bar / 16;  // rows per sixteenth note
  for (int b = 0; b < ROWS; b += bar) {
    for (int s = 0; s < 16; ++s) {
      int row = b + s * q;
      bool beat = s % 4 == 0, offbeat = s % 4 == 2;
      switch (style) {
        case DR_NONE:
          break;
        case DR_HATS:
          if (offbeat) w->note(row, CH_HAT, "C-4", IN_HAT, 26);
          else if (s % 2) w->note(row, CH_HAT, "C-4", IN_HAT, 10);
          break;
        case DR_LIGHT:
          if (s == 0 && b % 32 == 0) w->note(row, CH_KICK, "C-4", IN_KICK, 46);
          if (offbeat) w->note(row, CH_HAT, "C-4", IN_HAT, 22);
          if (s == 14) w->note(row, CH_HAT, "C-4", IN_OPEN_HAT, 14);
          break;
        case DR_BUILD:
        case DR_FULL:
        case DR_BRAIN:
          if (beat) w->note(row, CH_KICK, "C-4", IN_KICK, 60);
          if (style != DR_BUILD && (s == 4 || s == 12)) w->note(row, CH_SNARE, "C-4", IN_SNARE, 46);
          if (offbeat) w->note(row, CH_HAT, "C-4", s == 14 ? IN_OPEN_HAT : IN_HAT, 28);
          else if (!beat) w->note(row, CH_HAT, "C-4", IN_HAT, 12);
          break;
        case DR_HALF:
          if (s == 0 || s == 10) w->note(row, CH_KICK, "C-4", IN_KICK, 58);
          if (s == 8) w->note(row, CH_SNARE, "C-4", IN_SNARE, 46);
          if (s % 2 == 0) w->note(row, CH_HAT, "C-4", IN_HAT, s % 4 ? 24 : 14);
          break;
      }
    }
  }
}

void write_fill(Writer* w, bool brain) {
  // A snare roll over the last bar (the last two beats in sixteenths), growing louder.
  int q = brain ? 2 : 1, start = ROWS - 16 * q;
  for (int s = 0; s < 16; ++s) {
    if (s < 8 && s % 2) continue;
    w->note(start + s * q, CH_SNARE, "C-4", IN_SNARE, 20 + 2 * s);
  }
}

void write_bass(Writer* w, Bass style, const Progression& prog, bool brain) {
  int bar = brain ? 32 : 16;
  for (int b = 0, i = 0; b < ROWS; b += bar, ++i) {
    const char* root = prog.bar[i]->bass;
    std::string up = root;
    up[2] = static_cast<char>(up[2] + 1);  // an octave higher
    switch (style) {
      case BS_NONE:
        break;
      case BS_HOLD:
        w->note(b, CH_BASS, root, IN_BASS, 40);
        break;
      case BS_PUMP:
        for (int s = 0; s < 16; s += 2) w->note(b + s, CH_BASS, (s == 6 || s == 14) ? up.c_str() : root, IN_BASS, s % 4 ? 36 : 44);
        break;
      case BS_VERSE:
        w->note(b, CH_BASS, root, IN_BASS, 44);
        w->note(b + 6, CH_BASS, root, IN_BASS, 36);
        w->note(b + 10, CH_BASS, up.c_str(), IN_BASS, 36);
        w->note(b + 14, CH_BASS, "^", 0, 0);
        break;
      case BS_BRAIN:
        // Off the beat, in sixteenths: the kick has the beat to itself.
        for (int beat = 0; beat < 4; ++beat) {
          w->note(b + beat * 8 + 4, CH_BASS, root, IN_BASS, 44);
          w->note(b + beat * 8 + 6, CH_BASS, beat == 3 ? up.c_str() : root, IN_BASS, 34);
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

void write_pad(Writer* w, int volume, const Progression& prog, bool brain, const XmPattern* previous) {
  if (volume == 0) return;
  int bar = brain ? 32 : 16;
  for (int b = 0, i = 0; b < ROWS; b += bar, ++i) {
    const Chord& c = *prog.bar[i];
    // Only the voices that move are struck again; the others sustain, across
    // patterns too, and only take the section's level.
    for (int v = 0; v < 3; ++v) {
      uint8_t sounding = i > 0 ? xm_note(prog.bar[i - 1]->pad[v]) : last_note(previous, CH_PAD1 + v);
      if (sounding != xm_note(c.pad[v]))
        w->note(b, CH_PAD1 + v, c.pad[v], IN_PAD, volume);
      else if (b == 0)
        xm_cell(w->p, CHANNELS, 0, CH_PAD1 + v)->volume = vol(volume);
    }
  }
}

void write_arp(Writer* w, Arp style, int volume, const Progression& prog, bool brain) {
  if (style == AR_NONE) return;
  int bar = brain ? 32 : 16, q = bar / 16;
  static const int UP_DOWN[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  for (int b = 0, i = 0; b < ROWS; b += bar, ++i) {
    const Chord& c = *prog.bar[i];
    for (int s = 0; s < 16; ++s) {
      if (style == AR_BELL && s % 2) continue;
      int k = style == AR_BELL ? UP_DOWN[(s / 2 + i) % 8] : UP_DOWN[s % 8];
      std::string name = c.arp[k];
      if (style == AR_BELL) name[2] = static_cast<char>(name[2] + 1);
      w->note(b + s * q, CH_ARP, name.c_str(), style == AR_BELL ? IN_BELL : IN_PLUCK,
              volume - (s % 4 ? 4 : 0));
    }
  }
}

void write_melody(Writer* w, const char* melody, int volume) {
  std::istringstream in(melody);
  std::string token;
  for (int row = 0; row < ROWS && in >> token; ++row)
    if (token != ".") w->note(row, CH_LEAD, token.c_str(), IN_LEAD, volume);
}

XmPattern section_pattern(int position, const XmPattern* previous) {
  const Section& s = SECTIONS[position];
  XmPattern p = xm_pattern(ROWS, CHANNELS);
  Writer w = {&p};
  bool brain = s.drums == DR_BRAIN;
  write_drums(&w, s.drums, brain);
  if (s.fill) write_fill(&w, brain);
  write_bass(&w, s.bass, *s.prog, brain);
  write_pad(&w, s.pad, *s.prog, brain, previous);
  write_arp(&w, s.arp, s.arp_volume, *s.prog, brain);
  if (s.lead) write_melody(&w, s.lead, s.lead_volume);
  if (s.crash) w.note(0, CH_FX, "C-4", IN_CRASH, 34);

  // What happens where the scenes change inside a pattern.
  auto hit = [&](int row, const Chord& chord, int crash) {
    w.clear(row, CH_KICK, CH_FX);
    if (crash) w.note(row, CH_FX, "C-4", IN_CRASH, crash);
    w.note(row, CH_KICK, "C-4", IN_KICK, 50);
    w.note(row, CH_BASS, chord.bass, IN_BASS, 40);
    for (int v = 0; v < 3; ++v) w.note(row, CH_PAD1 + v, chord.pad[v], IN_PAD, 26);
    std::string bell = chord.arp[0];
    bell[2] = static_cast<char>(bell[2] + 1);
    w.note(row, CH_ARP, bell.c_str(), IN_BELL, 28);
  };
  switch (position) {
    case 0:  // the plucks come in halfway
      for (int r = 0; r < 32; ++r) *xm_cell(&p, CHANNELS, r, CH_ARP) = XmNote{};
      w.note(46, CH_FX, "C-4", IN_RISER, 30);
      break;
    case 5:  // the spike leaves, the picture emerges from white and holds
      hit(32, AM, 36);
      w.note(40, CH_ARP, "E-6", IN_BELL, 20);
      w.note(48, CH_ARP, "C-6", IN_BELL, 18);
      w.note(56, CH_ARP, "A-5", IN_BELL, 16);
      break;
    case 6:
      w.note(46, CH_FX, "C-4", IN_RISER, 34);
      break;
    case 9:  // the prince fades out: only the pad is left, then a rise into the brain
      w.clear(32, CH_KICK, CH_BASS);
      w.clear(32, CH_LEAD, CH_FX);
      w.note(46, CH_FX, "C-4", IN_RISER, 36);
      break;
    case 10:
      w.effect(0, CH_FX, 0x0F, SONG_BRAIN_SPEED);
      break;
    case 12:
      w.effect(0, CH_FX, 0x0F, SONG_SPEED);
      break;
    case 13:  // two transition pictures
      hit(32, AM, 36);
      hit(48, F, 24);
      w.note(56, CH_ARP, "C-6", IN_BELL, 20);
      break;
    case 19:  // the feedback fades: the pad thins out bar by bar
      for (int b = 0; b < 4; ++b)
        for (int v = 0; v < 3; ++v) xm_cell(&p, CHANNELS, b * 16, CH_PAD1 + v)->volume = vol(26 - 6 * b);
      w.clear(32, CH_KICK, CH_HAT);
      w.note(46, CH_FX, "C-4", IN_RISER, 30);
      break;
    case 21:  // the portrait, then its zoom
      hit(32, AM, 36);
      w.note(40, CH_ARP, "E-6", IN_BELL, 20);
      w.note(47, CH_FX, "C-4", IN_RISER, 34);
      for (int r = 56; r < 64; ++r) w.note(r, CH_SNARE, "C-4", IN_SNARE, 20 + 3 * (r - 56));
      break;
    case 25:  // the second picture
      hit(48, AM, 36);
      for (int r = 40; r < 48; ++r) w.note(r, CH_SNARE, "C-4", IN_SNARE, 22 + 3 * (r - 40));
      break;
    case 39:  // the last picture on the home chord
      hit(32, AM, 30);
      w.note(40, CH_ARP, "E-6", IN_BELL, 18);
      w.note(48, CH_ARP, "C-6", IN_BELL, 16);
      w.note(56, CH_ARP, "A-5", IN_BELL, 14);
      break;
    case 40:  // the end: one chord that dies away, then silence
      hit(0, AM, 30);
      w.note(8, CH_ARP, "E-6", IN_BELL, 16);
      w.note(16, CH_ARP, "C-6", IN_BELL, 12);
      w.note(24, CH_BASS, "^", 0, 0);
      for (int v = 0; v < 3; ++v) w.note(32, CH_PAD1 + v, "^", 0, 0);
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
  ins->volume_envelope.flags = XM_ENV_ON | XM_ENV_SUSTAIN;
  ins->volume_envelope.sustain = static_cast<uint8_t>(sustain);
  ins->fadeout = static_cast<uint16_t>(fadeout);
}

}  // namespace

XmSong groove_song() {
  XmSong song;
  song.name = "groove";
  song.channels = CHANNELS;
  song.speed = SONG_SPEED;
  song.bpm = SONG_BPM;
  // After the outro the song goes on from the first full groove.
  song.restart = 2;
  XmPattern previous;
  for (int pos = 0; pos < 41; ++pos) {
    XmPattern p = section_pattern(pos, pos > 0 ? &previous : nullptr);
    previous = p;
    size_t index = song.patterns.size();
    for (size_t k = 0; k < song.patterns.size(); ++k)
      if (same_pattern(song.patterns[k], p)) index = k;
    if (index == song.patterns.size()) song.patterns.push_back(p);
    song.orders.push_back(static_cast<uint8_t>(index));
  }
  XmInstrument kick = instrument("kick", synth_kick(), 64, 128);
  XmInstrument snare = instrument("snare", synth_snare(), 60, 120);
  XmInstrument hat = instrument("closed hat", synth_hat(false), 48, 160);
  XmInstrument open_hat = instrument("open hat", synth_hat(true), 44, 160);
  XmInstrument crash = instrument("crash", synth_crash(), 48, 100);
  XmInstrument riser = instrument("riser", synth_riser(), 44, 128);
  XmInstrument bass = instrument("bass", synth_bass(), 64, 128);
  envelope(&bass, {{0, 64}, {4, 56}, {40, 44}}, 2, 4096);
  XmInstrument pad = instrument("pad", synth_pad(), 56, 128);
  envelope(&pad, {{0, 0}, {24, 64}}, 1, 400);
  XmInstrument lead = instrument("lead", synth_lead(), 52, 128);
  envelope(&lead, {{0, 0}, {2, 64}, {14, 48}}, 2, 1200);
  lead.vibrato_sweep = 60;
  lead.vibrato_depth = 3;
  lead.vibrato_rate = 10;
  XmInstrument pluck = instrument("pluck", synth_pluck(), 60, 176);
  XmInstrument bell = instrument("bell", synth_bell(), 56, 80);
  song.instruments = {kick, snare, hat, open_hat, crash, riser, bass, pad, lead, pluck, bell};
  return song;
}

}  // namespace vexil::tools
