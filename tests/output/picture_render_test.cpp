// The render rules on hand-set cells, and the frame and scale around them.
#include "output/picture_render.h"

#include <gtest/gtest.h>

namespace snapgrab {
namespace {

PictureBytes blank_picture() {
  PictureBytes picture{};
  return picture;
}

std::vector<std::uint8_t> row_of_cell(const IndexedImage& image, int cell_x, int y) {
  std::vector<std::uint8_t> row;
  for (int x = cell_x * 8; x < cell_x * 8 + 8; ++x) row.push_back(image.at(x, y));
  return row;
}

struct RenderCase {
  const char* name;
  PictureMode mode;
  std::uint8_t bitmap_row;
  std::vector<std::uint8_t> pixels;
};

TEST(RenderPicture, EachBitAndBitPairTakesItsColour) {
  // Screen byte $3a: high nibble 3, low nibble $a; colour RAM $f5; background $96.
  const RenderCase cases[] = {
      {"hires bits", PictureMode::Hires, 0b10110001, {3, 0xa, 3, 3, 0xa, 0xa, 0xa, 3}},
      {"multicolour pairs 00 01 10 11", PictureMode::MultiColor, 0b00011011, {6, 6, 3, 3, 0xa, 0xa, 5, 5}},
      {"multicolour pairs 11 10 01 00", PictureMode::MultiColor, 0b11100100, {5, 5, 0xa, 0xa, 3, 3, 6, 6}},
  };
  for (const auto& c : cases) {
    // Cell (2, 1), pixel row 5: bitmap byte (1 * 40 + 2) * 8 + 5, screen and colour byte 42.
    PictureBytes picture = blank_picture();
    picture.bitmap[42 * 8 + 5] = c.bitmap_row;
    picture.screen[42] = 0x3a;
    picture.colour[42] = 0xf5;
    DisplayState state;
    state.mode = c.mode;
    state.background = 0x96;
    const IndexedImage image = render_picture(picture, state);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(row_of_cell(image, 2, 8 + 5), c.pixels) << c.name;
    // The rows above and below in the cell have bitmap 0: low nibble or background.
    const std::uint8_t clear = c.mode == PictureMode::Hires ? 0xa : 6;
    EXPECT_EQ(row_of_cell(image, 2, 8 + 4), std::vector<std::uint8_t>(8, clear)) << c.name;
  }
}

TEST(RenderPicture, BorderFramesThePictureAtVicesPlaceAndScaleRepeatsPixels) {
  PictureBytes picture = blank_picture();
  picture.screen.fill(0x10);
  picture.bitmap[0] = 0x80;  // the top left pixel alone is set
  DisplayState state;
  const IndexedImage framed = with_border(render_picture(picture, state), 0xf7);
  ASSERT_EQ(framed.width, 384);
  ASSERT_EQ(framed.height, 272);
  EXPECT_EQ(framed.at(31, 35), 7);
  EXPECT_EQ(framed.at(32, 34), 7);
  EXPECT_EQ(framed.at(32, 35), 1);
  EXPECT_EQ(framed.at(33, 35), 0);
  EXPECT_EQ(framed.at(351, 234), 0);
  EXPECT_EQ(framed.at(352, 234), 7);
  EXPECT_EQ(framed.at(351, 235), 7);

  const IndexedImage large = scaled(framed, 3);
  ASSERT_EQ(large.width, 384 * 3);
  ASSERT_EQ(large.height, 272 * 3);
  for (int dy = 0; dy < 3; ++dy) {
    for (int dx = 0; dx < 3; ++dx) EXPECT_EQ(large.at(32 * 3 + dx, 35 * 3 + dy), 1);
  }
  EXPECT_EQ(large.at(33 * 3, 35 * 3), 0);
}

}  // namespace
}  // namespace snapgrab
