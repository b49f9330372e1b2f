// End to end: --frames N writes the run's next N frames as an animated GIF,
// each VICE's own screenshot of that frame, and stops where the run stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/frame_run.h"
#include "support/fixture_memory.h"
#include "support/gif_reader.h"
#include "support/png_reader.h"
#include "support/test_files.h"

namespace snapgrab {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

test::RunResult run_export(const std::vector<std::string>& arguments, const fs::path& dir) {
  return test::run_binary(SNAPGRAB_EXPORT_BINARY, arguments, dir);
}

// The images one above the other, so that one colour mapping must hold for all.
test::RgbImage film_strip(const std::vector<test::RgbImage>& images) {
  test::RgbImage strip{images.front().width, 0, {}};
  for (const test::RgbImage& image : images) {
    strip.height += image.height;
    strip.pixels.insert(strip.pixels.end(), image.pixels.begin(), image.pixels.end());
  }
  return strip;
}

struct MovingDir {
  test::TempDir dir;
  MovingDir() { fs::copy_file(test::test_data("moving/moving.vsf"), dir / "moving.vsf"); }
};

TEST(Animation, SixteenFramesAreVicesScreenshotsOfTheFramesAfterTheSavedInstant) {
  const MovingDir moving;
  const auto run = run_export({"--frames", "16", "moving.vsf"}, moving.dir.path());
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_NE(run.output.find("'moving.vsf.png'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" and 'moving.vsf.gif'\n"), std::string::npos) << run.output;

  test::GifAnimation gif;
  ASSERT_TRUE(test::read_gif(moving.dir / "moving.vsf.gif", &gif));
  EXPECT_EQ(gif.width, 384);
  EXPECT_EQ(gif.height, 272);
  EXPECT_EQ(gif.colour_table_size, 32);
  EXPECT_EQ(gif.loops, 0);
  ASSERT_EQ(gif.frames.size(), 16u);
  std::vector<test::RgbImage> shown, vice;
  long stored_area = 0;
  for (std::size_t k = 0; k < gif.frames.size(); ++k) {
    const test::GifFrame& frame = gif.frames[k];
    EXPECT_EQ(frame.delay, 2) << k;
    EXPECT_EQ(frame.disposal, 1) << k;  // do not dispose
    stored_area += static_cast<long>(frame.width) * frame.height;
    shown.push_back(frame.shown);
    ASSERT_TRUE(
        test::read_png(test::test_data("moving/moving-" + std::to_string(k + 1) + ".png"), &vice.emplace_back()));
  }
  const test::RgbImage ours = film_strip(shown), theirs = film_strip(vice);
  EXPECT_EQ(test::palette_mismatches(ours, 0, 0, theirs, 0, 0, ours.width, ours.height), 0);
  // Only what changed is stored: the border turns every eight frames, the rest of the time the window scrolls.
  EXPECT_LT(stored_area, 16L * 384 * 272 * 3 / 4);
  EXPECT_LT(gif.frames[1].width * gif.frames[1].height, 384 * 272);

  // Frame 1 is --frame run's, in the same palette.
  const auto still = run_export({"--frame", "run", "--format", "png", "moving.vsf"}, moving.dir.path());
  ASSERT_EQ(still.status, 0) << still.errors;
  test::RgbImage run_frame;
  ASSERT_TRUE(test::read_png(moving.dir / "moving.vsf.png", &run_frame));
  EXPECT_EQ(gif.frames[0].shown.pixels, run_frame.pixels);
}

// The frames after the first are drawn over the one before: each must be the
// same as if drawn into a fresh RunFrame, every pixel and every line's log.
TEST(Animation, EachFrameIsDrawnWhollyOverTheOneBefore) {
  for (const char* name : {"moving/moving.vsf", "machines/ntsc-moving.vsf"}) {
    SCOPED_TRACE(name);
    SnapshotRun over, fresh;
    std::string why_not;
    for (SnapshotRun* run : {&over, &fresh}) {
      SnapshotFile snapshot;
      ASSERT_TRUE(snapshot.open(test::utf8_string(test::test_data(name))));
      ASSERT_TRUE(run_snapshot_frame(snapshot, std::nullopt, std::nullopt, run, &why_not)) << why_not;
    }
    // What no frame holds: a colour above 15, every sprite fetched and shown.
    std::fill(over.frame->frame.pixels.begin(), over.frame->frame.pixels.end(), 0x55);
    for (VicLineLog& line : over.frame->log.lines) {
      line.registers.fill(0x55);
      line.sprites_fetched = line.sprites_shown = 0xff;
    }
    for (int k = 1; k <= 2; ++k) {
      SCOPED_TRACE(k);
      fresh.frame = std::make_unique<RunFrame>();
      ASSERT_TRUE(run_next_frame(&over, &why_not)) << why_not;
      ASSERT_TRUE(run_next_frame(&fresh, &why_not)) << why_not;
      EXPECT_TRUE(over.frame->frame.pixels == fresh.frame->frame.pixels);
      EXPECT_TRUE(over.frame->log.lines == fresh.frame->log.lines);
    }
  }
}

// Programs whose frames differ from one to the next by the timing of their raster
// code, saved at a stop early in line 0: each of the next 16 frames is VICE's.
TEST(Animation, TimedProgramsFramesAreVicesScreenshots) {
  struct TimedProgram {
    const char* name;
    std::size_t frames;
  };
  // irq-entry-N-due is saved at the boundary where line N's interrupt is taken
  // (after a taken branch, a CLI, an SEI), -before one instruction earlier.
  const TimedProgram programs[] = {
      {"mid-jitter", 16},
      {"irq-entry-1-due", 3},
      {"irq-entry-1-before", 3},
      {"irq-entry-2-due", 3},
      {"irq-entry-2-before", 3},
      {"irq-entry-3-due", 3},
      {"irq-entry-3-before", 3},
      {"irq-entry-4-due", 3},
      {"irq-entry-4-before", 3},
      {"irq-entry-5-due", 3},
      {"irq-entry-5-before", 3},
      {"irq-entry-6-due", 3},
      {"irq-entry-6-before", 3},
      {"irq-entry-7-due", 3},
      {"irq-entry-7-before", 3},
      // Saved at random instants (BA low before a fetch, cycle 14 of sprite DMA,
      // just after an entry, a CLI or an SEI); irq-mask-stall-N's raster IRQ meets
      // a CLI or SEI whose last cycle sprite DMA holds.
      {"sweep-cia-1", 3},
      {"sweep-cia-2", 3},
      {"sweep-cia-3", 3},
      {"sweep-cia-4", 3},
      {"sweep-game-1", 3},
      {"sweep-game-2", 3},
      {"sweep-game-3", 3},
      {"sweep-game-4", 3},
      {"sweep-game-5", 3},
      {"sweep-game-6", 3},
      {"sweep-game-7", 3},
      {"irq-mask-stall-1", 3},
      {"irq-mask-stall-2", 3},
  };
  for (const auto& [program, frames] : programs) {
    SCOPED_TRACE(program);
    test::TempDir dir;
    fs::copy_file(test::test_data("moving/" + std::string(program) + ".vsf"), dir / "pic.vsf");
    const auto run = run_export({"--frames", std::to_string(frames), "--format", "gif", "pic.vsf"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.errors;
    test::GifAnimation gif;
    ASSERT_TRUE(test::read_gif(dir / "pic.vsf.gif", &gif));
    ASSERT_EQ(gif.frames.size(), frames);
    for (std::size_t k = 0; k < gif.frames.size(); ++k) {
      test::RgbImage vice;
      ASSERT_TRUE(test::read_png(
          test::test_data("moving/" + std::string(program) + "-" + std::to_string(k + 1) + ".png"), &vice));
      EXPECT_EQ(test::palette_mismatches(gif.frames[k].shown, 0, 0, vice, 0, 0, 384, 272), 0) << "frame " << k + 1;
    }
  }
}

TEST(Animation, FormatGifWritesOnlyTheAnimationAndScaleEnlargesIt) {
  const MovingDir moving;
  const auto run = run_export({"--frames", "3", "--format", "gif", "--scale", "2", "moving.vsf"}, moving.dir.path());
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "moving.vsf: standard text, charset at $6000, 4 sprites, wrote 'moving.vsf.gif'\n");
  EXPECT_EQ(test::files_in(moving.dir.path()), (std::vector<std::string>{"moving.vsf", "moving.vsf.gif"}));
  test::GifAnimation gif;
  ASSERT_TRUE(test::read_gif(moving.dir / "moving.vsf.gif", &gif));
  EXPECT_EQ(gif.width, 768);
  EXPECT_EQ(gif.height, 544);
  ASSERT_EQ(gif.frames.size(), 3u);
  test::RgbImage vice;
  ASSERT_TRUE(test::read_png(test::test_data("moving/moving-3.png"), &vice));
  const test::RgbImage& last = gif.frames[2].shown;
  int wrong = 0;
  for (int y = 0; y < last.height; ++y) {
    for (int x = 0; x < last.width; ++x) wrong += !(last.at(x, y) == gif.frames[2].shown.at(x / 2 * 2, y / 2 * 2));
  }
  EXPECT_EQ(wrong, 0);  // every pixel a 2x2 block
  test::RgbImage halved{384, 272, {}};
  for (int y = 0; y < 272; ++y) {
    for (int x = 0; x < 384; ++x) halved.pixels.push_back(last.at(2 * x, 2 * y));
  }
  EXPECT_EQ(test::palette_mismatches(halved, 0, 0, vice, 0, 0, 384, 272), 0);
}

TEST(Animation, BadFrameCountsAreUsageErrors) {
  const MovingDir moving;
  const std::vector<std::vector<std::string>> cases = {
      {"--frames", "0"},  {"--frames", "3001"}, {"--frames", "ten"}, {"--frames", "12a"},
      {"--frames", "-5"}, {"--frames="},        {"--frames"},
  };
  for (std::vector<std::string> arguments : cases) {
    SCOPED_TRACE(arguments.back());
    arguments.push_back("moving.vsf");
    const auto run = run_export(arguments, moving.dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors.rfind("snapgrab-export: --frames takes a whole number from 1 to 3000\n", 0), 0u) << run.errors;
    EXPECT_EQ(test::files_in(moving.dir.path()), std::vector<std::string>{"moving.vsf"});
  }
  const auto run = run_export({"--format", "gif", "moving.vsf"}, moving.dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors.rfind("snapgrab-export: --format gif needs --frames N", 0), 0u) << run.errors;
  EXPECT_EQ(test::files_in(moving.dir.path()), std::vector<std::string>{"moving.vsf"});
}

// moving.vsf that draws `frames` frames and then meets a JAM: its idle loop sent
// to one that waits for the frame counter, which the interrupt raises at line 0
// of every frame, before the frame is drawn, to have risen once more. For 0, a JAM
// where the saved instant's program counter stands.
Bytes jamming_snapshot(int frames) {
  Bytes snapshot = test::read_file(test::test_data("moving/moving.vsf"));
  const std::size_t ram_at = test::module_at(snapshot, "C64MEM") + 26;
  if (frames == 0) {
    snapshot[ram_at + 0x0843] = 0x02;  // the saved instant is the interrupt handler's first instruction
    return snapshot;
  }
  // "sta $d020, inc frame": where the counter lies.
  const Bytes counter_increment = {0x8d, 0x20, 0xd0, 0xee};
  const auto increment =
      static_cast<std::size_t>(std::search(snapshot.begin() + static_cast<std::ptrdiff_t>(ram_at), snapshot.end(),
                                           counter_increment.begin(), counter_increment.end()) -
                               snapshot.begin());
  const std::uint8_t low = snapshot[increment + 4], high = snapshot[increment + 5];
  const auto target = static_cast<std::uint8_t>(snapshot[ram_at + (low | high << 8)] + frames + 1);
  // $c000: lda counter; cmp #target; bne $c000; JAM.
  const Bytes wait = {0xad, low, high, 0xc9, target, 0xd0, 0xf9, 0x02};
  std::copy(wait.begin(), wait.end(), snapshot.begin() + static_cast<std::ptrdiff_t>(ram_at + 0xc000));
  const Bytes idle = {0x4c, 0x00, 0xc0};  // the idle loop at $083f: jmp $c000
  std::copy(idle.begin(), idle.end(), snapshot.begin() + static_cast<std::ptrdiff_t>(ram_at + 0x083f));
  return snapshot;
}

TEST(Animation, ARunThatStopsPartWayKeepsItsFramesAndSaysWhere) {
  test::TempDir dir;
  test::write_file(dir / "x.vsf", jamming_snapshot(3));
  test::write_file(dir / "y.vsf", jamming_snapshot(3));
  const auto run = run_export({"--frames", "50", "--format", "gif", "x.vsf"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "x.vsf: standard text, charset at $6000, 4 sprites, wrote 'x.vsf.gif'\n");
  const std::string note =
      "snapgrab-export: 'x.vsf.gif' holds 3 of 50 frames: the run stopped at frame 4: the 6510 met a JAM opcode "
      "near $c00";
  EXPECT_EQ(run.errors.rfind(note, 0), 0u) << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1);
  // The frames kept are those of a run asked for no more.
  const auto whole = run_export({"--frames", "3", "--format", "gif", "y.vsf"}, dir.path());
  ASSERT_EQ(whole.status, 0) << whole.errors;
  test::GifAnimation stopped, complete;
  ASSERT_TRUE(test::read_gif(dir / "x.vsf.gif", &stopped));
  ASSERT_TRUE(test::read_gif(dir / "y.vsf.gif", &complete));
  ASSERT_EQ(stopped.frames.size(), 3u);
  ASSERT_EQ(complete.frames.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(stopped.frames[k].shown.pixels, complete.frames[k].shown.pixels) << k;
}

TEST(Animation, ASnapshotThatCannotRunFailsInOneLineWritingNothing) {
  test::TempDir dir;
  test::write_file(dir / "x.vsf", jamming_snapshot(0));
  const auto run = run_export({"--frames", "10", "x.vsf"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors.rfind("snapgrab-export: cannot run 'x.vsf' for a frame: the 6510 met a JAM opcode near $", 0),
            0u)
      << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1);
  EXPECT_EQ(test::files_in(dir.path()), std::vector<std::string>{"x.vsf"});
}

}  // namespace
}  // namespace snapgrab
