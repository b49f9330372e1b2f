// png_writer_test.cpp: PNGs written and read back with libpng, a reader that
// shares no code with the writer: the header, the palette and every pixel's
// index; and their sizes beside what libpng itself wrote.
#include "output/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include "app/export_plan.h"
#include "app/rom_files.h"
#include "snapshot/owned_file.h"
#include "support/libpng_writer.h"
#include "support/test_files.h"

namespace snapgrab {
namespace {

struct ReadPng {
  int bit_depth = 0;
  int colour_type = 0;
  int width = 0;
  int height = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> indices;  // row by row, one a pixel
};

// False if libpng refuses the file (a bad signature, chunk, CRC or stream).
bool read_indexed_png(const test::Bytes& file, ReadPng* read) {
  if (file.size() < 26) return false;
  // IHDR comes first, its depth and colour type after the two sizes.
  read->bit_depth = file[24];
  read->colour_type = file[25];
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) return false;
  // A palette image read as indices and a colour map keeps its own indices and palette.
  png.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<std::uint8_t> indices(PNG_IMAGE_SIZE(png));
  std::vector<std::uint8_t> colour_map(PNG_IMAGE_COLORMAP_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, indices.data(), 0, colour_map.data())) return false;
  read->width = static_cast<int>(png.width);
  read->height = static_cast<int>(png.height);
  read->indices = indices;
  read->palette.clear();
  for (std::size_t i = 0; i < png.colormap_entries; ++i) {
    read->palette.push_back({colour_map[3 * i], colour_map[3 * i + 1], colour_map[3 * i + 2]});
  }
  return true;
}

// Colour i is (16 i, 255 - 16 i, i), so that a swapped channel or entry shows.
Palette test_palette() {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(16 * i), static_cast<std::uint8_t>(255 - 16 * i),
                  static_cast<std::uint8_t>(i)};
  }
  return palette;
}

// Every colour in a pattern that repeats in no row, as a random-memory screen.
IndexedImage mixed(int width, int height) {
  IndexedImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height))};
  std::uint32_t state = 1;
  for (std::uint8_t& pixel : image.pixels) {
    state = state * 1103515245 + 12345;
    pixel = static_cast<std::uint8_t>(state >> 16 & 0x0f);
  }
  return image;
}

// Every pixel and row twice, as --scale 2 writes them: the longest, most repeated
// rows the compressor is given.
IndexedImage doubled(const IndexedImage& image) {
  IndexedImage twice{2 * image.width, 2 * image.height, {}};
  for (int y = 0; y < twice.height; ++y) {
    for (int x = 0; x < twice.width; ++x) twice.pixels.push_back(image.at(x / 2, y / 2));
  }
  return twice;
}

TEST(PngWriter, ReadBackGivesTheHeaderPaletteAndEveryIndex) {
  struct Case {
    const char* name;
    IndexedImage image;
    std::vector<std::uint8_t> expected;  // the indices read back; empty: the image's own
  };
  IndexedImage wide_index{2, 1, {0x1f, 0x2a}};
  IndexedImage wide_indices{9, 1, {0x1f, 0x2a, 0xf3, 0x84, 0x10, 0x05, 0xff, 0x3c, 0xe7}};
  const Case cases[] = {
      {"one pixel: the row's byte is half padding", {1, 1, {7}}, {}},
      {"an odd width: the last pixel of each row in a high nibble", mixed(3, 2), {}},
      {"a sprite sheet's size, 199 x 43", mixed(199, 43), {}},
      {"a whole frame of every colour", mixed(384, 272), {}},
      {"a frame at twice the size", doubled(mixed(384, 272)), {}},
      {"a frame of one colour, deflated to almost nothing", {384, 272, std::vector<std::uint8_t>(384 * 272, 14)}, {}},
      {"an index above 15 as its low four bits, the colour the C64 shows", wide_index, {0x0f, 0x0a}},
      {"the same eight at a time, and the odd pixel after them",
       wide_indices,
       {0x0f, 0x0a, 0x03, 0x04, 0x00, 0x05, 0x0f, 0x0c, 0x07}},
  };
  const Palette palette = test_palette();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    {
      const OwnedFile file(std::fopen(test::utf8_string(dir / "a.png").c_str(), "wb"));
      ASSERT_TRUE(file);
      PngWriteError error;
      ASSERT_TRUE(write_indexed_png(file.get(), c.image, palette, &error)) << error.library_message;
    }
    ReadPng read;
    ASSERT_TRUE(read_indexed_png(test::read_file(dir / "a.png"), &read));
    EXPECT_EQ(read.bit_depth, 4);
    EXPECT_EQ(read.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(read.width, c.image.width);
    EXPECT_EQ(read.height, c.image.height);
    EXPECT_EQ(read.palette, std::vector<Rgb>(palette.begin(), palette.end()));
    EXPECT_EQ(read.indices, c.expected.empty() ? c.image.pixels : c.expected);
  }
}

