// picture_dumps.h: the picture's three blocks, copied out of the snapshot
// byte for byte into their raw files and into the viewer image.
#pragma once

#include <cstddef>

#include "output/output_set.h"
#include "snapshot/display_state.h"
#include "snapshot/snapshot_file.h"

namespace snapgrab {

inline constexpr std::size_t screen_matrix_size = 1000;
inline constexpr std::size_t colour_ram_size = 1000;
inline constexpr std::size_t bitmap_size = 8000;

// Where each block starts in the snapshot.
FileOffset screen_matrix_offset(const SnapshotLocations& locations, const DisplayState& state);
FileOffset bitmap_offset(const SnapshotLocations& locations, const DisplayState& state);

// Appends `count` bytes from `start` to the dump and then to the viewer image;
// bytes the snapshot lacks are written as 255 like any other.
void copy_block(SnapshotFile& snapshot, FileOffset start, std::size_t count, OutputStream& dump,
                OutputStream& viewer);

}  // namespace snapgrab
