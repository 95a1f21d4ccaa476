// The per-frame 3D pipeline: rotation, look-at camera, projection, shading.
#pragma once

#include <cstdint>

#include "render/types.h"

namespace vexil {

// Projection constants, set once at start-up: both negative.
extern float focal_x;  // -904.34375
extern float focal_y;  // -689.28644
void compute_focal_constants();

// The clip rectangle of the fillers: 0, 320, 0, 200 at program start.
extern int32_t clip_left;
extern int32_t clip_right;
extern int32_t clip_top;
extern int32_t clip_bottom;

// Fills the first zbuffer_bytes bytes of zbuffer with 0xFF (a NaN per entry).
void clear_zbuffer();

// Rotate about z, then y, then x (positions and the light).
Vec3 rotate_zyx(Vec3 p, float az, float ay, float ax);
// Rotate about y, then z, then x (normals for environment mapping).
Vec3 rotate_yzx(Vec3 p, float ay, float az, float ax);

CameraBasis camera_from_frame(const CameraFrame* frame);

// Scripted camera: writes v->sx, v->sy, v->depth.
void project_lookat(const CameraBasis* basis, Vec3 p, float cx, float cy, Vertex* v);
// Fixed camera looking along +z from distance D: writes v->sx, v->sy, v->depth.
// The quotient is rounded to float before the centre is added.
void project_simple(Vec3 p, float D, float cx, float cy, Vertex* v);

// Environment-map coordinates of a rotated unit normal: writes v->ex, v->ey.
void env_coords(Vec3 n, float K, float C, Vertex* v);

// Shade of a vertex under the light's current direction: the low 8 bits of
// trunc((n.l + 1) * K), stored in v->shade and returned.
int32_t vertex_shade(Vertex* v, const Light* light, float K);

// Screen-space orientation of a face. sense +1: visible when Y < 0 (the usual
// sense); sense -1: visible when Y > 0 (scripted cameras, which mirror).
// Collinear corners (Y = 0) are never visible.
float face_orientation(const Vertex* a, const Vertex* b, const Vertex* c);
bool faces_viewer(const Vertex* a, const Vertex* b, const Vertex* c, int sense);

// a + step, wrapped by the float -6.2800002 once the sum reaches 6.28.
float advance_angle(float a, float step);

}  // namespace vexil
