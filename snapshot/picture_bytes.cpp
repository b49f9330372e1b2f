// picture_bytes.cpp: the blocks lie in the RAM image, colour RAM in the VIC-II state.
#include "snapshot/picture_bytes.h"

namespace snapgrab {

FileOffset screen_matrix_offset(const SnapshotLocations& locations, const DisplayState& state) {
  return locations.ram + state.screen_address;
}

FileOffset bitmap_offset(const SnapshotLocations& locations, const DisplayState& state) {
  return locations.ram + state.bitmap_address;
}

}  // namespace snapgrab
