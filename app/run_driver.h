// run_driver.h: one run of snapgrab, from the command line to the exit status.
#pragma once

#include <span>

namespace snapgrab {

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = -1;

// `arguments` is the argument vector: the invocation name, then the snapshot path;
// anything after that is ignored.
int run_snapgrab(std::span<const char* const> arguments);

}  // namespace snapgrab
