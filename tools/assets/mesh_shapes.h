// Procedural shapes for the pack's meshes: closed surfaces wound outward.
#pragma once

#include <functional>
#include <vector>

#include "assets/mesh_file.h"

namespace vexil::tools {

// Every builder winds its faces so that (b - a) x (c - a) points out of the
// solid in a right-handed frame. Texture coordinates are in texels of a
// `tex` x `tex` texture and stay inside 0 .. tex - 1.

// Geodesic sphere: an icosahedron split `level` times, pushed onto the sphere.
MeshObject mesh_icosphere(int level, double radius, double tex);

// Ring about the y axis: `around` steps of the ring, `tube` steps of its section.
MeshObject mesh_torus(double ring_radius, double tube_radius, int around, int tube, double tex);

// Surface of revolution about the y axis through a profile of (radius, y)
// points from the bottom to the top; the ends are closed by fans when their
// radius is not zero.
MeshObject mesh_lathe(const std::vector<MeshPoint>& profile, int around, double tex);

// Box with its corner at `lo` and its opposite corner at `hi`, each face a
// grid of `steps` x `steps` cells; u, v span each face.
MeshObject mesh_box(MeshPoint lo, MeshPoint hi, int steps, double tex);

// A closed tube of `sides` steps around a closed curve sampled at `steps`
// points; `radius` may vary along the curve (t in 0..1).
MeshObject mesh_tube(const std::function<MeshPoint(double t)>& curve, const std::function<double(double t)>& radius,
                     int steps, int sides, double tex);

// A (p, q) torus knot about the y axis: p turns round the axis, q round the
// ring of radius `ring`, swinging `swing` in and out, as a tube of `radius`.
MeshObject mesh_torus_knot(int p, int q, double ring, double swing, double radius, int steps, int sides, double tex);

// A prism: the simple polygon `outline` (x, y; counter-clockwise seen from -z)
// extruded from z = -depth / 2 to +depth / 2, caps triangulated by ear clipping.
MeshObject mesh_extrude(const std::vector<MeshPoint>& outline, double depth, double tex);

// Moves every vertex to f(vertex); the faces stay.
void mesh_warp(MeshObject* o, const std::function<MeshPoint(MeshPoint)>& f);
void mesh_move(MeshObject* o, double dx, double dy, double dz);
// Reverses every face: for the scenes that keep faces of the other sense.
void mesh_flip(MeshObject* o);
// Turns a closed shape's faces outward (after a warp that mirrored it).
void mesh_orient_outward(MeshObject* o);
// Appends b to a (one object).
void mesh_append(MeshObject* a, const MeshObject& b);

// Sum over the faces of the outward-facing test used in the tests: the
// enclosed volume (positive when the faces are wound outward).
double mesh_volume(const MeshObject& o);

}  // namespace vexil::tools
