// paint_formats.h: the picture in the file formats C64 paint programs load,
// made of the picture's own bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "snapshot/display_state.h"
#include "snapshot/picture_bytes.h"

namespace snapgrab {

// Koala Painter, for multicolour: load address $6000, bitmap, screen, colour RAM
// (low nibbles), background; 10003 bytes.
std::vector<std::uint8_t> koala_image(const PictureBytes& picture, const DisplayState& state);

// Art Studio, for hires: load address $2000, bitmap, screen, border, zero fill; 9009 bytes.
std::vector<std::uint8_t> art_studio_image(const PictureBytes& picture, const DisplayState& state);

}  // namespace snapgrab
