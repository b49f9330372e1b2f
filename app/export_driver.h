// export_driver.h: one run of snapgrab-export, which draws each snapshot's
// screen as a PNG and writes its data in the files C64 editors load.
#pragma once

#include <span>

namespace snapgrab {

inline constexpr int export_ok = 0;
inline constexpr int export_some_failed = 1;
inline constexpr int export_usage_error = 2;

int run_snapgrab_export(std::span<const char* const> arguments);

}  // namespace snapgrab
