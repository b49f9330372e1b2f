// display_state.h: what the saved registers say about the picture on screen.
#pragma once

#include <cstdint>

#include "snapshot/snapshot_file.h"

namespace snapgrab {

enum class PictureMode { Hires, MultiColor };

// The name messages use for a mode: "Hires" or "MC".
const char* mode_name(PictureMode mode);

struct DisplayState {
  PictureMode mode = PictureMode::Hires;
  std::uint8_t cia_byte = 0;  // CIA 2 port A as the VIC-II sees it; it picks the video bank
  std::uint16_t bank_base = 0;
  std::uint8_t d011 = 0;  // says whether the VIC-II shows a bitmap at all
  std::uint8_t d018 = 0;
  std::uint16_t bitmap_address = 0;
  std::uint16_t screen_address = 0;
  std::uint8_t border = 0;      // $D020 as saved, upper bits included
  std::uint8_t background = 0;  // $D021 as saved, upper bits included
};

DisplayState decode_display_state(SnapshotFile& snapshot, const SnapshotLocations& locations);

}  // namespace snapgrab
