// GIF writing and strict reading through giflib, in the show's one plain layout.
#include "gif_writer.h"

#include <gif_lib.h>

#include <cstdio>
#include <cstring>

namespace vexil::tools {

// Writes indexed pictures as plain single-image GIFs and reads that same layout back, turning away
// files that differ from it. Palettes are 6-bit in memory and 8-bit in the file, and a round trip
// gives the same values. Both functions hold the giflib handle themselves and close it on success
// and on failure once it is open.
int write_gif(const char* path, const uint8_t* pixels, int width, int height, const uint8_t* palette6) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path, false, &error);
  if (!gif) {
    std::fprintf(stderr, "vexil-assets: cannot create %s: %s\n", path, GifErrorString(error));
    return -1;
  }
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = palette6 + 3 * i;
    // The top bits are repeated at the bottom so that the range fills: 63 becomes 252 | 3 = 255,
    // and 32 becomes 128 | 2 = 130.
    colours[i].Red = static_cast<GifByteType>((c[0] << 2) | (c[0] >> 4));
    colours[i].Green = static_cast<GifByteType>((c[1] << 2) | (c[1] >> 4));
    colours[i].Blue = static_cast<GifByteType>((c[2] << 2) | (c[2] >> 4));
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // giflib wants the screen, then the image descriptor, then the lines. The && chain keeps that
  // order and stops at the first failure, a null map included.
  int ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
           EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < height; ++y) {
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(pixels + static_cast<long>(y) * width), width) == GIF_OK;
  }
  if (map) GifFreeMapObject(map);
  int close_error = 0;
  // The close runs after a failed step too, as it releases the handle; it also finishes the file,
  // so its own failure counts.
  if (EGifCloseFile(gif, &close_error) != GIF_OK) ok = 0;
  if (!ok) {
    std::fprintf(stderr, "vexil-assets: cannot write %s\n", path);
    return -1;
  }
  return 0;
}

int read_gif_plain(const char* path, uint8_t* pixels, int max_pixels, uint8_t* palette6, int* width,
                   int* height, char* why) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path, &error);
  if (!gif) {
    std::snprintf(why, 96, "does not open as GIF: %s", GifErrorString(error));
    return -1;
  }
  int result = -1;
  if (DGifSlurp(gif) != GIF_OK) {
    std::snprintf(why, 96, "damaged: %s", GifErrorString(gif->Error));
  } else if (gif->ImageCount != 1) {
    std::snprintf(why, 96, "%d images", gif->ImageCount);
  } else if (!gif->SColorMap || gif->SColorMap->ColorCount != 256) {
    std::snprintf(why, 96, "no 256-entry global colour table");
  } else if (gif->ExtensionBlockCount != 0 || gif->SavedImages[0].ExtensionBlockCount != 0) {
    // giflib keeps extensions before an image with that image and trailing ones with the file, so
    // both counts are tested. Index 0 is valid because ImageCount was found to be 1 above.
    std::snprintf(why, 96, "has extension blocks");
  } else {
    const SavedImage& image = gif->SavedImages[0];
    const GifImageDesc& d = image.ImageDesc;
    if (d.Interlace || d.ColorMap || d.Left != 0 || d.Top != 0 || d.Width != gif->SWidth ||
        d.Height != gif->SHeight) {
      std::snprintf(why, 96, "image descriptor is not one plain full-screen image");
    } else if (d.Width * d.Height > max_pixels) {
      // The size is tested before anything is copied, so a refused file leaves `pixels` and
      // `palette6` untouched.
      std::snprintf(why, 96, "%dx%d does not fit %d bytes", d.Width, d.Height, max_pixels);
    } else {
      std::memcpy(pixels, image.RasterBits, static_cast<size_t>(d.Width) * d.Height);
      for (int i = 0; i < 256; ++i) {
        palette6[3 * i] = gif->SColorMap->Colors[i].Red >> 2;
        palette6[3 * i + 1] = gif->SColorMap->Colors[i].Green >> 2;
        palette6[3 * i + 2] = gif->SColorMap->Colors[i].Blue >> 2;
      }
      *width = d.Width;
      *height = d.Height;
      result = 0;
    }
  }
  // Closing frees the raster and the colour map, so it has to come after the copies.
  DGifCloseFile(gif, &error);
  return result;
}

}  // namespace vexil::tools
