// End to end: the built snapgrab-export on real VICE snapshots of every kind of
// screen, against VICE's own screenshots and the bytes in the snapshot's RAM.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/png_reader.h"
#include "support/test_files.h"

namespace snapgrab {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

struct ScreenFixture {
  std::string name;
  std::string description;  // what the report line says the screen is
};

const ScreenFixture screen_fixtures[] = {
    {"blanked", "standard text, ROM charset, 8 sprites, display off"},
    {"hires-sprites-bank3", "hires bitmap, 8 sprites"},
    {"invalid-ecm-bitmap", "invalid mode (extended colour and hires bitmap), 8 sprites"},
    {"mc-sprites-bank1", "multicolour bitmap, 8 sprites"},
    {"mctext-bank1", "multicolour text, charset at $5000"},
    {"text-rom", "standard text, ROM charset"},
    {"text-scroll-24x38", "standard text, ROM charset, 8 sprites"},
    {"x64-ecm-bank2", "extended background colour text, ROM charset"},
};

fs::path screen_data(const std::string& name) { return test::test_data("screens/" + name); }

TEST(ScreenExport, TheFrameIsWhatViceShowedAndThePictureItsGraphics) {
  for (const auto& f : screen_fixtures) {
    SCOPED_TRACE(f.name);
    test::TempDir dir;
    fs::copy_file(screen_data(f.name + ".vsf"), dir / "pic.vsf");
    fs::copy_file(screen_data("standin-chargen.bin"), dir / "chargen.bin");
    auto run = test::run_binary(SNAPGRAB_EXPORT_BINARY, {"--border", "--chargen", "chargen.bin", "pic.vsf"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output.substr(0, run.output.find(", wrote")), "pic.vsf: " + f.description);
    test::RgbImage ours;
    test::RgbImage vice;
    ASSERT_TRUE(test::read_png(dir / "pic.vsf.png", &ours));
    ASSERT_TRUE(test::read_png(screen_data(f.name + ".png"), &vice));
    ASSERT_EQ(ours.width, 384);
    ASSERT_EQ(ours.height, 272);
    EXPECT_EQ(test::palette_mismatches(ours, 0, 0, vice, 0, 0, 384, 272), 0);

    run = test::run_binary(SNAPGRAB_EXPORT_BINARY, {"--chargen", "chargen.bin", "pic.vsf"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_TRUE(test::read_png(dir / "pic.vsf.png", &ours));
    ASSERT_TRUE(test::read_png(screen_data(f.name + ".picture.png"), &vice));
    ASSERT_EQ(ours.width, 320);
    ASSERT_EQ(ours.height, 200);
    EXPECT_EQ(test::palette_mismatches(ours, 0, 0, vice, 32, 35, 320, 200), 0);
  }
}

}  // namespace
}  // namespace snapgrab
