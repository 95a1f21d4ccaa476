// Lookup tables built once at start-up, and the running indexes beside them.
#pragma once

#include <cstdint>

namespace vexil {

extern int32_t* rot_sin_table;       // 256
extern int32_t* rot_cos_table;       // 256
extern int32_t* rot_sin_perp_table;  // 256
extern int32_t* rot_cos_perp_table;  // 256
extern int32_t* wobble_table_x;      // 256
extern int32_t* wobble_table_y;      // 256
extern int32_t cos_table[360];
extern int32_t sin_table[360];
extern int32_t row_offset_table[200];
extern int32_t zoom_table[360];
extern int32_t* flicker_table;  // 200
extern float fine_cos_table[1280];
extern float fine_sin_table[1280];
extern float secant_table[321];

// Running indexes, 0 at program start and carried from scene to scene.
extern int flicker_index;
extern int wobble_phase_x;
extern int wobble_phase_y;
extern int wobble_x;
extern int wobble_y;

// The builders, called by start-up in this order.
void make_rotation_tables();
void make_wobble_tables();
void make_degree_tables();
void make_tunnel_tables(int scale, uint8_t* angle_out, uint8_t* depth_out, float* radius_out);
void make_flicker_table();
void discard_random_draws();
void make_view_tables();

}  // namespace vexil
