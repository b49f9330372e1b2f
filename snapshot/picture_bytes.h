// picture_bytes.h: where the picture's three blocks lie in the snapshot, and
// reading them whole for the code that draws or re-packs the picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "snapshot/display_state.h"
#include "snapshot/snapshot_file.h"

namespace snapgrab {

inline constexpr std::size_t screen_matrix_size = 1000;
inline constexpr std::size_t colour_ram_size = 1000;
inline constexpr std::size_t bitmap_size = 8000;

FileOffset screen_matrix_offset(const SnapshotLocations& locations, const DisplayState& state);
FileOffset bitmap_offset(const SnapshotLocations& locations, const DisplayState& state);

// The picture's bytes as the C64 held them; colour RAM as saved, upper bits included.
struct PictureBytes {
  std::array<std::uint8_t, bitmap_size> bitmap;
  std::array<std::uint8_t, screen_matrix_size> screen;
  std::array<std::uint8_t, colour_ram_size> colour;
};

PictureBytes read_picture_bytes(SnapshotFile& snapshot, const SnapshotLocations& locations, const DisplayState& state);

}  // namespace snapgrab
