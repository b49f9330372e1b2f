// refusal.h: the common ending of every message that refuses a snapshot.
#pragma once

#include <string>

#include "snapshot/snapshot_file.h"

namespace snapgrab {

// The path is appended as data, never used as a format.
inline std::string in_vsf_file(const SnapshotFile& snapshot) { return " in VICE VSF file '" + snapshot.path() + "'!"; }

}  // namespace snapgrab
