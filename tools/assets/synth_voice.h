// Deterministic synthesis of the song's instruments as XM samples.
#pragma once

#include <cstdint>

#include "assets/xm_writer.h"

namespace vexil::tools {

constexpr int SYNTH_RATE = 44100;

// Relative note and finetune so that a sample recorded at SYNTH_RATE, whose
// pitch is `hz`, sounds at its own pitch on the note of that pitch (C-4 is
// 261.63 Hz, A-4 440 Hz). Unpitched sounds pass 261.63 and play on C-4.
void synth_tune(XmSample* s, double hz);

// Drums, one-shot 16-bit samples.
XmSample synth_kick();
XmSample synth_snare();
XmSample synth_hat(bool open);
XmSample synth_crash();
XmSample synth_riser();  // a noise sweep of two seconds

// Pitched sounds. The sustained ones loop whole periods of every partial, so
// the loop seam is exact.
XmSample synth_pad();    // three detuned saws, soft, looped, on A-3
XmSample synth_bass();   // saw and square, looped, on A-2
XmSample synth_lead();   // bright saw, looped, on A-4
XmSample synth_pluck();  // decaying plucked string, on A-4
XmSample synth_bell();   // inharmonic bell, on A-5
XmSample synth_hook();   // hollow pulse of odd partials, looped, on A-4

}  // namespace vexil::tools
