// The feedback blob's size pulse.
#pragma once

#include <cstdint>

namespace vexil {

// One frame's size pulse of the blob, the four tests in order.
void pulse_blob_size(float* size, int32_t* growing);

}  // namespace vexil
