// The pictures of the pack, one drawer per kind of picture; variant picks the frame or text.
#pragma once

#include <cstdint>

#include "art_canvas.h"

namespace vexil::tools {

using ArtDrawer = void (*)(Canvas* c, int variant);

// Shared pieces.
void art_caption(Canvas* c, const char* big, const char* small, const TextStyle& big_style,
                 const TextStyle& small_style);
void art_env(Canvas* c, int variant);
// A band of colour 0, rows high, along the middle 200 columns of the top of
// the picture: the field that shows a scene's colour-0 flash on the beat.
// It touches ten of the screen's 160 patches of 20 pixels.
void colour_zero_band(Canvas* c, int rows);  // the environment maps, by scene (ENV_*)
enum EnvVariant { ENV_PHONG, ENV_SPIKE, ENV_PRINCE, ENV_BALL, ENV_RADIO, ENV_PUZZLE, ENV_BITS, ENV_WHIRL, ENV_HOUSE };

// Opening, star, spike and title (art_opening, art_star, art_spike, art_title).
void art_opening_logo(Canvas* c, int variant);
void art_opening_backdrop(Canvas* c, int variant);
void art_opening_tunnel(Canvas* c, int variant);
void art_opening_box(Canvas* c, int variant);
void art_star_backdrop(Canvas* c, int frame);
void art_star_overlay(Canvas* c, int variant);
void art_star_caption(Canvas* c, int variant);
void art_spike_backdrop(Canvas* c, int frame);
void art_spike_symbols(Canvas* c, int variant);
void art_spike_credit(Canvas* c, int which);
void art_title(Canvas* c, int variant);

// Prince, brain, glass ball, radio, feedback (art_prince, art_brain, art_ball,
// art_radio, art_feedback).
void art_prince_backdrop(Canvas* c, int variant);
void art_prince_mask(Canvas* c, int variant);
void art_prince_caption(Canvas* c, int which);
void art_prince_marble(Canvas* c, int variant);
void art_prince_gold(Canvas* c, int variant);
void art_brain_backdrop(Canvas* c, int variant);
void art_brain_caption(Canvas* c, int which);
void art_brain_star(Canvas* c, int variant);
void art_ball_picture(Canvas* c, int variant);
void art_ball_frame(Canvas* c, int variant);
void art_ball_caption(Canvas* c, int variant);
void art_ball_transition(Canvas* c, int which);
void art_radio_backdrop(Canvas* c, int variant);
void art_radio_symbols(Canvas* c, int variant);
void art_radio_caption(Canvas* c, int which);
void art_radio_grill(Canvas* c, int variant);
void art_radio_wood(Canvas* c, int variant);
void art_feed_frame(Canvas* c, int variant);
void art_feed_caption(Canvas* c, int variant);
void art_feed_texture(Canvas* c, int variant);

// Puzzle, split screen, whirl, house, closing (art_puzzle, art_split_screen,
// art_whirl, art_house, art_closing).
void art_puzzle_tile(Canvas* c, int variant);
void art_puzzle_piece(Canvas* c, int variant);
void art_portrait(Canvas* c, int variant);
void art_dual_backdrop(Canvas* c, int variant);
void art_dual_bits(Canvas* c, int variant);
void art_dual_caption(Canvas* c, int variant);
void art_dual_tunnel(Canvas* c, int variant);
void art_tipze(Canvas* c, int variant);
void art_whirl_backdrop(Canvas* c, int variant);
void art_house_frame(Canvas* c, int variant);
void art_house_strip(Canvas* c, int variant);
void art_house_layer(Canvas* c, int which);
void art_end(Canvas* c, int which);

// Pictures written as indexes directly: palette swatches and the shade map.
using IndexDrawer = void (*)(uint8_t* out, int w, int h, int variant);
void art_swatch(uint8_t* out, int w, int h, int variant);
void art_shade_map(uint8_t* out, int w, int h, int variant);

}  // namespace vexil::tools
