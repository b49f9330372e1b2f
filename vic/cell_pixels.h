// cell_pixels.h: the eight pixels of one cell as the graphics data sequencer
// makes them from a graphics byte and its c-data, in any mode.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "vic/screen_state.h"

namespace snapgrab {

struct CellPixels {
  std::uint64_t colours;    // pixel i (from the left) in byte i
  std::uint8_t foreground;  // bit i set where pixel i is foreground, which covers a sprite behind the graphics
};

namespace cell_detail {

inline constexpr std::uint8_t black = 0;

// What a cell's bits select: in a hires-style cell a bit picks colours[0] or
// [1]; in a multicolour cell a pair of bits, two pixels wide, picks one of four.
struct CellColours {
  std::array<std::uint8_t, 4> colours;
  bool multicolour;
};

inline CellColours cell_colours(ScreenMode mode, const std::array<std::uint8_t, 4>& bg, std::uint8_t screen,
                                std::uint8_t colour) {
  const bool multicolour_char = colour & 8;
  const auto low = static_cast<std::uint8_t>(colour & 7);
  switch (mode) {
    case ScreenMode::StandardText: return {{bg[0], colour}, false};
    case ScreenMode::MulticolourText:
      return multicolour_char ? CellColours{{bg[0], bg[1], bg[2], low}, true} : CellColours{{bg[0], low}, false};
    case ScreenMode::ExtendedColourText: return {{bg[screen >> 6], colour}, false};
    case ScreenMode::HiresBitmap:
      return {{static_cast<std::uint8_t>(screen & 15), static_cast<std::uint8_t>(screen >> 4)}, false};
    case ScreenMode::MulticolourBitmap:
      return {{bg[0], static_cast<std::uint8_t>(screen >> 4), static_cast<std::uint8_t>(screen & 15), colour}, true};
    // The invalid modes draw black, but their bits still make foreground as their valid twins' do.
    case ScreenMode::InvalidText: return {{black}, multicolour_char};
    case ScreenMode::InvalidBitmap: return {{black}, false};
    case ScreenMode::InvalidMulticolourBitmap: break;
  }
  return {{black}, true};
}

constexpr std::uint64_t spread(std::uint8_t byte) { return byte * 0x0101010101010101ull; }

// Byte i of masks[v][g] is $FF where pixel i of graphics byte g selects colour v:
// in a hires cell by its bit (v 0 or 1), in a multicolour cell by its bit pair.
using PixelMasks = std::array<std::array<std::uint64_t, 256>, 4>;

constexpr PixelMasks make_masks(bool multicolour) {
  PixelMasks masks{};
  for (unsigned g = 0; g < 256; ++g) {
    for (unsigned i = 0; i < 8; ++i) {
      const unsigned v = multicolour ? (g >> (6 - (i & 6))) & 3 : (g >> (7 - i)) & 1;
      masks[v][g] |= std::uint64_t{0xff} << (8 * i);
    }
  }
  return masks;
}

inline constexpr PixelMasks hires_masks = make_masks(false);
inline constexpr PixelMasks multicolour_masks = make_masks(true);
static_assert(std::endian::native == std::endian::little, "pixel i is byte i of a word");

// Entry g has bit i set where bit 7 - i of g is: pixel order, leftmost lowest.
constexpr std::array<std::uint8_t, 256> make_mirrored() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned g = 0; g < 256; ++g) {
    for (unsigned i = 0; i < 8; ++i) table[g] |= static_cast<std::uint8_t>(((g >> (7 - i)) & 1) << i);
  }
  return table;
}

inline constexpr std::array<std::uint8_t, 256> mirrored = make_mirrored();

}  // namespace cell_detail

// Inline: the VIC-II makes one every cycle of the display window.
// The cell of graphics byte `graphics` (bit 7 leftmost) with screen byte `screen`
// and colour nibble `colour`; `background` is $D021-$D024.
[[gnu::always_inline]] inline CellPixels cell_pixels(ScreenMode mode, const std::array<std::uint8_t, 4>& background, std::uint8_t screen,
                              std::uint8_t colour, std::uint8_t graphics) {
  using namespace cell_detail;
  const CellColours cell = cell_colours(mode, background, screen, colour);
  std::uint64_t colours = spread(cell.colours[0]);
  if (cell.multicolour) {
    for (std::size_t v = 1; v < 4; ++v)
      colours ^= (spread(cell.colours[v]) ^ spread(cell.colours[0])) & multicolour_masks[v][graphics];
  } else {
    colours ^= (spread(cell.colours[1]) ^ colours) & hires_masks[1][graphics];
  }
  // Foreground is a set bit in a hires cell, a pair 10 or 11 in a multicolour one.
  const std::uint8_t foreground_bits =
      cell.multicolour ? static_cast<std::uint8_t>((graphics & 0xaa) | ((graphics & 0xaa) >> 1)) : graphics;
  return {colours, mirrored[foreground_bits]};
}

// Whether the cell's bits go in pairs in that mode (a multicolour bitmap, or a
// multicolour text cell whose colour nibble has bit 3 set).
bool multicolour_cell(ScreenMode mode, std::uint8_t colour);

// The colour of a pixel whose two-bit value the sequencer latched: a pair in a
// multicolour cell, the shifted-out bit then a zero in a hires one.
std::uint8_t latched_pixel_colour(ScreenMode mode, const std::array<std::uint8_t, 4>& background, std::uint8_t screen,
                                  std::uint8_t colour, unsigned value);

// The register ($D021-$D024, as an offset from $D000) pixel `pixel` of that cell
// takes its colour from, or 0 where it comes from the screen byte or colour RAM.
std::uint8_t cell_colour_register(ScreenMode mode, std::uint8_t screen, std::uint8_t colour, std::uint8_t graphics,
                                  int pixel);

}  // namespace snapgrab
