// libpng_writer.h: a palette PNG as libpng writes it with its defaults (zlib's
// level 6, no filter for a palette image): the yardstick of the PNG writer's
// sizes, and of its time in bench/png_frame.
#pragma once

#include <cstdint>
#include <vector>

#include "output/palette.h"
#include "vic/draw.h"

namespace snapgrab::test {

// `image` at 4 bits a pixel with `palette` as its PLTE, as snapgrab-export wrote
// it through libpng; empty if libpng failed.
std::vector<std::uint8_t> libpng_indexed_png(const IndexedImage& image, const Palette& palette);

}  // namespace snapgrab::test
