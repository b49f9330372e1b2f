// libpng_writer.cpp: libpng reports errors by longjmp, so the function that calls
// it holds nothing that needs a destructor between setjmp and the last libpng call.
#include "support/libpng_writer.h"

#include <png.h>

namespace snapgrab::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

void append_to_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

void flush_nothing(png_structp) {}

// Rows of two pixels a byte, high nibble first, as a 4-bit PNG stores them.
Bytes packed_rows(const IndexedImage& image) {
  const std::size_t row_bytes = static_cast<std::size_t>(image.width + 1) / 2;
  Bytes rows(row_bytes * static_cast<std::size_t>(image.height), 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int shift = x % 2 ? 0 : 4;
      rows[static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x / 2)] |=
          static_cast<png_byte>((image.at(x, y) & 0x0f) << shift);
    }
  }
  return rows;
}

bool write_rows(int width, int height, const png_byte* rows, const png_color* colours, Bytes* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append_to_bytes, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  const std::size_t row_bytes = static_cast<std::size_t>(width + 1) / 2;
  for (int y = 0; y < height; ++y) png_write_row(png, rows + static_cast<std::size_t>(y) * row_bytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Bytes libpng_indexed_png(const IndexedImage& image, const Palette& palette) {
  const Bytes rows = packed_rows(image);
  png_color colours[16];
  for (std::size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
  Bytes png;
  if (!write_rows(image.width, image.height, rows.data(), colours, &png)) png.clear();
  return png;
}

}  // namespace snapgrab::test
