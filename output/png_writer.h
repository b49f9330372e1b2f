// png_writer.h: an indexed image as a 16-colour palette PNG.
#pragma once

#include <cstdio>
#include <string>

#include "output/palette.h"
#include "vic/draw.h"

namespace snapgrab {

// Writes `image` to `stream` with `palette` as its PLTE; false with libpng's reason in `error`.
bool write_indexed_png(std::FILE* stream, const IndexedImage& image, const Palette& palette, std::string* error);

}  // namespace snapgrab
