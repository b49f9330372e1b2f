// snapshot_fuzzer.cpp: any bytes at all, read and decoded as a snapshot and the
// picture written out, must end in a result or a refusal, never in a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/picture_source.h"
#include "output/output_set.h"
#include "output/write_phase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // an in-memory stream cannot be empty; the tests cover empty files
  snapgrab::PictureSource source;
  if (!source.snapshot.adopt(fmemopen(const_cast<std::uint8_t*>(data), size, "rb"), "fuzz.vsf")) return 0;
  std::string refusal;
  if (!snapgrab::judge_picture_source(&source, &refusal)) {
    // A refusal is one line ending in "!".
    if (refusal.size() < 2 || refusal.compare(refusal.size() - 2, 2, "!\n") != 0 ||
        refusal.find('\n') != refusal.size() - 1) {
      __builtin_trap();
    }
    return 0;
  }
  snapgrab::OutputSet outputs;
  for (snapgrab::OutputKind kind : snapgrab::all_output_kinds) outputs[kind].open("/dev/null");
  snapgrab::write_picture(source.snapshot, source.locations, source.state, outputs);
  return 0;
}
