// End to end on real snapshots saved by VICE 3.7.1, x64 and x64sc, against the
// bytes that were put on screen before saving.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_files.h"
#include "support/viewer_layout.h"

namespace snapgrab {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

struct FixtureCase {
  std::string name;
  std::string report_lines;  // between the separators, with the path "pic.vsf"
  bool multicolour;
};

const std::string separator = std::string(79, '-') + "\n";

TEST(Fixtures, RealSnapshotsGiveThePictureThatWasOnScreen) {
  const std::string hires_lines =
      "Using Hires Bitmap in Bank $0000 ($03).\n"
      "BitMap at $2000\t\twritten as 'pic.vsf.bitmap' without header.\n"
      "ColMap at $0c00 ($38)\twritten as 'pic.vsf.colmap' without header.\n"
      "Executable Hires-Viewer\twritten as 'pic.vsf.prg'.\n";
  const std::string multicolour_lines =
      "Using MC Bitmap in Bank $4000 ($02).\n"
      "BitMap at $6000\t\twritten as 'pic.vsf.bitmap' without header.\n"
      "ColMap at $4c00 ($38)\twritten as 'pic.vsf.colmap' without header.\n"
      "ColAttr at $d800\twritten as 'pic.vsf.attrib' without header.\n"
      "Executable MC-Viewer\twritten as 'pic.vsf.prg'.\n";
  const FixtureCase cases[] = {
      {"x64-hires-bank0", hires_lines, false},
      {"x64-mc-bank1", multicolour_lines, true},
      {"x64sc-hires-bank0", hires_lines, false},
      {"x64sc-mc-bank1", multicolour_lines, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    fs::copy_file(test::test_data(c.name + ".vsf"), dir / "pic.vsf");
    const auto run = test::run_snapgrab_binary({"pic.vsf"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, separator + c.report_lines + separator);
    EXPECT_EQ(run.errors, "");

    const Bytes bitmap = test::read_file(dir / "pic.vsf.bitmap");
    const Bytes colmap = test::read_file(dir / "pic.vsf.colmap");
    EXPECT_EQ(bitmap, test::read_file(test::test_data(c.name + ".bitmap")));
    EXPECT_EQ(colmap, test::read_file(test::test_data(c.name + ".screen")));
    Bytes attrib;
    if (c.multicolour) {
      attrib = test::read_file(dir / "pic.vsf.attrib");
      const Bytes loaded = test::read_file(test::test_data(c.name + ".colour"));
      ASSERT_EQ(attrib.size(), loaded.size());
      // Colour RAM keeps only the low four bits of what was loaded.
      for (std::size_t i = 0; i < attrib.size(); ++i) EXPECT_EQ(attrib[i] & 0x0f, loaded[i] & 0x0f) << i;
    } else {
      EXPECT_FALSE(fs::exists(dir / "pic.vsf.attrib"));
    }
    test::expect_viewer_layout(test::read_file(dir / "pic.vsf.prg"), colmap, attrib, bitmap);
  }
}

TEST(Fixtures, AScreenThatIsNoBitmapIsWarnedOfAndStillWrittenAsBefore) {
  const std::pair<std::string, std::string> cases[] = {
      {"text-rom", "a text screen ($D011 = $1b)"},
      {"x64-ecm-bank2", "a text screen ($D011 = $5b)"},
      {"invalid-ecm-bitmap", "an invalid mode ($D011 = $7b)"},
      {"blanked", "a blank screen ($D011 = $0b)"},
      {"hires-sprites-bank3", ""},
  };
  for (const auto& [name, shown] : cases) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    fs::copy_file(test::test_data("screens/" + name + ".vsf"), dir / "pic.vsf");
    const auto run = test::run_snapgrab_binary({"pic.vsf"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.substr(0, separator.size() + 6), separator + "Using ");
    EXPECT_EQ(run.errors, shown.empty() ? ""
                                        : "snapgrab: warning: the VIC-II shows " + shown +
                                              ", not a bitmap; the files hold the bytes at the bitmap's addresses\n");
    EXPECT_EQ(test::read_file(dir / "pic.vsf.bitmap").size(), 8000u);
  }
}

}  // namespace
}  // namespace snapgrab
