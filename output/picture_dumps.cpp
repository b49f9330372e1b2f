// picture_dumps.cpp: block positions and the copy that feeds a dump and the viewer.
#include "output/picture_dumps.h"

#include <vector>

namespace snapgrab {

FileOffset screen_matrix_offset(const SnapshotLocations& locations, const DisplayState& state) {
  return locations.ram + state.screen_address;
}

FileOffset bitmap_offset(const SnapshotLocations& locations, const DisplayState& state) {
  return locations.ram + state.bitmap_address;
}

void copy_block(SnapshotFile& snapshot, FileOffset start, std::size_t count, OutputStream& dump,
                OutputStream& viewer) {
  std::vector<std::uint8_t> block(count);
  snapshot.read_at(start, block);
  dump.write(block);
  viewer.write(block);
}

}  // namespace snapgrab
