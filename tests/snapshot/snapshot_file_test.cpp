// Bounds-checked reads: everything outside the file reads as 255.
#include "snapshot/snapshot_file.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace snapgrab {
namespace {

using test::Bytes;

TEST(SnapshotFile, BytesOutsideTheFileReadAs255) {
  const Bytes data = {0x00, 0x01, 0x02, 0x03};
  SnapshotFile snapshot;
  ASSERT_TRUE(test::open_in_memory(snapshot, data));
  EXPECT_EQ(snapshot.size(), 4);
  EXPECT_EQ(snapshot.read_byte_at(0), 0x00);
  EXPECT_EQ(snapshot.read_byte_at(3), 0x03);
  EXPECT_EQ(snapshot.read_byte_at(4), 255);
  EXPECT_EQ(snapshot.read_byte_at(-2), 255);
  EXPECT_EQ(snapshot.read_byte_at(FileOffset{1} << 40), 255);

  Bytes straddling(6);
  snapshot.read_at(-1, straddling);
  EXPECT_EQ(straddling, (Bytes{255, 0x00, 0x01, 0x02, 0x03, 255}));
}

TEST(SnapshotFile, OpeningAMissingFileFails) {
  test::TempDir dir;
  SnapshotFile snapshot;
  EXPECT_FALSE(snapshot.open((dir / "absent.vsf").string()));
}

}  // namespace
}  // namespace snapgrab
