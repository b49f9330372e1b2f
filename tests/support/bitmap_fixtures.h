// bitmap_fixtures.h: the real VICE snapshots of bitmaps in data/, with what was
// set before saving them.
#pragma once

#include <cstdint>
#include <string>

namespace snapgrab::test {

struct BitmapFixture {
  std::string name;
  bool multicolour;
  std::uint8_t border, background;  // $D020 and $D021 as set before saving
};

inline const BitmapFixture bitmap_fixtures[] = {
    {"x64-hires-bank0", false, 2, 7},
    {"x64-mc-bank1", true, 11, 12},
    {"x64sc-hires-bank0", false, 14, 6},
    {"x64sc-mc-bank1", true, 14, 6},
};

}  // namespace snapgrab::test
