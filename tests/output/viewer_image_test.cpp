// The viewer stubs, byte for byte as a 6502 must see them.
#include "output/viewer_image.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_files.h"

namespace snapgrab {
namespace {

using test::Bytes;

Bytes from_hex(const std::string& text) {
  std::istringstream in(text);
  Bytes bytes;
  for (unsigned byte; in >> std::hex >> byte;) bytes.push_back(static_cast<std::uint8_t>(byte));
  return bytes;
}

Bytes head_of(PictureMode mode, std::uint8_t border, std::uint8_t background) {
  test::TempDir dir;
  {
    OutputStream viewer;
    EXPECT_TRUE(viewer.open((dir / "head.prg").string()));
    write_viewer_head(viewer, mode, border, background);
    EXPECT_TRUE(viewer.close());
  }
  return test::read_file(dir / "head.prg");
}

const std::string basic_line = "01 08 13 08 00 00 9e 32 30 36 39 20 ";

TEST(ViewerHead, HiresStubThenZerosUpToTheScreenMatrix) {
  const Bytes stub = from_hex(basic_line +
                              "51 55 41 52 56 45 4c 00 00 00 "
                              "a9 00 8d 20 d0 a9 ff 8d 00 dd a9 3b 8d 11 d0 a9 38 8d 18 d0 4c 29 08");
  const Bytes head = head_of(PictureMode::Hires, 0x0e, 0x06);
  ASSERT_EQ(head.size(), 1025u);
  EXPECT_EQ(Bytes(head.begin(), head.begin() + 45), stub);
  EXPECT_EQ(Bytes(head.begin() + 45, head.end()), Bytes(980, 0));
}

TEST(ViewerHead, MulticolourStubCarriesBorderAndBackgroundWithTheirUpperBits) {
  const Bytes stub = from_hex(basic_line +
                              "4d 4f 52 44 49 4e 4b 00 00 00 "
                              "a9 fb 8d 20 d0 a9 c6 8d 21 d0 a9 ff 8d 00 dd a9 3b 8d 11 d0 a9 38 8d 18 d0 "
                              "a9 18 8d 16 d0 a2 00 bd 00 10 9d 00 d8 bd 00 11 9d 00 d9 bd 00 12 9d 00 da "
                              "bd 00 13 9d 00 db e8 d0 e5 f0 fe");
  const Bytes head = head_of(PictureMode::MultiColor, 0xfb, 0xc6);
  ASSERT_EQ(head.size(), 1025u);
  EXPECT_EQ(Bytes(head.begin(), head.begin() + 83), stub);
  EXPECT_EQ(Bytes(head.begin() + 83, head.end()), Bytes(942, 0));
}

}  // namespace
}  // namespace snapgrab
