// make_large_snapshot.cpp: SMALL.vsf LARGE.vsf HEADERLESS.vsf. Writes LARGE as
// SMALL with a 16 MB REU module after C64MEM, the way VICE saves a snapshot with
// an REU attached, and HEADERLESS as LARGE's modules behind only "VICE", so that
// it is read by the tag scan.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t first_module_at = 58;  // after a header with the version block
constexpr std::size_t reu_size = std::size_t{16} << 20;

std::uint32_t length_at(const Bytes& bytes, std::size_t at) {
  return bytes[at + 18] | bytes[at + 19] << 8 | bytes[at + 20] << 16 | std::uint32_t{bytes[at + 21]} << 24;
}

Bytes reu_module() {
  Bytes module(22 + reu_size);
  const std::string name = "REU1764";
  std::copy(name.begin(), name.end(), module.begin());
  const auto length = static_cast<std::uint32_t>(module.size());
  for (int i = 0; i < 4; ++i) module[18 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
  std::mt19937 random(1764);
  for (std::size_t i = 22; i < module.size(); ++i) module[i] = static_cast<std::uint8_t>(random());
  return module;
}

bool write(const char* path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_large_snapshot SMALL.vsf LARGE.vsf HEADERLESS.vsf\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const Bytes small(std::istreambuf_iterator<char>(in), {});
  // Walk to the end of C64MEM; it follows the CPU module in every x64 and x64sc snapshot.
  std::size_t at = first_module_at;
  while (at + 22 <= small.size() &&
         std::string(small.begin() + static_cast<long>(at), small.begin() + static_cast<long>(at) + 6) != "C64MEM") {
    at += length_at(small, at);
  }
  if (at + 22 > small.size()) {
    std::fprintf(stderr, "make_large_snapshot: no C64MEM module in %s\n", argv[1]);
    return 1;
  }
  const std::size_t insert_at = at + length_at(small, at);
  const Bytes reu = reu_module();
  Bytes large(small.begin(), small.begin() + static_cast<long>(insert_at));
  large.insert(large.end(), reu.begin(), reu.end());
  large.insert(large.end(), small.begin() + static_cast<long>(insert_at), small.end());

  Bytes headerless = {'V', 'I', 'C', 'E'};
  headerless.insert(headerless.end(), large.begin() + first_module_at, large.end());
  return write(argv[2], large) && write(argv[3], headerless) ? 0 : 1;
}
