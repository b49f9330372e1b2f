// picture_dumps.cpp: the copy that feeds a dump and the viewer image alike.
#include "output/picture_dumps.h"

#include <vector>

namespace snapgrab {

void copy_block(SnapshotFile& snapshot, FileOffset start, std::size_t count, OutputStream& dump, OutputStream& viewer) {
  std::vector<std::uint8_t> block(count);
  snapshot.read_at(start, block);
  dump.write(block);
  viewer.write(block);
}

}  // namespace snapgrab
