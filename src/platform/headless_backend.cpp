// The headless backend: no window and no audio device, the virtual clock, the process ended on exit.
#include "platform/internal.h"

namespace vexil::platform {

const BackendRow HEADLESS_BACKEND = {false, true, true, false, nullptr, nullptr, nullptr, end_process};

}  // namespace vexil::platform
