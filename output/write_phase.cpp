// write_phase.cpp: the viewer image is laid out in file order, and each block is
// fed to its dump on the way, so the snapshot is read once.
#include "output/write_phase.h"

#include "output/picture_dumps.h"
#include "output/viewer_image.h"
#include "snapshot/picture_bytes.h"

namespace snapgrab {

void write_picture(SnapshotFile& snapshot, const SnapshotLocations& locations, const DisplayState& state,
                   OutputSet& outputs) {
  OutputStream& viewer = outputs[OutputKind::Prg];
  write_viewer_head(viewer, state.mode, state.border, state.background);

  copy_block(snapshot, screen_matrix_offset(locations, state), screen_matrix_size, outputs[OutputKind::Colmap], viewer);
  viewer.write_zeros(viewer_colour_ram_at - (viewer_screen_matrix_at + screen_matrix_size));

  std::size_t colour_area_used = 0;
  if (state.mode == PictureMode::MultiColor) {
    OutputStream& attrib = outputs[OutputKind::Attrib];
    copy_block(snapshot, locations.colour_ram, colour_ram_size, attrib, viewer);
    attrib.close();
    colour_area_used = colour_ram_size;
  }
  viewer.write_zeros(viewer_bitmap_at - viewer_colour_ram_at - colour_area_used);

  copy_block(snapshot, bitmap_offset(locations, state), bitmap_size, outputs[OutputKind::Bitmap], viewer);
}

}  // namespace snapgrab
