// format_bytes.h: the bytes of a file in any format but the PNG, made of the
// screen's own bytes, never of its pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "output/file_formats.h"
#include "vic/screen_bytes.h"

namespace snapgrab {

std::vector<std::uint8_t> format_bytes(const FileFormat& format, const ScreenBytes& bytes);

}  // namespace snapgrab
