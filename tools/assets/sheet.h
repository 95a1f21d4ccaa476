// The contact sheet: every picture of a pack under its scene's palette, labelled.
#pragma once

namespace vexil::tools {

// Writes a PNG of every catalogued picture found under dir/images, each under
// the palette its scene shows it with and labelled with its file name.
// With names (count > 0) only those pictures are shown. Returns 0, or -1
// with a message.
int write_contact_sheet(const char* dir, const char* png_path, char** names, int count);

}  // namespace vexil::tools
