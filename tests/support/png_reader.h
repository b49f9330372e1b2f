// png_reader.h: any PNG as RGB pixels, for comparing what a person would see.
#pragma once

#include <filesystem>
#include <vector>

#include "output/palette.h"

namespace snapgrab::test {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// False if the file is not a readable PNG.
bool read_png(const std::filesystem::path& path, RgbImage* image);

// Two pictures drawn with different palettes agree when each colour of one stands
// for exactly one colour of the other. Compares the `width` x `height` block at
// (ax, ay) in `a` with the one at (bx, by) in `b`; the pixels that break that rule.
int palette_mismatches(const RgbImage& a, int ax, int ay, const RgbImage& b, int bx, int by, int width, int height);

}  // namespace snapgrab::test
