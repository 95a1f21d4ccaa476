// Preload of pictures and the renderer initialisation of start-up.
#pragma once

namespace vexil {

void init_show_data();

}  // namespace vexil
