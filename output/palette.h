// palette.h: the sixteen C64 colours as RGB, built in or from a VICE palette file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace snapgrab {

struct Rgb {
  std::uint8_t red, green, blue;
  bool operator==(const Rgb&) const = default;
};

using Palette = std::array<Rgb, 16>;

// `name_or_path` is "pepto", "colodore", or the path of a .vpl file: comment
// lines beginning with '#', then 16 lines "RR GG BB" (a fourth column is ignored).
// False, with a message naming the file and line in `error`, when it cannot be read.
bool load_palette(const std::string& name_or_path, Palette* palette, std::string* error);

}  // namespace snapgrab
