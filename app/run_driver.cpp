// run_driver.cpp: the road of a run. Read and judge the snapshot first, since
// reading changes nothing; only then create the outputs, report, and write.
#include "app/run_driver.h"

#include <cstdio>
#include <string>

#include "app/messages.h"
#include "app/output_names.h"
#include "output/output_set.h"
#include "output/write_phase.h"
#include "snapshot/display_state.h"
#include "snapshot/snapshot_file.h"

namespace snapgrab {
namespace {

void print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int fail(const std::string& message) {
  print(message);
  return exit_failure;
}

}  // namespace

int run_snapgrab(std::span<const char* const> arguments) {
  if (arguments.size() < 2) {
    print(usage_text(arguments.empty() ? "snapgrab" : arguments[0]));
    return exit_failure;
  }
  const std::string snapshot_path = arguments[1];
  const OutputNames names = output_names(snapshot_path);

  // Declared before the snapshot so that it is destroyed after it: on every path
  // the streams close in the order they were opened.
  OutputSet outputs;
  SnapshotFile snapshot;
  if (!snapshot.open(snapshot_path)) return fail(cannot_open_snapshot_message(snapshot_path));
  if (!check_signature(snapshot)) return fail(not_a_snapshot_message(snapshot_path));

  SnapshotLocations locations;
  std::string refusal;
  if (!locate_modules(snapshot, &locations, &refusal)) return fail(refusal + "\n");
  const DisplayState state = decode_display_state(snapshot, locations);

  for (OutputKind kind : all_output_kinds) {
    if (kind == OutputKind::Attrib && state.mode != PictureMode::MultiColor) continue;
    if (!outputs[kind].open(name_of(names, kind))) return fail(cannot_write_message(kind, name_of(names, kind)));
  }
  print(report_text(state, names));

  write_picture(snapshot, locations, state, outputs);
  snapshot.close();
  if (const auto failed = outputs.close_all()) return fail(cannot_write_message(*failed, name_of(names, *failed)));
  return exit_success;
}

}  // namespace snapgrab
