// png_writer.cpp: the four chunks of a palette PNG written here around the
// deflated rows: libdeflate's stream, zlib's level 6 (what libpng wrote) or the
// smaller of the two. The rows stay unfiltered, as libpng leaves a palette image's.
#include "output/png_writer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "vic/vic_model.h"

namespace snapgrab {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct CompressorFreer {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using OwnedCompressor = std::unique_ptr<libdeflate_compressor, CompressorFreer>;

// How an image's rows are deflated: at libdeflate's `libdeflate_level` (none:
// not tried) and, with `zlib`, at zlib's level 6 too, the smaller stream kept.
struct DeflateChoice {
  std::optional<int> libdeflate_level;
  bool zlib = false;
};

// The picture, or a model's frame, at its own size: what --frame and --border
// write unscaled.
bool is_unscaled_screen(const IndexedImage& image) {
  if (image.width == picture_width) return image.height == picture_height;
  return image.width == frame_width && std::ranges::any_of(vic_timings, [&image](const VicTiming& timing) {
           return timing.shown_lines == image.height;
         });
}

// Measured on every picture, frame and sheet of the fixtures, scaled and not:
// - A screen at its own size: libdeflate's level 6 takes a third to a half of
//   libpng's time for 0.5% fewer bytes in sum, but over half of them come out
//   larger than zlib's, by up to a fifth. No level that keeps the time, and no
//   cheap test of the image or of a level's stream, tells them apart; the time
//   is the goal here.
// - A sheet up to a charset sheet's rows: level 11 makes them 3-4% smaller in sum
//   than zlib, in at most 2.5 ms, but not every one.
// - Anything larger, a scaled screen or sheet: zlib alone. Level 6 comes out up
//   to 60% larger on the repeated rows, and the levels that find them (8 and up)
//   take longer than zlib.
// Wherever zlib is tried, the file is no larger than libpng made it.
constexpr std::size_t largest_small_image = 128 * (1 + 128 / 2);  // a charset sheet's rows, filter bytes included
DeflateChoice deflate_choice(const IndexedImage& image, std::size_t rows_size) {
  if (is_unscaled_screen(image)) return {.libdeflate_level = 6, .zlib = false};
  if (rows_size <= largest_small_image) return {.libdeflate_level = 11, .zlib = true};
  return {.libdeflate_level = std::nullopt, .zlib = true};
}

// Eight pixels, pixel i in byte i (a little-endian load), as the four bytes they
// pack into: each pair's first pixel in the high nibble.
std::uint32_t packed_pixels(std::uint64_t eight) {
  // In each 16-bit lane, its pair's byte.
  const std::uint64_t pairs = ((eight << 4) & 0x00f000f000f000f0ull) | ((eight >> 8) & 0x000f000f000f000full);
  const std::uint64_t halves = (pairs | pairs >> 8) & 0x0000ffff0000ffffull;
  return static_cast<std::uint32_t>(halves | halves >> 16);
}

// Each row its filter byte (0, none), then two pixels a byte, high nibble first,
// as a 4-bit PNG stores them.
Bytes unfiltered_rows(const IndexedImage& image) {
  const std::size_t width = static_cast<std::size_t>(image.width);
  const std::size_t row_bytes = 1 + (width + 1) / 2;
  Bytes rows(row_bytes * static_cast<std::size_t>(image.height), 0);
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
    const std::uint8_t* pixels = image.pixels.data() + y * width;
    std::uint8_t* row = rows.data() + y * row_bytes + 1;
    std::size_t x = 0;
    for (; x + 8 <= width; x += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, pixels + x, sizeof eight);
      const std::uint32_t four = packed_pixels(eight);
      std::memcpy(row + x / 2, &four, sizeof four);
    }
    for (; x + 1 < width; x += 2) {
      row[x / 2] = static_cast<std::uint8_t>((pixels[x] & 0x0f) << 4 | (pixels[x + 1] & 0x0f));
    }
    if (width % 2) row[width / 2] = static_cast<std::uint8_t>((pixels[width - 1] & 0x0f) << 4);
  }
  return rows;
}

// False when the compressor could not be made. The bound is libdeflate's
// promise, so the stream always fits.
bool libdeflate_stream(const Bytes& rows, int level, Bytes* stream) {
  const OwnedCompressor compressor(libdeflate_alloc_compressor(level));
  if (!compressor) return false;
  stream->resize(libdeflate_zlib_compress_bound(compressor.get(), rows.size()));
  stream->resize(libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), stream->data(), stream->size()));
  return true;
}

// False when zlib has no memory for its state; compressBound is its promise
// that the stream fits.
bool zlib_stream(const Bytes& rows, Bytes* stream) {
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  stream->resize(size);
  if (compress2(stream->data(), &size, rows.data(), static_cast<uLong>(rows.size()), 6) != Z_OK) return false;
  stream->resize(size);
  return true;
}

bool deflated_rows(const IndexedImage& image, Bytes* deflated) {
  const Bytes rows = unfiltered_rows(image);
  const DeflateChoice choice = deflate_choice(image, rows.size());
  if (choice.libdeflate_level && !libdeflate_stream(rows, *choice.libdeflate_level, deflated)) return false;
  if (!choice.zlib) return true;
  Bytes zlib_deflated;
  if (!zlib_stream(rows, &zlib_deflated)) return false;
  if (!choice.libdeflate_level || zlib_deflated.size() < deflated->size()) *deflated = std::move(zlib_deflated);
  return true;
}

void put_u32(std::uint32_t value, Bytes* out) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk: the length of `data`, the four letters of `type`, `data`, and the CRC
// of type and data.
void put_chunk(const char (&type)[5], std::span<const std::uint8_t> data, Bytes* out) {
  put_u32(static_cast<std::uint32_t>(data.size()), out);
  const std::size_t type_at = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  put_u32(libdeflate_crc32(0, out->data() + type_at, out->size() - type_at), out);
}

}  // namespace

bool write_indexed_png(std::FILE* stream, const IndexedImage& image, const Palette& palette, PngWriteError* error) {
  Bytes deflated;
  if (!deflated_rows(image, &deflated)) {
    *error = PngWriteError{.kind = PngWriteError::Kind::out_of_memory};
    return false;
  }

  Bytes header;
  put_u32(static_cast<std::uint32_t>(image.width), &header);
  put_u32(static_cast<std::uint32_t>(image.height), &header);
  // 4 bits a pixel, colour type 3 (palette), deflate, the one filter method, no interlace.
  header.insert(header.end(), {4, 3, 0, 0, 0});
  Bytes colours;
  for (const Rgb& colour : palette) colours.insert(colours.end(), {colour.red, colour.green, colour.blue});

  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  put_chunk("IHDR", header, &png);
  put_chunk("PLTE", colours, &png);
  put_chunk("IDAT", deflated, &png);
  put_chunk("IEND", {}, &png);
  if (std::fwrite(png.data(), 1, png.size(), stream) != png.size()) {
    // libpng's words for the same failure, which the messages have always given.
    *error = PngWriteError{.kind = PngWriteError::Kind::library, .library_message = "Write Error"};
    return false;
  }
  return true;
}

}  // namespace snapgrab
