// tag_scan.h: finding the VIC-II and CIA 2 tags in a snapshot without a module chain.
#pragma once

#include <optional>

#include "snapshot/snapshot_file.h"

namespace snapgrab {

// The offset of the last "VIC-" and the last "CIA2" anywhere in the file, if any.
struct TagPositions {
  std::optional<FileOffset> vic;
  std::optional<FileOffset> cia2;
};

TagPositions scan_for_tags(SnapshotFile& snapshot);

}  // namespace snapgrab
