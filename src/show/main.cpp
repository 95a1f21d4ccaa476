// The program entry: the show's spine runs from here and never comes back.
#include "show/show.h"

int main(int argc, char** argv) { vexil::run_show(argc, argv); }
