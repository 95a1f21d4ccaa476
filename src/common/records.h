// The records of meshes and camera flights that readers, renderer and scenes share.
#pragma once

#include <cstdint>

namespace vexil {

// Fifteen 4-byte fields, in the order of the mesh records.
struct Vertex {
  float x, y, z;       // object-space position after the load transform
  float sx, sy;        // screen position, written each frame
  float depth;         // camera-space depth, written each frame
  float u, v;          // texture coordinates after the load scale
  float nx, ny, nz;    // unit normal from the object's origin, computed at load
  float ex, ey, ez;    // per-frame secondary vector (environment coordinates, scratch)
  int32_t shade;       // per-vertex shade or colour
};

struct Face {
  int32_t i0, i1, i2;  // vertex indices of the same object, in file order
};

struct Mesh {
  Face* faces;
  Vertex* vertices;
  int32_t face_count;
  int32_t vertex_count;
};

struct Light {
  float px, py, pz;  // position as read, y and z exchanged
  float dx, dy, dz;  // current direction, written each frame by the scenes
  float ux, uy, uz;  // unit direction, computed at load
};

// The objects, the light and the object count of one mesh file.
struct MeshSet {
  Mesh* objects;
  Light* light;
  int32_t object_count;
};

struct CameraFrame {
  char word[20];      // the line's first word, at most 19 characters
  float eighth;       // read by nothing
  float seventh;      // read by nothing
  float px, py, pz;   // camera position, mesh axes
  float tx, ty, tz;   // target point, mesh axes
};

struct CameraScript {
  int32_t frame_count;
  CameraFrame* frames;
};

struct Vec3 {
  float x, y, z;
};

// Look-at camera of one script frame: forward, right and up unit vectors and
// the camera position projected on each of them, negated.
struct CameraBasis {
  Vec3 f, r, w;
  float Q, R, S;
};

}  // namespace vexil
