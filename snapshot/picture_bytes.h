// picture_bytes.h: where the picture's three blocks lie in the snapshot, and how
// long they are.
#pragma once

#include <cstddef>

#include "snapshot/display_state.h"
#include "snapshot/snapshot_file.h"

namespace snapgrab {

inline constexpr std::size_t screen_matrix_size = 1000;
inline constexpr std::size_t colour_ram_size = 1000;
inline constexpr std::size_t bitmap_size = 8000;

FileOffset screen_matrix_offset(const SnapshotLocations& locations, const DisplayState& state);
FileOffset bitmap_offset(const SnapshotLocations& locations, const DisplayState& state);

}  // namespace snapgrab
