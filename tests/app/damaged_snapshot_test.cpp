// Damaged real snapshots: a run ends with a complete result or with one refusal
// line and no file created, whatever was cut or garbled.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_files.h"

namespace snapgrab {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

void expect_complete_or_refused(const Bytes& snapshot, const std::string& what) {
  test::TempDir dir;
  test::write_file(dir / "pic.vsf", snapshot);
  const auto run = test::run_snapgrab_binary({"pic.vsf"}, dir.path());
  const auto files = test::files_in(dir.path());
  if (run.status == 0) {
    EXPECT_EQ(fs::file_size(dir / "pic.vsf.bitmap"), 8000u) << what;
    EXPECT_EQ(fs::file_size(dir / "pic.vsf.colmap"), 1000u) << what;
    EXPECT_EQ(fs::file_size(dir / "pic.vsf.prg"), 14145u) << what;
    return;
  }
  EXPECT_EQ(run.status, 255) << what;
  ASSERT_GE(run.output.size(), 2u) << what;
  EXPECT_EQ(run.output.substr(run.output.size() - 2), "!\n") << what;
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << what << ": " << run.output;
  EXPECT_EQ(files, std::vector<std::string>{"pic.vsf"}) << what;
}

// Module starts in the x64sc fixture, found by walking it once by hand.
const std::size_t module_starts[] = {58, 171, 65748, 65771, 65845, 65919, 67080, 190517, 190901};

TEST(DamagedSnapshots, CutAtAnyLength) {
  const Bytes whole = test::read_file(test::test_data("x64sc-mc-bank1.vsf"));
  std::vector<std::size_t> lengths = {0, 3, 4, 18, 19, 20, 36, 37, 50, 57, 58, 59, 79, 80};
  for (std::size_t start : module_starts) {
    for (std::size_t near : {start + 10, start + 21, start + 22, start + 500}) lengths.push_back(near);
  }
  for (std::size_t length = 0; length < whole.size(); length += whole.size() / 16) lengths.push_back(length);
  for (std::size_t length : lengths) {
    if (length > whole.size()) continue;
    expect_complete_or_refused(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)),
                               "cut at " + std::to_string(length));
  }
}

TEST(DamagedSnapshots, GarbledModuleLengthsNamesAndVersions) {
  const Bytes whole = test::read_file(test::test_data("x64sc-mc-bank1.vsf"));
  const std::uint32_t lengths[] = {0, 21, 22, 0x80000000u, 0xffffffffu};
  for (std::size_t start : module_starts) {
    for (std::uint32_t length : lengths) {
      Bytes garbled = whole;
      for (int i = 0; i < 4; ++i)
        garbled[start + 18 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
      expect_complete_or_refused(garbled, "module at " + std::to_string(start) + " length " + std::to_string(length));
    }
    Bytes renamed = whole;
    renamed[start] ^= 0x20;
    expect_complete_or_refused(renamed, "module at " + std::to_string(start) + " renamed");
    Bytes reversioned = whole;
    reversioned[start + 16] = 0xff;
    reversioned[start + 17] = 0xff;
    expect_complete_or_refused(reversioned, "module at " + std::to_string(start) + " version 255.255");
  }
  Bytes machine = whole;
  machine[21] = 0x07;
  expect_complete_or_refused(machine, "machine name garbled");
}

}  // namespace
}  // namespace snapgrab
