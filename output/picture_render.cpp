// picture_render.cpp: cells of 8x8 pixels; a bitmap byte is one pixel row of a
// cell, its bit 7 leftmost.
#include "output/picture_render.h"

namespace snapgrab {
namespace {

constexpr int cell_columns = 40;
constexpr int border_left = 32;
constexpr int border_top = 35;
constexpr int framed_width = 384;
constexpr int framed_height = 272;

std::uint8_t pixel_colour(const PictureBytes& picture, const DisplayState& state, int x, int y) {
  const int cell = (y / 8) * cell_columns + x / 8;
  const std::uint8_t row = picture.bitmap[static_cast<std::size_t>(cell * 8 + y % 8)];
  const std::uint8_t screen = picture.screen[static_cast<std::size_t>(cell)];
  if (state.mode == PictureMode::Hires) {
    const bool set = (row >> (7 - x % 8)) & 1;
    return set ? screen >> 4 : screen & 0x0f;
  }
  switch ((row >> (6 - (x % 8) / 2 * 2)) & 3) {
    case 0: return state.background & 0x0f;
    case 1: return screen >> 4;
    case 2: return screen & 0x0f;
    default: return picture.colour[static_cast<std::size_t>(cell)] & 0x0f;
  }
}

}  // namespace

IndexedImage render_picture(const PictureBytes& picture, const DisplayState& state) {
  IndexedImage image{picture_width, picture_height, {}};
  image.pixels.reserve(static_cast<std::size_t>(picture_width * picture_height));
  for (int y = 0; y < picture_height; ++y) {
    for (int x = 0; x < picture_width; ++x) image.pixels.push_back(pixel_colour(picture, state, x, y));
  }
  return image;
}

IndexedImage with_border(const IndexedImage& picture, std::uint8_t border) {
  IndexedImage framed{framed_width, framed_height,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(framed_width * framed_height), border & 0x0f)};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      framed.pixels[static_cast<std::size_t>((y + border_top) * framed_width + x + border_left)] = picture.at(x, y);
    }
  }
  return framed;
}

IndexedImage scaled(const IndexedImage& image, int factor) {
  IndexedImage large{image.width * factor, image.height * factor, {}};
  large.pixels.reserve(static_cast<std::size_t>(large.width * large.height));
  for (int y = 0; y < large.height; ++y) {
    for (int x = 0; x < large.width; ++x) large.pixels.push_back(image.at(x / factor, y / factor));
  }
  return large;
}

}  // namespace snapgrab
