// frame_run.cpp: the KERNAL and BASIC from the first place that has them whole;
// the character ROM as the caller found it.
#include "app/frame_run.h"

#include "app/export_messages.h"
#include "app/rom_files.h"
#include "snapshot/saved_machine.h"

namespace snapgrab {
namespace {

C64Roms roms_for(const SavedMemory& saved, const std::optional<CharacterRom>& character_rom, SnapshotRun* run) {
  const std::vector<std::string> folders = rom_folders(rom_search_environment());
  C64Roms roms;
  if (saved.kernal) {
    roms.kernal = *saved.kernal;
    roms.kernal_known.set();
  } else if (find_installed_rom(folders, kernal_rom_file, roms.kernal)) {
    roms.kernal_known.set();
    run->kernal_from_folders = true;
  } else {
    roms.kernal = stand_in_kernal();
    roms.kernal_known = stand_in_kernal_bytes();
  }
  if (saved.basic) {
    roms.basic = *saved.basic;
    roms.basic_present = true;
  } else {
    roms.basic_present = find_installed_rom(folders, basic_rom_file, roms.basic);
    run->basic_from_folders = roms.basic_present;
  }
  if (character_rom) {
    roms.character = *character_rom;
    roms.character_present = true;
  }
  return roms;
}

bool run_one_frame(SnapshotRun* run, std::optional<int> memory_line, std::string* why_not) {
  // The frame before is drawn over: an animation's frames need no fresh 200 KB each.
  if (!run->frame) run->frame = std::make_unique<RunFrame>();
  run->frame->memory_line = memory_line;
  if (!run_frame(run->machine.get(), run->frame.get())) {
    *why_not = machine_stop_text(*run->machine->stopped);
    return false;
  }
  return true;
}

}  // namespace

bool run_snapshot_frame(SnapshotFile& snapshot, const std::optional<CharacterRom>& character_rom,
                        std::optional<int> memory_line, SnapshotRun* run, std::string* why_not) {
  const auto saved = std::make_unique<SavedMachine>();
  SavedMachineRefusal refusal;
  if (!read_saved_machine(snapshot, saved.get(), &refusal)) {
    *why_not = saved_machine_refusal_text(refusal, snapshot.path());
    return false;
  }
  run->machine = std::make_unique<Machine>();
  StartRefusal start_refusal{};
  if (!start_machine(*saved, roms_for(saved->memory, character_rom, run), run->machine.get(), &start_refusal)) {
    *why_not = start_refusal_text(start_refusal);
    return false;
  }
  return run_one_frame(run, memory_line, why_not);
}

bool run_next_frame(SnapshotRun* run, std::string* why_not) { return run_one_frame(run, std::nullopt, why_not); }

}  // namespace snapgrab
