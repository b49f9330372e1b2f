// png_frame.cpp: SNAPSHOT RUNS. Writes the snapshot's 384x272 frame (the one VICE
// saved, else the still frame drawn from the registers) as snapgrab-export's PNG
// RUNS times into a temporary file, and as libpng writes it with its defaults
// (the writer before this one), as many times in turns with it. Prints the median time
// of one write in microseconds and the PNG's size in bytes, snapgrab-export's
// first, then libpng's.
#include <cstdio>
#include <vector>

#include "bench/bench_snapshot.h"
#include "bench/timing.h"
#include "output/palette.h"
#include "output/png_writer.h"
#include "snapshot/owned_file.h"
#include "snapshot/video_snapshot.h"
#include "support/libpng_writer.h"
#include "vic/draw.h"
#include "vic/saved_frame.h"
#include "vic/vic_memory.h"

using snapgrab::bench::Clock;
using snapgrab::bench::median;
using snapgrab::bench::microseconds_since;

int main(int argc, char** argv) {
  using namespace snapgrab;
  PictureSource source;
  int runs = 0;
  int exit_status = 0;
  if (!bench::open_bench_snapshot(argc, argv, "png_frame", &source, &runs, &exit_status)) return exit_status;
  const VideoSnapshot video = read_video_snapshot(source.snapshot, source.locations, source.state);
  const IndexedImage frame = video.saved_frame == SavedFrame::Drawn
                                 ? saved_frame_image(video)
                                 : draw_frame(video.registers, ram_view(video), video.vic_model);
  const OwnedFile file(std::tmpfile());
  if (!file) {
    std::perror("png_frame");
    return 1;
  }
  Palette palette;
  PaletteFileError palette_error;
  if (!load_palette("pepto", &palette, &palette_error)) return 1;
  std::vector<double> times;
  std::vector<double> libpng_times;
  long png_bytes = 0;
  std::size_t libpng_bytes = 0;
  // In turns, so that a busy moment of the machine falls on both alike.
  for (int run = 0; run < runs; ++run) {
    std::rewind(file.get());
    const auto start = Clock::now();
    PngWriteError error;
    const bool written = write_indexed_png(file.get(), frame, palette, &error) && std::fflush(file.get()) == 0;
    times.push_back(microseconds_since(start));
    png_bytes = std::ftell(file.get());
    std::rewind(file.get());
    const auto libpng_start = Clock::now();
    const std::vector<std::uint8_t> libpng_png = test::libpng_indexed_png(frame, palette);
    const bool libpng_written = !libpng_png.empty() &&
                                std::fwrite(libpng_png.data(), 1, libpng_png.size(), file.get()) == libpng_png.size() &&
                                std::fflush(file.get()) == 0;
    libpng_times.push_back(microseconds_since(libpng_start));
    libpng_bytes = libpng_png.size();
    if (!written || !libpng_written) {
      std::fprintf(stderr, "png_frame: the PNG could not be written\n");
      return 1;
    }
  }
  std::printf("%.1f %ld %.1f %zu\n", median(times), png_bytes, median(libpng_times), libpng_bytes);
  return 0;
}
