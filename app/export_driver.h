// export_driver.h: one run of snapgrab-export, which draws each snapshot's
// picture as a PNG and writes it as a Koala or Art Studio file.
#pragma once

#include <span>

namespace snapgrab {

inline constexpr int export_ok = 0;
inline constexpr int export_some_failed = 1;
inline constexpr int export_usage_error = 2;

int run_snapgrab_export(std::span<const char* const> arguments);

}  // namespace snapgrab
