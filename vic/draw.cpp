// draw.cpp: the plain picture a cell at a time, straight from the screen's
// blocks; the frame by the VIC-II itself, stepped through a frame with no CPU.
#include "vic/draw.h"

#include <algorithm>
#include <cstring>

#include "vic/cell_pixels.h"
#include "vic/vic_ii.h"

namespace snapgrab {
namespace {

constexpr int columns = 40;

unsigned fetch_address(const ScreenState& state, unsigned address) {
  return has_extended_colour(state.mode) ? address & 0x39ff : address;
}

// Graphics line `line` (0 to 199) as 320 pixels.
void draw_graphics_line(const ScreenState& state, const VicMemory& memory, int line, std::uint8_t* out) {
  const unsigned row = static_cast<unsigned>(line % 8);
  for (int column = 0; column < columns; ++column) {
    const unsigned cell = static_cast<unsigned>(line / 8 * columns + column);
    const std::uint8_t screen = memory.read(state.screen_offset + cell);
    const unsigned address =
        is_bitmap_mode(state.mode) ? state.bitmap_offset + cell * 8 + row : state.charset_offset + screen * 8u + row;
    const CellPixels pixels = cell_pixels(state.mode, state.background, screen, memory.colour[cell],
                                          memory.read(fetch_address(state, address)));
    std::memcpy(out + column * 8, &pixels.colours, sizeof pixels.colours);
  }
}

}  // namespace

IndexedImage draw_picture(const ScreenState& state, const VicMemory& memory) {
  IndexedImage image{picture_width, picture_height, std::vector<std::uint8_t>(picture_width * picture_height)};
  for (int y = 0; y < picture_height; ++y)
    draw_graphics_line(state, memory, y, image.pixels.data() + y * picture_width);
  return image;
}

IndexedImage blank_frame(const VicTiming& timing) {
  return {frame_width, timing.shown_lines,
          std::vector<std::uint8_t>(static_cast<std::size_t>(frame_width * timing.shown_lines))};
}

// The still frame is the chip's cycles and nothing else: all of them inlined in one loop.
[[gnu::flatten]] IndexedImage draw_frame(std::span<const std::uint8_t, vic_reg::count> registers,
                                         const VicMemory& memory, VicModel model) {
  const VicTiming& timing = vic_timing(model);
  IndexedImage image = blank_frame(timing);
  std::array<std::uint8_t, colour_ram_chip_size> colour_ram{};
  std::memcpy(colour_ram.data(), memory.colour.data(), memory.colour.size());
  // The character ROM, where it shows, is in the bank already.
  const VicView view = whole_bank_view(memory.bank.data(), colour_ram.data());
  std::array<std::uint8_t, vic_reg::space> chip_registers{};
  std::copy(registers.begin(), registers.end(), chip_registers.begin());
  VicII vic = vic_at_frame_start(chip_registers, model, view);
  vic.cpu_on_bus = false;
  // The frame's lines after its last shown one change no pixel of it.
  const int last_shown_line = (timing.first_shown_line + timing.shown_lines - 1) % timing.frame_lines;
  for (int cycle = 0; cycle < frame_cycles(timing); ++cycle) {
    vic_cycle(vic, view, 0xff, &image);
    if (vic.line == last_shown_line && vic.cycle == timing.line_cycles) break;
    const int quiet = vic_quiet_cycles_ahead(vic);
    vic_quiet_cycles(vic, view, quiet);
    cycle += quiet;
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
