// draw.cpp: a line at a time. The graphics of a line are decoded a character at a
// time into a row of pixels that remember whether they are foreground; the
// sprites of the line are laid into a row of their own, lowest number on top;
// the window and the priority bits then pick between the two.
#include "vic/draw.h"

#include <array>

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

struct Pixel {
  std::uint8_t colour;
  bool foreground;
};

// One pixel of graphics byte `g` (bit 7 leftmost) at `x` (0 to 7), with the cell's
// screen byte and colour nibble.
Pixel decode(const ScreenState& state, std::uint8_t g, std::uint8_t screen, std::uint8_t colour, int x) {
  const bool bit = (g >> (7 - x)) & 1;
  const int pair = (g >> (6 - (x & 6))) & 3;
  const auto& bg = state.background;
  switch (state.mode) {
    case ScreenMode::StandardText: return {bit ? colour : bg[0], bit};
    case ScreenMode::MulticolourText: {
      if (!(colour & 8)) return {static_cast<std::uint8_t>(bit ? colour & 7 : bg[0]), bit};
      const std::uint8_t colours[] = {bg[0], bg[1], bg[2], static_cast<std::uint8_t>(colour & 7)};
      return {colours[pair], pair >= 2};
    }
    case ScreenMode::ExtendedColourText: return {bit ? colour : bg[screen >> 6], bit};
    case ScreenMode::HiresBitmap:
      return {static_cast<std::uint8_t>(bit ? screen >> 4 : screen & 15), bit};
    case ScreenMode::MulticolourBitmap: {
      const std::uint8_t colours[] = {bg[0], static_cast<std::uint8_t>(screen >> 4),
                                      static_cast<std::uint8_t>(screen & 15), colour};
      return {colours[pair], pair >= 2};
    }
    case ScreenMode::InvalidText: return {black, (colour & 8) ? pair >= 2 : bit};
    case ScreenMode::InvalidBitmap: return {black, bit};
    case ScreenMode::InvalidMulticolourBitmap: break;
  }
  return {black, pair >= 2};
}

unsigned fetch_address(const ScreenState& state, unsigned address) {
  return has_extended_colour(state.mode) ? address & 0x39ff : address;
}

// Graphics line `line` (0 to 199) as 320 pixels.
void draw_graphics_line(const ScreenState& state, const VicMemory& memory, int line, Pixel* out) {
  const unsigned row = static_cast<unsigned>(line % 8);
  for (int column = 0; column < columns; ++column) {
    const unsigned cell = static_cast<unsigned>(line / 8 * columns + column);
    const std::uint8_t screen = memory.read(state.screen_offset + cell);
    const std::uint8_t colour = memory.colour[cell];
    const unsigned address = is_bitmap_mode(state.mode) ? state.bitmap_offset + cell * 8 + row
                                                        : state.charset_offset + screen * 8u + row;
    const std::uint8_t g = memory.read(fetch_address(state, address));
    for (int x = 0; x < 8; ++x) out[column * 8 + x] = decode(state, g, screen, colour, x);
  }
}

// A line outside the 200 graphics lines: the last byte of the bank, with screen byte and colour 0.
void draw_idle_line(const ScreenState& state, const VicMemory& memory, Pixel* out) {
  const std::uint8_t g = memory.read(fetch_address(state, 0x3fff));
  for (int x = 0; x < picture_width; ++x) out[x] = decode(state, g, 0, 0, x % 8);
}

struct SpritePixel {
  bool shown = false;
  std::uint8_t colour = 0;
  bool behind_graphics = false;
};

using SpriteLine = std::array<SpritePixel, frame_width>;

struct SpriteImage {
  bool shown;
  std::array<std::uint8_t, 63> data;
};