// The fixtures' images of each kind that libdeflate alone made larger than
// libpng had, most of them by far: snapgrab-export's own image of each, written
// and read back, and written by libpng with its defaults.
TEST(PngWriter, ASheetOrScaledImageIsNoLargerThanLibpngMadeIt) {
  struct Case {
    const char* name;
    const char* snapshot;
    bool border;
    int scale;
    const char* format;  // "png": the picture or frame; else the sheet's
  };
  const Case cases[] = {
      {"a real program's frame at twice the size", "real-programs/rq-unigames@1.vsf", true, 2, "png"},
      {"a near-empty frame at twice the size", "real-programs/tpau-joytest@1.vsf", true, 2, "png"},
      {"a text frame at twice the size, 60% larger from libdeflate's level 6", "machines/c128-bank1-text.vsf", true, 2,
       "png"},
      {"a picture at twice the size", "screens/ecm-xscroll-6-24.vsf", false, 2, "png"},
      {"a charset sheet at twice the size", "real-programs/visy-raster@1.vsf", false, 2, "charsheet"},
      {"a sheet of one sprite", "real-programs/rq-unigames@1.vsf", false, 1, "spritesheet"},
      {"a sprite sheet at twice the size", "frames/open-border.vsf", false, 2, "spritesheet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportOptions options;
    options.palette = test_palette();
    options.border = c.border;
    options.scale = c.scale;
    options.named_formats = {find_format(c.format)};
    // For the screens and sheets that show the character ROM.
    RomFileError rom_error;
    ASSERT_TRUE(read_rom_file(test::utf8_string(test::test_data("real-programs/roms/chargen_pxlfont_2.3.rom")),
                              character_rom_file, options.chargen.emplace(), &rom_error));
    ExportPlan plan;
    std::string failure;
    ASSERT_TRUE(plan_export(test::utf8_string(test::test_data(c.snapshot)), options, &plan, &failure)) << failure;
    const IndexedImage& image = std::string_view(c.format) == "png" ? plan.image.value() : plan.files.at(0).sheet;
    test::TempDir dir;
    {
      const OwnedFile file(std::fopen(test::utf8_string(dir / "a.png").c_str(), "wb"));
      ASSERT_TRUE(file);
      PngWriteError error;
      ASSERT_TRUE(write_indexed_png(file.get(), image, options.palette, &error)) << error.library_message;
    }
    const test::Bytes ours = test::read_file(dir / "a.png");
    ReadPng read;
    ASSERT_TRUE(read_indexed_png(ours, &read));
    EXPECT_EQ(read.indices, image.pixels);
    const test::Bytes libpngs = test::libpng_indexed_png(image, options.palette);
    ASSERT_FALSE(libpngs.empty());
    EXPECT_LE(ours.size(), libpngs.size());
  }
}

TEST(PngWriter, AStreamThatTakesNoBytesIsAWriteError) {
  test::TempDir dir;
  test::write_file(dir / "a.png", {});
  const OwnedFile read_only(std::fopen(test::utf8_string(dir / "a.png").c_str(), "rb"));
  ASSERT_TRUE(read_only);
  PngWriteError error;
  EXPECT_FALSE(write_indexed_png(read_only.get(), mixed(8, 8), test_palette(), &error));
  EXPECT_EQ(error.kind, PngWriteError::Kind::library);
  EXPECT_EQ(error.library_message, "Write Error");
}

}  // namespace
}  // namespace snapgrab
