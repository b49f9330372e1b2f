// run_packing.h: the run-length packing of the packed paint formats.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "output/file_formats.h"

namespace snapgrab {

// `bytes` (an unpacked file after its load address) as runs by `rule`: a run
// wherever it saves bytes, and always for a byte equal to the escape.
std::vector<std::uint8_t> pack_runs(RunRule rule, std::span<const std::uint8_t> bytes);

}  // namespace snapgrab
