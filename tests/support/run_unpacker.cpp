// run_unpacker.cpp: as the paint programs' own loaders read their files.
#include "support/run_unpacker.h"

namespace snapgrab::test {

std::optional<Bytes> unpack(const std::string& format, const Bytes& packed) {
  if (packed.size() < 2) return std::nullopt;
  Bytes out(packed.begin(), packed.begin() + 2);
  std::size_t at = 2;
  std::uint8_t escape = 0xfe;
  if (format == "ami") escape = 0xc2;
  if (format == "drp") {
    if (packed.size() < 16 || std::string(packed.begin() + 2, packed.begin() + 15) != "DRAZPAINT 1.4") {
      return std::nullopt;
    }
    escape = packed[15];
    at = 16;
  }
  while (at < packed.size()) {
    const std::uint8_t byte = packed[at++];
    if (byte != escape) {
      out.push_back(byte);
      continue;
    }
    if (at + 1 > packed.size()) return std::nullopt;
    if (format == "ami" && packed[at] == 0) return at + 1 == packed.size() ? std::optional(out) : std::nullopt;
    if (at + 2 > packed.size()) return std::nullopt;
    const bool value_first = format == "gg" || format == "jj";
    const std::uint8_t value = value_first ? packed[at] : packed[at + 1];
    const std::uint8_t count = value_first ? packed[at + 1] : packed[at];
    if (count == 0) return std::nullopt;
    out.insert(out.end(), count, value);
    at += 2;
  }
  // Amica's files end with their end mark.
  if (format == "ami") return std::nullopt;
  return out;
}

}  // namespace snapgrab::test
