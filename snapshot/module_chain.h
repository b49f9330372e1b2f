// module_chain.h: reading a snapshot that has the full header by walking its modules.
#pragma once

#include <string>

#include "snapshot/snapshot_file.h"

namespace snapgrab {

// True when the file begins with the full header text, so that it has a module chain.
bool has_module_chain(SnapshotFile& snapshot);

// Walks the chain to the RAM, CIA 2 and VIC-II modules. False, with the refusal
// in `error`, for another machine, a missing module or an unknown VIC-II version.
bool locate_chain_modules(SnapshotFile& snapshot, SnapshotLocations* locations, std::string* error);

}  // namespace snapgrab
