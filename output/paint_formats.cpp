// paint_formats.cpp: both formats start with a load address and the bitmap.
#include "output/paint_formats.h"

namespace snapgrab {
namespace {

constexpr std::size_t koala_size = 10003;
constexpr std::size_t art_studio_size = 9009;

std::vector<std::uint8_t> loadable_bitmap_and_screen(std::uint16_t load_address, const PictureBytes& picture) {
  std::vector<std::uint8_t> image = {static_cast<std::uint8_t>(load_address & 0xff),
                                     static_cast<std::uint8_t>(load_address >> 8)};
  image.insert(image.end(), picture.bitmap.begin(), picture.bitmap.end());
  image.insert(image.end(), picture.screen.begin(), picture.screen.end());
  return image;
}

}  // namespace

std::vector<std::uint8_t> koala_image(const PictureBytes& picture, const DisplayState& state) {
  std::vector<std::uint8_t> image = loadable_bitmap_and_screen(0x6000, picture);
  for (std::uint8_t colour : picture.colour) image.push_back(colour & 0x0f);
  image.push_back(state.background & 0x0f);
  image.resize(koala_size);
  return image;
}

std::vector<std::uint8_t> art_studio_image(const PictureBytes& picture, const DisplayState& state) {
  std::vector<std::uint8_t> image = loadable_bitmap_and_screen(0x2000, picture);
  image.push_back(state.border & 0x0f);
  image.resize(art_studio_size, 0);
  return image;
}

}  // namespace snapgrab
