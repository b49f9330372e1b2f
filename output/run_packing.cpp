// run_packing.cpp: one loop over runs of equal bytes; the rules differ only in the
// escape, the order of count and value, and what comes before and after.
#include "output/run_packing.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace snapgrab {
namespace {

constexpr std::size_t longest_run = 255;
// A run costs three bytes, so it saves bytes from four equal ones on.
constexpr std::size_t shortest_saving_run = 4;
constexpr std::string_view drazpaint_signature = "DRAZPAINT 1.4";

// Drazpaint lets the writer choose; the rarest byte needs the fewest escapes.
std::uint8_t rarest_byte(std::span<const std::uint8_t> bytes) {
  std::array<std::size_t, 256> counts{};
  for (std::uint8_t byte : bytes) ++counts[byte];
  return static_cast<std::uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
}

}  // namespace

std::vector<std::uint8_t> pack_runs(RunRule rule, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> packed;
  std::uint8_t escape = 0xfe;
  if (rule == RunRule::AmicaCountValue) escape = 0xc2;
  if (rule == RunRule::DrazpaintEscape) {
    escape = rarest_byte(bytes);
    packed.assign(drazpaint_signature.begin(), drazpaint_signature.end());
    packed.push_back(escape);
  }
  const bool value_first = rule == RunRule::EscapeValueCount;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::uint8_t value = bytes[at];
    std::size_t length = 1;
    while (at + length < bytes.size() && length < longest_run && bytes[at + length] == value) ++length;
    if (length >= shortest_saving_run || value == escape) {
      const auto count = static_cast<std::uint8_t>(length);
      packed.insert(packed.end(), {escape, value_first ? value : count, value_first ? count : value});
    } else {
      packed.insert(packed.end(), length, value);
    }
    at += length;
  }
  if (rule == RunRule::AmicaCountValue) packed.insert(packed.end(), {escape, 0});
  return packed;
}

}  // namespace snapgrab