// Lays every sprite that covers `raster` into `line`, from sprite 7 down to 0, so
// that the lowest-numbered sprite with a pixel there ends on top.
void draw_sprite_line(const ScreenState& state, const std::array<SpriteImage, sprite_count>& images, int raster,
                      SpriteLine* line) {
  line->fill({});
  for (int n = sprite_count - 1; n >= 0; --n) {
    const Sprite& sprite = state.sprites[static_cast<std::size_t>(n)];
    const SpriteImage& image = images[static_cast<std::size_t>(n)];
    if (!image.shown) continue;
    int data_line = raster - (sprite.y + 1);
    if (sprite.double_height) data_line /= 2;
    if (raster < sprite.y + 1 || data_line >= sprite_lines) continue;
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
      if (column < frame_width) (*line)[static_cast<std::size_t>(column)] = {true, colour, sprite.behind_graphics};
    }
  }
}

}  // namespace

IndexedImage draw_picture(const ScreenState& state, const VicMemory& memory) {
  IndexedImage image{picture_width, picture_height, std::vector<std::uint8_t>(picture_width * picture_height)};
  std::array<Pixel, picture_width> line;
  for (int y = 0; y < picture_height; ++y) {
    draw_graphics_line(state, memory, y, line.data());
    for (int x = 0; x < picture_width; ++x) image.pixels[static_cast<std::size_t>(y * picture_width + x)] = line[x].colour;
  }
  return image;
}

IndexedImage draw_frame(const ScreenState& state, const VicMemory& memory) {
  IndexedImage image{frame_width, frame_height,
                     std::vector<std::uint8_t>(frame_width * frame_height, state.border)};
  if (!state.display_enabled) return image;

  const int left = state.columns_40 ? 32 : 39;
  const int right = state.columns_40 ? 351 : 342;
  const int top = state.rows_25 ? 51 : 55;
  const int bottom = state.rows_25 ? 250 : 246;
  const int first_graphics = graphics_top + state.y_scroll;
  auto graphics_line_of = [&](int raster) { return raster - first_graphics; };
  auto is_idle = [&](int raster) { return graphics_line_of(raster) < 0 || graphics_line_of(raster) >= picture_height; };

  std::array<SpriteImage, sprite_count> sprites{};
  for (int n = 0; n < sprite_count; ++n) {
    const Sprite& sprite = state.sprites[static_cast<std::size_t>(n)];
    if (sprite.enabled && sprite.x < line_cycles) sprites[static_cast<std::size_t>(n)] = {true, sprite_data(state, memory, n)};
  }

  // Room for the graphics scrolled up to 7 pixels past the right edge of the frame.
  std::array<Pixel, frame_width + 8> graphics;
  SpriteLine sprite_line;
  for (int raster = top; raster <= bottom; ++raster) {
    // Left of the scrolled graphics the VIC-II still shows the 40th character of
    // the window line before, with a zero graphics byte.
    const int before = raster == top ? bottom : raster - 1;
    std::uint8_t last_screen = 0;
    std::uint8_t last_colour = 0;
    if (!is_idle(before)) {
      const unsigned cell = static_cast<unsigned>(graphics_line_of(before) / 8 * columns + columns - 1);
      last_screen = memory.read(state.screen_offset + cell);
      last_colour = memory.colour[cell];
    }
    for (int x = graphics_left; x < graphics_left + state.x_scroll; ++x) {
      graphics[static_cast<std::size_t>(x)] = decode(state, 0, last_screen, last_colour, 0);
    }
    Pixel* scrolled = graphics.data() + graphics_left + state.x_scroll;
    if (is_idle(raster)) {
      draw_idle_line(state, memory, scrolled);
    } else {
      draw_graphics_line(state, memory, graphics_line_of(raster), scrolled);
    }
    draw_sprite_line(state, sprites, raster, &sprite_line);

    std::uint8_t* out = image.pixels.data() + (raster - first_frame_line) * frame_width;
    for (int x = left; x <= right; ++x) {
      const Pixel pixel = graphics[static_cast<std::size_t>(x)];
      const SpritePixel sprite = sprite_line[static_cast<std::size_t>(x)];
      out[x] = sprite.shown && !(sprite.behind_graphics && pixel.foreground) ? sprite.colour : pixel.colour;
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
