// video_snapshot.cpp: four block reads; the bank comes from the decoded CIA 2 byte.
#include "snapshot/video_snapshot.h"

#include "snapshot/vsf_layout.h"

namespace snapgrab {

VideoSnapshot read_video_snapshot(SnapshotFile& snapshot, const SnapshotLocations& locations,
                                  const DisplayState& state) {
  VideoSnapshot video;
  snapshot.read_at(locations.vic_d018 - vsf::d018_register, video.registers);
  snapshot.read_at(locations.ram + state.bank_base, video.bank_ram);
  snapshot.read_at(locations.colour_ram, video.colour_ram);
  if (locations.character_rom) {
    video.character_rom.emplace();
    snapshot.read_at(*locations.character_rom, *video.character_rom);
  }
  return video;
}

}  // namespace snapgrab
