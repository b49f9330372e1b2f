// cell_pixels.cpp: a cell's bits select one of up to four colours; with a mask a
// colour for each selector, its eight pixels are made in a few word operations.
#include "vic/cell_pixels.h"

namespace snapgrab {

bool multicolour_cell(ScreenMode mode, std::uint8_t colour) {
  switch (mode) {
    case ScreenMode::MulticolourText:
    case ScreenMode::InvalidText: return colour & 8;
    case ScreenMode::MulticolourBitmap:
    case ScreenMode::InvalidMulticolourBitmap: return true;
    default: return false;
  }
}

std::uint8_t latched_pixel_colour(ScreenMode mode, const std::array<std::uint8_t, 4>& background, std::uint8_t screen,
                                  std::uint8_t colour, unsigned value) {
  const cell_detail::CellColours cell = cell_detail::cell_colours(mode, background, screen, colour);
  return cell.colours[cell.multicolour ? value : value >> 1];
}

std::uint8_t cell_colour_register(ScreenMode mode, std::uint8_t screen, std::uint8_t colour, std::uint8_t graphics,
                                  int pixel) {
  const bool multicolour = multicolour_cell(mode, colour);
  const unsigned v = multicolour ? (graphics >> (6 - (pixel & 6))) & 3 : (graphics >> (7 - pixel)) & 1;
  constexpr std::uint8_t background0 = vic_reg::background_colour(0);
  switch (mode) {
    case ScreenMode::StandardText: return v == 0 ? background0 : 0;
    case ScreenMode::MulticolourText:
      if (!multicolour) return v == 0 ? background0 : 0;
      return v < 3 ? static_cast<std::uint8_t>(background0 + v) : 0;
    case ScreenMode::ExtendedColourText: return v == 0 ? static_cast<std::uint8_t>(background0 + (screen >> 6)) : 0;
    case ScreenMode::MulticolourBitmap: return v == 0 ? background0 : 0;
    default: return 0;
  }
}

}  // namespace snapgrab
