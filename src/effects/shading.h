// Per-frame shading of a mesh: environment coordinates, vertex shades and the turning light.
#pragma once

#include "common/records.h"

namespace vexil {

// Environment coordinates of every vertex of one object: the normal rotated
// about y by m1, about z by m2, about x by m3, then 128 * n' + 127.
void map_env_normals(Mesh* mesh, float m1, float m2, float m3);

// vertex_shade of every vertex of one object under the light, once per
// frame: a vertex shared by several faces gets the same shade each time, so
// the faces read it from the vertex. Nothing is written for an object
// without faces.
void shade_vertices(Mesh* mesh, const Light* light, float K);

// The light's current direction: its unit direction turned by one angle
// about z, y and x.
void turn_light(Light* light, float angle);

}  // namespace vexil
