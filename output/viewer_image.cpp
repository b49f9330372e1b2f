// viewer_image.cpp: the two viewer stubs as the bytes they are.
#include "output/viewer_image.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace snapgrab {
namespace {

constexpr std::size_t basic_head_size = 22;

// Load address $0801, then the BASIC line 0 SYS2069 followed by a seven-letter
// word, and the end of the program; the routine starts at $0815 = 2069.
template <std::size_t RoutineSize>
constexpr std::array<std::uint8_t, basic_head_size + RoutineSize> with_basic_head(
    std::string_view word, const std::array<std::uint8_t, RoutineSize>& routine) {
  std::array<std::uint8_t, basic_head_size + RoutineSize> stub = {0x01, 0x08, 0x13, 0x08, 0x00, 0x00,
                                                                  0x9e, '2',  '0',  '6',  '9',  ' '};
  for (std::size_t i = 0; i < 7; ++i) stub[12 + i] = static_cast<std::uint8_t>(word[i]);
  // Offsets 19 to 21 stay zero: end of the line, end of the program.
  for (std::size_t i = 0; i < RoutineSize; ++i) stub[basic_head_size + i] = routine[i];
  return stub;
}

// One instruction a line, as in a listing.
// clang-format off
constexpr auto hires_stub = with_basic_head("QUARVEL", std::array<std::uint8_t, 23>{
    0xa9, 0x00, 0x8d, 0x20, 0xd0,  // LDA #$00, STA $D020: border black
    0xa9, 0xff, 0x8d, 0x00, 0xdd,  // LDA #$FF, STA $DD00: video bank 0
    0xa9, 0x3b, 0x8d, 0x11, 0xd0,  // LDA #$3B, STA $D011: bitmap mode, display on
    0xa9, 0x38, 0x8d, 0x18, 0xd0,  // LDA #$38, STA $D018: screen matrix at $0c00, bitmap at $2000
    0x4c, 0x29, 0x08,              // JMP $0829: itself
});

constexpr std::size_t mc_border_at = 23;
constexpr std::size_t mc_background_at = 28;
constexpr auto multicolour_stub = with_basic_head("MORDINK", std::array<std::uint8_t, 61>{
    0xa9, 0x00, 0x8d, 0x20, 0xd0,  // LDA #border, STA $D020: the saved $D020 goes into the LDA
    0xa9, 0x00, 0x8d, 0x21, 0xd0,  // LDA #background, STA $D021: the saved $D021 likewise
    0xa9, 0xff, 0x8d, 0x00, 0xdd,  // LDA #$FF, STA $DD00: video bank 0
    0xa9, 0x3b, 0x8d, 0x11, 0xd0,  // LDA #$3B, STA $D011: bitmap mode, display on
    0xa9, 0x38, 0x8d, 0x18, 0xd0,  // LDA #$38, STA $D018: screen matrix at $0c00, bitmap at $2000
    0xa9, 0x18, 0x8d, 0x16, 0xd0,  // LDA #$18, STA $D016: multicolour mode
    0xa2, 0x00,                    // LDX #$00
    0xbd, 0x00, 0x10,              // LDA $1000,X
    0x9d, 0x00, 0xd8,              // STA $D800,X
    0xbd, 0x00, 0x11,              // LDA $1100,X
    0x9d, 0x00, 0xd9,              // STA $D900,X
    0xbd, 0x00, 0x12,              // LDA $1200,X
    0x9d, 0x00, 0xda,              // STA $DA00,X
    0xbd, 0x00, 0x13,              // LDA $1300,X
    0x9d, 0x00, 0xdb,              // STA $DB00,X
    0xe8,                          // INX
    0xd0, 0xe5,                    // BNE $0835: 256 passes copy four pages to colour RAM
    0xf0, 0xfe,                    // BEQ $0850: itself
});
// clang-format on
static_assert(hires_stub.size() == 45 && multicolour_stub.size() == 83);

}  // namespace

void write_viewer_head(OutputStream& viewer, PictureMode mode, std::uint8_t border, std::uint8_t background) {
  std::span<const std::uint8_t> stub = hires_stub;
  std::array<std::uint8_t, multicolour_stub.size()> coloured = multicolour_stub;
  if (mode == PictureMode::MultiColor) {
    coloured[mc_border_at] = border;
    coloured[mc_background_at] = background;
    stub = coloured;
  }
  viewer.write(stub);
  viewer.write_zeros(viewer_screen_matrix_at - stub.size());
}

}  // namespace snapgrab
