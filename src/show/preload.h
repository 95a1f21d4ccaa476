// Preload of pictures and the renderer initialisation of start-up.
#pragma once

namespace vexil {

void init_show_data();

// The render log's header lines, written to log_file through log_printf.
void write_render_log_header(int year, int day, int month, int hour, int minute, int second, int hundredths);

}  // namespace vexil
