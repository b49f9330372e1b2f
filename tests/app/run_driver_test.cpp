// End to end: the built snapgrab on hand-made snapshots, one temporary folder a case.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/snapshot_builder.h"
#include "support/test_files.h"
#include "support/viewer_layout.h"

namespace snapgrab {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Registers;
using test::TempDir;

const std::string separator = std::string(79, '-') + "\n";
const Registers hires = {0x03, 0xc8, 0x38, 0x02, 0x07};
const Registers multicolour = {0x02, 0xd8, 0x38, 0x0b, 0xfc};

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  Bytes part(count, 255);
  for (std::size_t i = 0; i < count && from + i < bytes.size(); ++i) part[i] = bytes[from + i];
  return part;
}

std::string hires_report(const std::string& path) {
  return separator + "Using Hires Bitmap in Bank $0000 ($03).\n" + "BitMap at $2000\t\twritten as '" + path +
         ".bitmap' without header.\n" + "ColMap at $0c00 ($38)\twritten as '" + path + ".colmap' without header.\n" +
         "Executable Hires-Viewer\twritten as '" + path + ".prg'.\n" + separator;
}

TEST(RunDriver, WithoutArgumentPrintsTheUsage) {
  TempDir dir;
  const auto run = test::run_snapgrab_binary({}, dir.path());
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, separator +
                            "snapgrab 2.0 - by the snapgrab authors\n"
                            "Save VICE snapshot during display of any Bitmap.\n"
                            "Code by the snapgrab authors, multicolour support by the snapgrab authors.\n"
                            "Syntax: 'snapgrab ViceSnapshotFile.vsf'.\n" +
                            separator);
  EXPECT_TRUE(test::files_in(dir.path()).empty());
}

