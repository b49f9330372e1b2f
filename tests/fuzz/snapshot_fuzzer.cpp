// snapshot_fuzzer.cpp: any bytes at all, read and decoded as a snapshot and the
// picture written out, must end in a result or a refusal, never in a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "output/output_set.h"
#include "output/write_phase.h"
#include "snapshot/display_state.h"
#include "snapshot/snapshot_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // an in-memory stream cannot be empty; the tests cover empty files
  snapgrab::SnapshotFile snapshot;
  if (!snapshot.adopt(fmemopen(const_cast<std::uint8_t*>(data), size, "rb"), "fuzz.vsf")) return 0;
  if (!snapgrab::check_signature(snapshot)) return 0;
  snapgrab::SnapshotLocations locations;
  std::string refusal;
  if (!snapgrab::locate_modules(snapshot, &locations, &refusal)) {
    if (refusal.empty() || refusal.back() != '!' || refusal.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  const snapgrab::DisplayState state = snapgrab::decode_display_state(snapshot, locations);
  snapgrab::OutputSet outputs;
  for (snapgrab::OutputKind kind : snapgrab::all_output_kinds) outputs[kind].open("/dev/null");
  snapgrab::write_picture(snapshot, locations, state, outputs);
  return 0;
}
