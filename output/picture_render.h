// picture_render.h: the picture as the VIC-II draws it, one colour index a pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "snapshot/display_state.h"
#include "snapshot/picture_bytes.h"

namespace snapgrab {

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // colour indices 0 to 15, row by row
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

inline constexpr int picture_width = 320;
inline constexpr int picture_height = 200;

// 320x200. Hires: a set bit takes the screen byte's high nibble, a clear bit its
// low nibble. Multicolour, two pixels a bit pair: 00 the background, 01 the high
// nibble, 10 the low nibble, 11 the colour RAM byte.
IndexedImage render_picture(const PictureBytes& picture, const DisplayState& state);

// 384x272 with the picture at x 32, y 35, as VICE frames its screenshots.
IndexedImage with_border(const IndexedImage& picture, std::uint8_t border);

// Every pixel drawn as a `factor` x `factor` block.
IndexedImage scaled(const IndexedImage& image, int factor);

}  // namespace snapgrab
