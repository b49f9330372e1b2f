// picture_dumps.h: the picture's blocks, copied out of the snapshot byte for
// byte into their raw files and into the viewer image.
#pragma once

#include <cstddef>

#include "output/output_set.h"
#include "snapshot/picture_bytes.h"
#include "snapshot/snapshot_file.h"

namespace snapgrab {

// Appends `count` bytes from `start` to the dump and then to the viewer image;
// bytes the snapshot lacks are written as 255 like any other.
void copy_block(SnapshotFile& snapshot, FileOffset start, std::size_t count, OutputStream& dump, OutputStream& viewer);

}  // namespace snapgrab
