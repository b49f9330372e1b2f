// draw.cpp: a line at a time. The graphics of a line are decoded a character at a
// time into a row of pixels that remember whether they are foreground; the
// sprites of the line are laid into a row of their own, lowest number on top;
// the window and the priority bits then pick between the two.
#include "vic/draw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "vic/screen_bytes.h"

namespace snapgrab {
namespace {

constexpr int columns = 40;
constexpr int graphics_left = 32;  // frame column of graphics pixel 0 with no scroll
constexpr int graphics_top = 48;   // raster line of graphics line 0 with Y scroll 0
constexpr int first_frame_line = 16;
constexpr int line_cycles = 504;  // a PAL line's sprite X counter runs 0 to 503
constexpr int sprite_lines = 21;
constexpr std::uint8_t black = 0;

// Pixels of graphics, and for each whether it is foreground, which covers a
// sprite that is behind the graphics.
struct GraphicsPixels {
  std::uint8_t* colour;
  bool* foreground;
  GraphicsPixels operator+(int offset) const { return {colour + offset, foreground + offset}; }
};

// What a cell's bits select: in a hires-style cell a bit picks colours[0] or
// [1]; in a multicolour cell a pair of bits, two pixels wide, picks one of four.
struct CellColours {
  std::array<std::uint8_t, 4> colours;
  bool multicolour;
};

CellColours cell_colours(const ScreenState& state, std::uint8_t screen, std::uint8_t colour) {
  const auto& bg = state.background;
  const bool multicolour_char = colour & 8;
  const auto low = static_cast<std::uint8_t>(colour & 7);
  switch (state.mode) {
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
// With them a cell's eight pixels are made in a few word operations.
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

constexpr PixelMasks hires_masks = make_masks(false);
constexpr PixelMasks multicolour_masks = make_masks(true);
static_assert(std::endian::native == std::endian::little, "pixel i is byte i of a word");

// The eight pixels of graphics byte `g`, bit 7 leftmost.
void draw_byte(const CellColours& cell, std::uint8_t g, GraphicsPixels out) {
  const PixelMasks& masks = cell.multicolour ? multicolour_masks : hires_masks;
  std::uint64_t colours = 0;
  for (std::size_t v = 0; v < 4; ++v) colours |= spread(cell.colours[v]) & masks[v][g];
  const std::uint64_t foreground = (cell.multicolour ? masks[2][g] | masks[3][g] : masks[1][g]) & spread(1);
  std::memcpy(out.colour, &colours, sizeof colours);
  std::memcpy(out.foreground, &foreground, sizeof foreground);
}

unsigned fetch_address(const ScreenState& state, unsigned address) {
  return has_extended_colour(state.mode) ? address & 0x39ff : address;
}

// Graphics line `line` (0 to 199) as 320 pixels.
void draw_graphics_line(const ScreenState& state, const VicMemory& memory, int line, GraphicsPixels out) {
  const unsigned row = static_cast<unsigned>(line % 8);
  for (int column = 0; column < columns; ++column) {
    const unsigned cell = static_cast<unsigned>(line / 8 * columns + column);
    const std::uint8_t screen = memory.read(state.screen_offset + cell);
    const unsigned address =
        is_bitmap_mode(state.mode) ? state.bitmap_offset + cell * 8 + row : state.charset_offset + screen * 8u + row;
    draw_byte(cell_colours(state, screen, memory.colour[cell]), memory.read(fetch_address(state, address)),
              out + column * 8);
  }
}

// A line outside the 200 graphics lines: the last byte of the bank, with screen byte and colour 0.
void draw_idle_line(const ScreenState& state, const VicMemory& memory, GraphicsPixels out) {
  const CellColours cell = cell_colours(state, 0, 0);
  const std::uint8_t g = memory.read(fetch_address(state, 0x3fff));
  for (int column = 0; column < columns; ++column) draw_byte(cell, g, out + column * 8);
}

struct SpritePixel {
  bool shown = false;
  std::uint8_t colour = 0;
  bool behind_graphics = false;
};

using SpriteLine = std::array<SpritePixel, frame_width>;

struct SpriteImage {
  bool shown;
  std::array<std::uint8_t, sprite_data_size> data;
};

// The frame columns a line's sprites cover, from `first` up to `last`; none when first > last.
struct ColumnRange {
  int first = frame_width;
  int last = -1;
};

// Lays every sprite that covers `raster` into `line`, from sprite 7 down to 0, so
// that the lowest-numbered sprite with a pixel there ends on top. Only the
// columns it returns are meaningful.
ColumnRange draw_sprite_line(const ScreenState& state, const std::array<SpriteImage, sprite_count>& images, int raster,
                             SpriteLine* line) {
  ColumnRange drawn;
  bool cleared = false;
  for (int n = sprite_count - 1; n >= 0; --n) {
    const Sprite& sprite = state.sprites[static_cast<std::size_t>(n)];
    const SpriteImage& image = images[static_cast<std::size_t>(n)];
    const int height = sprite.double_height ? 2 * sprite_lines : sprite_lines;
    if (!image.shown || raster <= sprite.y || raster > sprite.y + height) continue;
    if (!cleared) line->fill({});
    cleared = true;
    const int data_line = (raster - sprite.y - 1) / (sprite.double_height ? 2 : 1);
    const int width = sprite.double_width ? 48 : 24;
    for (int p = 0; p < width; ++p) {
      const int q = sprite.double_width ? p / 2 : p;
      const std::uint8_t byte = image.data[static_cast<std::size_t>(data_line * 3 + q / 8)];
      std::uint8_t colour = sprite.colour;
      if (sprite.multicolour) {
        const int pair = (byte >> (6 - (q % 8 & 6))) & 3;
        if (pair == 0) continue;
        if (pair == 1) colour = state.sprite_multicolour[0];
        if (pair == 3) colour = state.sprite_multicolour[1];
      } else if (!((byte >> (7 - q % 8)) & 1)) {
        continue;
      }
      const int column = (sprite.x + p) % line_cycles + 8;
      if (column >= frame_width) continue;
      (*line)[static_cast<std::size_t>(column)] = {true, colour, sprite.behind_graphics};
      drawn.first = std::min(drawn.first, column);
      drawn.last = std::max(drawn.last, column);
    }
  }
  return drawn;
}

bool is_graphics_line(int line) { return line >= 0 && line < picture_height; }

struct LastCharacter {
  std::uint8_t screen = 0;
  std::uint8_t colour = 0;
};

// The screen byte and colour of the 40th character of graphics line `line`; zero
// where the line is idle.
LastCharacter last_character(const ScreenState& state, const VicMemory& memory, int line) {
  if (!is_graphics_line(line)) return {};
  const unsigned cell = static_cast<unsigned>(line / 8 * columns + columns - 1);
  return {memory.read(state.screen_offset + cell), memory.colour[cell]};
}

}  // namespace

IndexedImage draw_picture(const ScreenState& state, const VicMemory& memory) {
  IndexedImage image{picture_width, picture_height, std::vector<std::uint8_t>(picture_width * picture_height)};
  std::array<bool, picture_width> foreground;
  for (int y = 0; y < picture_height; ++y) {
    draw_graphics_line(state, memory, y, {image.pixels.data() + y * picture_width, foreground.data()});
  }
  return image;
}

IndexedImage draw_frame(const ScreenState& state, const VicMemory& memory) {
  IndexedImage image{frame_width, frame_height, std::vector<std::uint8_t>(frame_width * frame_height, state.border)};
  if (!state.display_enabled) return image;

  const int left = state.columns_40 ? 32 : 39;
  const int right = state.columns_40 ? 351 : 342;
  const int top = state.rows_25 ? 51 : 55;
  const int bottom = state.rows_25 ? 250 : 246;
  const int first_graphics = graphics_top + state.y_scroll;

  std::array<SpriteImage, sprite_count> sprites{};
  for (int n = 0; n < sprite_count; ++n) {
    const Sprite& sprite = state.sprites[static_cast<std::size_t>(n)];
    if (sprite.enabled && sprite.x < line_cycles) {
      sprites[static_cast<std::size_t>(n)] = {true, sprite_data(state, memory, n)};
    }
  }

  // The window line before the first is its last.
  LastCharacter before = last_character(state, memory, bottom - first_graphics);

  // Room for the graphics scrolled up to 7 pixels past the right edge of the frame.
  std::array<std::uint8_t, frame_width + 8> colours;
  std::array<bool, frame_width + 8> foreground;
  const GraphicsPixels graphics{colours.data(), foreground.data()};
  SpriteLine sprite_line;
  for (int raster = top; raster <= bottom; ++raster) {
    // Left of the scrolled graphics the VIC-II still shows the 40th character of
    // the window line before, with a zero graphics byte.
    draw_byte(cell_colours(state, before.screen, before.colour), 0, graphics + graphics_left);
    const GraphicsPixels scrolled = graphics + graphics_left + state.x_scroll;
    const int line = raster - first_graphics;
    if (is_graphics_line(line)) {
      draw_graphics_line(state, memory, line, scrolled);
    } else {
      draw_idle_line(state, memory, scrolled);
    }
    before = last_character(state, memory, line);

    std::uint8_t* out = image.pixels.data() + (raster - first_frame_line) * frame_width;
    std::copy(colours.begin() + left, colours.begin() + right + 1, out + left);
    const ColumnRange drawn = draw_sprite_line(state, sprites, raster, &sprite_line);
    for (int x = std::max(left, drawn.first); x <= std::min(right, drawn.last); ++x) {
      const SpritePixel& sprite = sprite_line[static_cast<std::size_t>(x)];
      if (sprite.shown && !(sprite.behind_graphics && foreground[static_cast<std::size_t>(x)])) out[x] = sprite.colour;
    }
  }
  return image;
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
