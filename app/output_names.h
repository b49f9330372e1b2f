// output_names.h: the output files are named after the snapshot path, which is
// kept whole, extension and all, with a suffix appended.
#pragma once

#include <string>

#include "output/output_set.h"

namespace snapgrab {

struct OutputNames {
  std::string bitmap;
  std::string colmap;
  std::string attrib;
  std::string prg;
};

inline OutputNames output_names(const std::string& snapshot_path) {
  return {snapshot_path + ".bitmap", snapshot_path + ".colmap", snapshot_path + ".attrib", snapshot_path + ".prg"};
}

inline const std::string& name_of(const OutputNames& names, OutputKind kind) {
  switch (kind) {
    case OutputKind::Bitmap: return names.bitmap;
    case OutputKind::Colmap: return names.colmap;
    case OutputKind::Attrib: return names.attrib;
    case OutputKind::Prg: break;
  }
  return names.prg;
}

}  // namespace snapgrab
