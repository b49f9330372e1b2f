// tag_scan.cpp: one pass over the file in large blocks, so that the scan costs
// little more than reading the file, whatever its size.
#include "snapshot/tag_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "snapshot/vsf_layout.h"

namespace snapgrab {
namespace {

constexpr std::size_t block_size = std::size_t{1} << 20;
// A tag that straddles two blocks is found by carrying a block's last three bytes over.
constexpr std::size_t carry_size = 3;

bool tag_at(const std::uint8_t* at, std::string_view tag) {
  return std::memcmp(at, tag.data(), tag.size()) == 0;
}

}  // namespace

TagPositions scan_for_tags(SnapshotFile& snapshot) {
  static_assert(vsf::fixed::vic_tag[1] == 'I' && vsf::fixed::cia2_tag[1] == 'I');
  TagPositions found;
  std::vector<std::uint8_t> buffer(carry_size + block_size);
  std::size_t carried = 0;
  for (FileOffset start = 0; start < snapshot.size(); start += block_size) {
    const auto fresh = static_cast<std::size_t>(std::min<FileOffset>(block_size, snapshot.size() - start));
    snapshot.read_at(start, {buffer.data() + carried, fresh});
    const std::size_t length = carried + fresh;
    const FileOffset base = start - static_cast<FileOffset>(carried);
    // Both tags have 'I' second, so one memchr pass finds every candidate of either.
    const std::uint8_t* const begin = buffer.data();
    const std::uint8_t* const end = begin + length;
    for (const std::uint8_t* i = begin + 1; i + 3 <= end;) {
      i = static_cast<const std::uint8_t*>(std::memchr(i, 'I', static_cast<std::size_t>(end - i) - 2));
      if (!i) break;
      const std::uint8_t* tag = i - 1;
      if (tag_at(tag, vsf::fixed::vic_tag)) found.vic = base + (tag - begin);
      else if (tag_at(tag, vsf::fixed::cia2_tag)) found.cia2 = base + (tag - begin);
      ++i;
    }
    carried = std::min(carry_size, length);
    std::memmove(buffer.data(), end - carried, carried);
  }
  return found;
}

}  // namespace snapgrab
