// picture_bytes.cpp: the blocks lie in the RAM image, colour RAM in the VIC-II state.
#include "snapshot/picture_bytes.h"

namespace snapgrab {

FileOffset screen_matrix_offset(const SnapshotLocations& locations, const DisplayState& state) {
  return locations.ram + state.screen_address;
}

FileOffset bitmap_offset(const SnapshotLocations& locations, const DisplayState& state) {
  return locations.ram + state.bitmap_address;
}

PictureBytes read_picture_bytes(SnapshotFile& snapshot, const SnapshotLocations& locations, const DisplayState& state) {
  PictureBytes picture;
  snapshot.read_at(bitmap_offset(locations, state), picture.bitmap);
  snapshot.read_at(screen_matrix_offset(locations, state), picture.screen);
  snapshot.read_at(locations.colour_ram, picture.colour);
  return picture;
}

}  // namespace snapgrab
