// giflib's decoder over bytes in memory, as the reference the tests compare with.
#include "support/giflib_reference.h"

namespace vexil::testing {

// Decodes the file with giflib and copies out the first image and the global colour table; out is
// left untouched when opening or decoding fails.
bool giflib_decode(const std::vector<uint8_t>& file, ReferenceImage* out) {
  GiflibMemory src{file.data(), file.size(), 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, giflib_read_memory, &error);
  if (gif == nullptr) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1;
  if (ok) {
    const SavedImage& image = gif->SavedImages[0];
    out->width = image.ImageDesc.Width;
    out->height = image.ImageDesc.Height;
    out->interlaced = image.ImageDesc.Interlace;
    size_t count = static_cast<size_t>(out->width) * static_cast<size_t>(out->height);
    // The pixels are copied because DGifCloseFile frees giflib's own raster.
    out->pixels.assign(image.RasterBits, image.RasterBits + count);
    // Entries beyond the file's table stay 0, as does the whole palette when there is no global
    // table.
    out->palette6.assign(768, 0);
    if (gif->SColorMap != nullptr) {
      for (int i = 0; i < gif->SColorMap->ColorCount && i < 256; ++i) {
        // Dropping two bits maps 0..255 to 0..63, so 255 becomes 63.
        out->palette6[i * 3] = static_cast<uint8_t>(gif->SColorMap->Colors[i].Red >> 2);
        out->palette6[i * 3 + 1] = static_cast<uint8_t>(gif->SColorMap->Colors[i].Green >> 2);
        out->palette6[i * 3 + 2] = static_cast<uint8_t>(gif->SColorMap->Colors[i].Blue >> 2);
      }
    }
  }
  DGifCloseFile(gif, &error);
  return ok;
}

}  // namespace vexil::testing
