// viewer_layout.h: the checks every viewer image must pass, whatever the picture.
#pragma once

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace snapgrab::test {

// `attrib` is empty for a hires picture, whose colour area stays zero.
inline void expect_viewer_layout(const Bytes& prg, const Bytes& colmap, const Bytes& attrib, const Bytes& bitmap) {
  ASSERT_EQ(prg.size(), 14145u);
  auto slice = [&](std::size_t from, std::size_t to) {
    return Bytes(prg.begin() + static_cast<std::ptrdiff_t>(from), prg.begin() + static_cast<std::ptrdiff_t>(to));
  };
  EXPECT_EQ(slice(0, 2), (Bytes{0x01, 0x08}));
  EXPECT_EQ(slice(1025, 2025), colmap);
  EXPECT_EQ(slice(2025, 2049), Bytes(24, 0));
  EXPECT_EQ(slice(2049, 3049), attrib.empty() ? Bytes(1000, 0) : attrib);
  EXPECT_EQ(slice(3049, 6145), Bytes(3096, 0));
  EXPECT_EQ(slice(6145, 14145), bitmap);
  const std::size_t stub_size = attrib.empty() ? 45 : 83;
  EXPECT_EQ(slice(stub_size, 1025), Bytes(1025 - stub_size, 0));
}

}  // namespace snapgrab::test
