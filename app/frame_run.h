// frame_run.h: the saved machine run for one frame, for snapgrab-export. The
// KERNAL and BASIC come from the snapshot or VICE's folders, and without a KERNAL
// a stand-in holds its interrupt entries; the character ROM is the caller's.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "snapshot/snapshot_file.h"
#include "snapshot/video_snapshot.h"

namespace snapgrab {

struct SnapshotRun {
  std::unique_ptr<Machine> machine;
  std::unique_ptr<RunFrame> frame;
  // The ROMs found in VICE's folders, which the snapshot did not hold.
  bool kernal_from_folders = false;
  bool basic_from_folders = false;
};

// Reads the machine `snapshot` saved and runs it, over `character_rom` where one
// was found, to the first frame wholly drawn after the saved instant, keeping the
// memory at `memory_line` when given. False, with why in `why_not`, for a machine
// that cannot run or stopped first.
bool run_snapshot_frame(SnapshotFile& snapshot, const std::optional<CharacterRom>& character_rom,
                        std::optional<int> memory_line, SnapshotRun* run, std::string* why_not);

// Runs the machine of a run that gave its frame on to the next frame, drawn and
// logged anew in `run->frame`. False, with why in `why_not`, when the run stopped first.
bool run_next_frame(SnapshotRun* run, std::string* why_not);

}  // namespace snapgrab
