// write_phase.h: the one pass that writes the dumps and the viewer image together.
#pragma once

#include "output/output_set.h"
#include "snapshot/display_state.h"
#include "snapshot/snapshot_file.h"

namespace snapgrab {

// Writes every output in `outputs` and closes the attrib stream after its block;
// failures stay recorded in the streams for the driver to report.
void write_picture(SnapshotFile& snapshot, const SnapshotLocations& locations, const DisplayState& state,
                   OutputSet& outputs);

}  // namespace snapgrab
