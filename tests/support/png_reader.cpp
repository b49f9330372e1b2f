// png_reader.cpp: libpng's simplified API, which converts any format to RGB.
#include "support/png_reader.h"

#include <png.h>

#include <map>

#include "support/test_files.h"

namespace snapgrab::test {

bool read_png(const std::filesystem::path& path, RgbImage* image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // From memory, so that a UTF-8 name opens the same on every system.
  const Bytes file = read_file(path);
  if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) return false;
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) return false;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->pixels.clear();
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) image->pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return true;
}

int palette_mismatches(const RgbImage& a, int ax, int ay, const RgbImage& b, int bx, int by, int width, int height) {
  auto key = [](Rgb c) { return c.red << 16 | c.green << 8 | c.blue; };
  std::map<int, int> a_to_b;
  std::map<int, int> b_to_a;
  int mismatched = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int from = key(a.at(ax + x, ay + y));
      const int to = key(b.at(bx + x, by + y));
      if (a_to_b.emplace(from, to).first->second != to || b_to_a.emplace(to, from).first->second != from) ++mismatched;
    }
  }
  return mismatched;
}

}  // namespace snapgrab::test