TEST(RunDriver, HiresPictureGivesItsReportAndThreeFiles) {
  TempDir dir;
  const Bytes snapshot = test::fixed_snapshot(hires);
  test::write_file(dir / "pic.vsf", snapshot);
  // Arguments after the snapshot path are ignored.
  const auto run = test::run_snapgrab_binary({"pic.vsf", "other.vsf", "--help"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, hires_report("pic.vsf"));
  EXPECT_EQ(test::files_in(dir.path()),
            (std::vector<std::string>{"pic.vsf", "pic.vsf.bitmap", "pic.vsf.colmap", "pic.vsf.prg"}));
  const Bytes bitmap = slice(snapshot, 128 + 0x2000, 8000);
  const Bytes colmap = slice(snapshot, 128 + 0x0c00, 1000);
  EXPECT_EQ(test::read_file(dir / "pic.vsf.bitmap"), bitmap);
  EXPECT_EQ(test::read_file(dir / "pic.vsf.colmap"), colmap);
  const Bytes prg = test::read_file(dir / "pic.vsf.prg");
  test::expect_viewer_layout(prg, colmap, {}, bitmap);
  EXPECT_EQ(prg[22], 0xa9);
  EXPECT_EQ(prg[23], 0x00);  // a hires viewer's border is black, whatever was saved
}

TEST(RunDriver, MulticolourPictureAddsColourRamFromTheVicState) {
  TempDir dir;
  const Bytes snapshot = test::fixed_snapshot(multicolour);
  test::write_file(dir / "pic.vsf", snapshot);
  const auto run = test::run_snapgrab_binary({"pic.vsf"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, separator +
                            "Using MC Bitmap in Bank $4000 ($02).\n"
                            "BitMap at $6000\t\twritten as 'pic.vsf.bitmap' without header.\n"
                            "ColMap at $4c00 ($38)\twritten as 'pic.vsf.colmap' without header.\n"
                            "ColAttr at $d800\twritten as 'pic.vsf.attrib' without header.\n"
                            "Executable MC-Viewer\twritten as 'pic.vsf.prg'.\n" +
                            separator);
  EXPECT_EQ(test::files_in(dir.path()),
            (std::vector<std::string>{"pic.vsf", "pic.vsf.attrib", "pic.vsf.bitmap", "pic.vsf.colmap", "pic.vsf.prg"}));
  const Bytes attrib = test::read_file(dir / "pic.vsf.attrib");
  EXPECT_EQ(attrib, slice(snapshot, test::FixedSnapshot::colour_ram_at, 1000));
  EXPECT_NE(attrib, slice(snapshot, 128 + 0xd800, 1000));
  const Bytes bitmap = test::read_file(dir / "pic.vsf.bitmap");
  const Bytes colmap = test::read_file(dir / "pic.vsf.colmap");
  EXPECT_EQ(bitmap, slice(snapshot, 128 + 0x6000, 8000));
  EXPECT_EQ(colmap, slice(snapshot, 128 + 0x4c00, 1000));
  const Bytes prg = test::read_file(dir / "pic.vsf.prg");
  test::expect_viewer_layout(prg, colmap, attrib, bitmap);
  EXPECT_EQ(prg[23], 0x0b);
  EXPECT_EQ(prg[28], 0xfc);
}

struct BlockCase {
  const char* name;
  Registers registers;
  std::size_t bitmap_at, screen_at;  // file offsets
};

TEST(RunDriver, CopiesEachBlockFromWhereTheRegistersPoint) {
  const BlockCase cases[] = {
      {"bank 3, highest addresses", {0x00, 0x18, 0xf8, 0, 0}, 57472, 64640},
      {"bank 2, hires", {0x01, 0x08, 0x70, 0, 0}, 128 + 0x8000, 128 + 0x9c00},
      {"bank 0, all at zero", {0xff, 0x10, 0x00, 0, 0}, 128, 128},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const Bytes snapshot = test::fixed_snapshot(c.registers);
    test::write_file(dir / "pic.vsf", snapshot);
    ASSERT_EQ(test::run_snapgrab_binary({"pic.vsf"}, dir.path()).status, 0) << c.name;
    EXPECT_EQ(test::read_file(dir / "pic.vsf.bitmap"), slice(snapshot, c.bitmap_at, 8000)) << c.name;
    EXPECT_EQ(test::read_file(dir / "pic.vsf.colmap"), slice(snapshot, c.screen_at, 1000)) << c.name;
  }
}

TEST(RunDriver, ASnapshotCutShortGivesFullBlocksPaddedWith255) {
  TempDir dir;
  Bytes snapshot = test::fixed_snapshot(hires);
  const Bytes complete = snapshot;
  // The tags must survive, so move them before the cut: CIA2 and VIC- near the start of RAM.
  std::copy_n(complete.begin() + test::FixedSnapshot::cia2_tag_at, 30, snapshot.begin() + 200);
  std::copy_n(complete.begin() + test::FixedSnapshot::vic_tag_at, 1200, snapshot.begin() + 300);
  const std::size_t cut = 128 + 0x2000 + 5000;
  snapshot.resize(cut);
  test::write_file(dir / "pic.vsf", snapshot);
  ASSERT_EQ(test::run_snapgrab_binary({"pic.vsf"}, dir.path()).status, 0);
  const Bytes bitmap = test::read_file(dir / "pic.vsf.bitmap");
  EXPECT_EQ(bitmap, slice(snapshot, 128 + 0x2000, 8000));
  EXPECT_EQ(bitmap[4999], snapshot[cut - 1]);
  EXPECT_EQ(Bytes(bitmap.begin() + 5000, bitmap.end()), Bytes(3000, 255));
}

struct RefusedCase {
  const char* name;
  std::string argument;
  Bytes content;  // written to "pic.vsf" when not empty
  std::string output;
};

TEST(RunDriver, RefusesBeforeCreatingAnyOutput) {
  const Bytes no_tags = [] {
    Bytes bytes = test::fixed_snapshot(hires);
    bytes.resize(test::FixedSnapshot::cia2_tag_at);
    return bytes;
  }();
  const RefusedCase cases[] = {
      {"no such file", "absent.vsf", {}, "Cant't open snapshot file 'absent.vsf'!\n"},
      {"empty path", "", {}, "Cant't open snapshot file ''!\n"},
      {"a wildcard is a literal name", "*.vsf", {}, "Cant't open snapshot file '*.vsf'!\n"},
      {"a text file", "pic.vsf", {'H', 'e', 'l', 'l', 'o', '\n'}, "Not a VICE VSF file 'pic.vsf'!\n"},
      {"three bytes VIC", "pic.vsf", {'V', 'I', 'C'}, "Not a VICE VSF file 'pic.vsf'!\n"},
      {"no VIC-II or CIA 2 tag", "pic.vsf", no_tags, "No VIC-II or CIA 2 module in VICE VSF file 'pic.vsf'!\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (!c.content.empty()) test::write_file(dir / "pic.vsf", c.content);
    const auto before = test::files_in(dir.path());
    const auto run = test::run_snapgrab_binary({c.argument}, dir.path());
    EXPECT_EQ(run.status, 255) << c.name;
    EXPECT_EQ(run.output, c.output) << c.name;
    EXPECT_EQ(test::files_in(dir.path()), before) << c.name;
  }
}

TEST(RunDriver, ARefusedSnapshotLeavesEarlierOutputsAlone) {
  TempDir dir;
  test::write_file(dir / "pic.vsf", test::fixed_snapshot(multicolour));
  ASSERT_EQ(test::run_snapgrab_binary({"pic.vsf"}, dir.path()).status, 0);
  std::vector<Bytes> earlier;
  for (const char* suffix : {".bitmap", ".colmap", ".attrib", ".prg"})
    earlier.push_back(test::read_file(dir / ("pic.vsf" + std::string(suffix))));

  test::write_file(dir / "pic.vsf", {'V', 'I', 'C', 'E', 0, 0, 0, 0});
  EXPECT_EQ(test::run_snapgrab_binary({"pic.vsf"}, dir.path()).status, 255);
  std::size_t i = 0;
  for (const char* suffix : {".bitmap", ".colmap", ".attrib", ".prg"}) {
    EXPECT_EQ(test::read_file(dir / ("pic.vsf" + std::string(suffix))), earlier[i++]) << suffix;
  }
}

TEST(RunDriver, AHiresRunLeavesAnExistingAttribFileAlone) {
  TempDir dir;
  test::write_file(dir / "pic.vsf", test::fixed_snapshot(hires));
  test::write_file(dir / "pic.vsf.attrib", {1, 2, 3});
  ASSERT_EQ(test::run_snapgrab_binary({"pic.vsf"}, dir.path()).status, 0);
  EXPECT_EQ(test::read_file(dir / "pic.vsf.attrib"), (Bytes{1, 2, 3}));
}

struct OutputFailureCase {
  const char* name;
  Registers registers;
  std::string blocked;  // the output made impossible
  std::string message;
  std::vector<std::string> created_before;  // exist afterwards, empty
};

const OutputFailureCase output_failures[] = {
    {"bitmap", hires, "pic.vsf.bitmap", "Cant't write bitmap file 'pic.vsf.bitmap'!\n", {}},
    {"colmap", hires, "pic.vsf.colmap", "Cant't write colmap file 'pic.vsf.colmap'!\n", {"pic.vsf.bitmap"}},
    {"prg", hires, "pic.vsf.prg", "Cant't write PRG file 'pic.vsf.prg'!\n", {"pic.vsf.bitmap", "pic.vsf.colmap"}},
    {"attrib",
     multicolour,
     "pic.vsf.attrib",
     "Cant't write color attributes file 'pic.vsf.attrib'!\n",
     {"pic.vsf.bitmap", "pic.vsf.colmap", "pic.vsf.prg"}},
};

TEST(RunDriver, AnOutputThatCannotBeCreatedEndsTheRunBeforeTheReport) {
  for (const auto& c : output_failures) {
    TempDir dir;
    test::write_file(dir / "pic.vsf", test::fixed_snapshot(c.registers));
    fs::create_directory(dir / c.blocked);  // a folder cannot be opened as a file
    const auto run = test::run_snapgrab_binary({"pic.vsf"}, dir.path());
    EXPECT_EQ(run.status, 255) << c.name;
    EXPECT_EQ(run.output, c.message) << c.name;
    auto expected = c.created_before;
    expected.push_back("pic.vsf");
    expected.push_back(c.blocked);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::files_in(dir.path()), expected) << c.name;
    for (const auto& name : c.created_before) EXPECT_EQ(fs::file_size(dir / name), 0u) << c.name << " " << name;
  }
}

TEST(RunDriver, AWriteThatFailsIsReportedAsAFailure) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /dev/full, a file every write to fails";
#endif
  for (const auto& c : output_failures) {
    TempDir dir;
    test::write_file(dir / "pic.vsf", test::fixed_snapshot(c.registers));
    fs::create_symlink("/dev/full", dir / c.blocked);
    const auto run = test::run_snapgrab_binary({"pic.vsf"}, dir.path());
    EXPECT_EQ(run.status, 255) << c.name;
    ASSERT_GE(run.output.size(), c.message.size()) << c.name;
    // The report came first, since every output could be opened; the failure is the last line.
    EXPECT_EQ(run.output.substr(0, separator.size()), separator) << c.name;
    EXPECT_EQ(run.output.substr(run.output.size() - c.message.size()), c.message) << c.name;
  }
}

TEST(RunDriver, APathIsDataPrintedAsItIs) {
  TempDir dir;
#ifdef _WIN32
  const std::string odd = "100% 'odd' pic %s %n \xc3\xa4.vsf";  // Windows names cannot hold a '"'
#else
  const std::string odd = "100% 'odd' \"pic\" %s %n \xc3\xa4.vsf";
#endif
  const fs::path deep = dir / std::string(120, 'd') / std::string(120, 'e');
  fs::create_directories(deep);
  const std::string long_path = test::utf8_string(deep / test::utf8_path(odd));
  for (const std::string& path : {odd, long_path}) {
    const fs::path file =
        test::utf8_path(path).is_absolute() ? test::utf8_path(path) : dir.path() / test::utf8_path(path);
    test::write_file(file, test::fixed_snapshot(hires));
    const auto run = test::run_snapgrab_binary({path}, dir.path());
    EXPECT_EQ(run.status, 0) << path;
    EXPECT_EQ(run.output, hires_report(path));
    for (const char* suffix : {".bitmap", ".colmap", ".prg"}) {
      const fs::path output = test::utf8_path(test::utf8_string(file) + suffix);
      EXPECT_TRUE(fs::exists(output)) << output;
    }
  }
}

}  // namespace
}  // namespace snapgrab
