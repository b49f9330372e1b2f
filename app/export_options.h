// export_options.h: snapgrab-export's command line and its usage text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/file_formats.h"
#include "output/palette.h"
#include "snapshot/video_snapshot.h"

namespace snapgrab {

struct ExportOptions {
  Palette palette{};
  bool border = false;
  int scale = 1;
  // Neither set: the default set. `all_formats`: every format that fits.
  bool all_formats = false;
  std::vector<const FileFormat*> named_formats;  // in the table's order, each once
  std::optional<CharacterRom> chargen;           // given with --chargen
  std::vector<std::string> snapshots;
};

// Fills `options`; returns an exit status when the run ends here (help, version,
// a usage error, each with its text already printed).
std::optional<int> parse_export_options(std::span<const char* const> arguments, ExportOptions* options);

}  // namespace snapgrab
