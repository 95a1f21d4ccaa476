// The command line: five switches, and the port's own options.
#pragma once

namespace vexil {

void parse_options(int argc, char** argv);
[[noreturn]] void print_help();

}  // namespace vexil
