// viewer_image.h: the .prg that shows the picture on a C64. A BASIC line SYSes
// a small routine; the picture sits in video bank 0 at fixed addresses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "output/output_set.h"
#include "snapshot/display_state.h"

namespace snapgrab {

// File offsets of the image's parts; the load address $0801 takes offsets 0 and 1.
inline constexpr std::size_t viewer_screen_matrix_at = 1025;  // $0c00
inline constexpr std::size_t viewer_colour_ram_at = 2049;     // $1000
inline constexpr std::size_t viewer_bitmap_at = 6145;         // $2000
inline constexpr std::size_t viewer_image_size = 14145;       // ends at $3f3f

// Writes the stub of the mode (with the border and background for multicolour)
// and the zero fill up to the screen matrix.
void write_viewer_head(OutputStream& viewer, PictureMode mode, std::uint8_t border, std::uint8_t background);

}  // namespace snapgrab
