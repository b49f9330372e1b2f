// The stepped VIC-II: the verified timing facts, driven by register writes at
// chosen cycles with no CPU, and VICE's frames of programs whose writes land at
// known cycles, replayed on the chip from the snapshot's registers and RAM.
#include "vic/vic_ii.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "app/picture_source.h"
#include "output/palette.h"
#include "support/png_reader.h"
#include "support/test_files.h"

namespace snapgrab {
namespace {

// The PAL chip's numbers, which most of these cases are drawn on.
constexpr const VicTiming& pal = vic_timing(VicModel::mos8565);
constexpr int frame_height = pal.shown_lines;
constexpr int vic_frame_cycles = frame_cycles(pal);
constexpr int vic_frame_lines = pal.frame_lines;
constexpr int vic_first_shown_line = pal.first_shown_line;

using Registers = std::array<std::uint8_t, vic_reg::space>;

// Text at $0400 with the charset at $0800 (the views here show no character ROM), border 14, background 6.
Registers plain_registers() {
  Registers r{};
  r[0x11] = 0x1b;
  r[0x16] = 0x08;
  r[0x18] = 0x12;
  r[0x20] = 14;
  r[0x21] = 6;
  return r;
}

struct Memory {
  std::vector<std::uint8_t> bank = std::vector<std::uint8_t>(video_bank_size);
  std::vector<std::uint8_t> colour = std::vector<std::uint8_t>(colour_ram_chip_size);
  VicView view() const { return whole_bank_view(bank.data(), colour.data()); }
};

struct Write {
  int line, cycle;  // the CPU's access of this cycle
  unsigned reg;     // or, for a write to RAM, the offset in the bank
  std::uint8_t value;
  bool to_ram = false;
};

// Runs `frames` frames from where `vic` stands, making each write in its cycle
// (every frame); the last frame is drawn into the result. `bus` is the CPU's byte.
IndexedImage run_frames(VicII& vic, Memory& memory, const std::vector<Write>& writes, int frames,
                        std::uint8_t bus = 0xff, VicFrameLog* log = nullptr) {
  const VicView view = memory.view();
  IndexedImage image{frame_width, frame_height, std::vector<std::uint8_t>(frame_width * frame_height)};
  for (int frame = 0; frame < frames; ++frame) {
    const bool drawn = frame == frames - 1;
    for (int step = 0; step < vic_frame_cycles; ++step) {
      vic_cycle(vic, view, bus, drawn ? &image : nullptr, drawn ? log : nullptr);
      for (const Write& w : writes) {
        if (w.line != vic.line || w.cycle != vic.cycle) continue;
        if (w.to_ram) {
          memory.bank[w.reg] = w.value;
        } else {
          vic_write(vic, w.reg, w.value);
        }
      }
    }
  }
  return image;
}

IndexedImage frame_with_writes(const Registers& registers, const Memory& memory, const std::vector<Write>& writes,
                               VicModel model = VicModel::mos8565, int frames = 1) {
  VicII vic = vic_at_frame_start(registers, model, memory.view());
  Memory written = memory;
  return run_frames(vic, written, writes, frames);
}

std::uint8_t pixel(const IndexedImage& frame, int x, int line) { return frame.at(x, line - vic_first_shown_line); }

// Steps to the given cycle; the CPU's access of that cycle comes next.
void run_to(VicII& vic, const VicView& view, int line, int cycle) {
  while (vic.line != line || vic.cycle != cycle) vic_cycle(vic, view, 0xff, nullptr);
}

TEST(VicTiming, BaIsLowForBadLinesAndThreeCyclesBeforeEachSpritesAccesses) {
  struct BaCase {
    const char* name;
    std::uint8_t sprites;  // enabled, all at Y $40
    int line;
    std::set<int> low;  // cycles of `line` with BA low
  };
  std::set<int> bad_line;
  for (int c = 12; c <= 54; ++c) bad_line.insert(c);
  const BaCase cases[] = {
      {"bad line", 0, 0x33, bad_line},
      {"no bad line", 0, 0x34, {}},
      {"sprite 0 on its first line", 0x01, 0x40, {55, 56, 57, 58, 59}},
      {"sprite 2", 0x04, 0x40, {59, 60, 61, 62, 63}},
      {"sprites 3-5 from the line before", 0x38, 0x40, {61, 62, 63}},
      {"sprites 3-5 in the next line", 0x38, 0x41, {1, 2, 3, 4, 5, 6, 61, 62, 63}},
      {"sprite 7", 0x80, 0x41, {6, 7, 8, 9, 10}},
  };
  for (const auto& c : cases) {
    Registers r = plain_registers();
    r[0x15] = c.sprites;
    for (int n = 0; n < 8; ++n) r[static_cast<std::size_t>(2 * n + 1)] = 0x40;
    Memory memory;
    VicII vic = vic_at_frame_start(r, VicModel::mos8565, memory.view());
    run_to(vic, memory.view(), c.line - 1, 63);
    std::set<int> low;
    for (int cycle = 1; cycle <= 63; ++cycle) {
      vic_cycle(vic, memory.view(), 0xff, nullptr);
      if (vic_ba_low(vic)) low.insert(cycle);
    }
    EXPECT_EQ(low, c.low) << c.name;
  }
}

TEST(VicTiming, TheRasterInterruptComesInCycle1AndInCycle2OfLine0) {
  struct IrqCase {
    const char* name;
    unsigned compare;
    bool written;     // the compare is written in cycle 30 of its own line
    int line, cycle;  // the first cycle after which the IRQ line is up
  };
  const IrqCase cases[] = {
      {"line 100", 100, false, 100, 1},
      {"line 311", 311, false, 311, 1},
      {"line 0", 0, false, 0, 2},
      {"written equal to the current line", 150, true, 150, 31},
  };
  for (const auto& c : cases) {
    Registers r = plain_registers();
    r[0x1a] = 1;
    // A compare to be written starts at line 511, which never comes.
    const unsigned compare = c.written ? 0x1ff : c.compare;
    r[0x12] = static_cast<std::uint8_t>(compare);
    r[0x11] = static_cast<std::uint8_t>(r[0x11] | (compare >> 1 & 0x80));
    Memory memory;
    VicII vic = vic_at_frame_start(r, VicModel::mos8565, memory.view());
    int line = -1, cycle = -1;
    for (int step = 0; step < vic_frame_cycles && line < 0; ++step) {
      vic_cycle(vic, memory.view(), 0xff, nullptr);
      if (vic_irq(vic)) line = vic.line, cycle = vic.cycle;
      if (c.written && vic.line == static_cast<int>(c.compare) && vic.cycle == 30) {
        vic_write(vic, 0x11, 0x1b);
        vic_write(vic, 0x12, static_cast<std::uint8_t>(c.compare));
      }
    }
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_EQ(cycle, c.cycle) << c.name;
    EXPECT_EQ(vic_read(vic, 0x19), 0xf1) << c.name;
    vic_write(vic, 0x19, 1);
    EXPECT_FALSE(vic_irq(vic)) << c.name;
  }
}

TEST(VicTiming, AColourWriteChangesPixelsFromTheNextOneAndAn8565ShowsAGreyDot) {
  struct ColourCase {
    const char* name;
    unsigned reg;
    int cycle;
    VicModel model;
    std::uint8_t at_write;  // the pixel at 8(c - 13)
  };
  // Line 100: in the left border at cycle 14 (x 8), in the window at cycle 30 (x 136).
  const ColourCase cases[] = {
      {"border, 8565", 0x20, 14, VicModel::mos8565, 15},
      {"border, 6569", 0x20, 14, VicModel::mos6569, 14},
      {"background, 8565", 0x21, 30, VicModel::mos8565, 15},
      {"background, 6569", 0x21, 30, VicModel::mos6569, 6},
      {"background written where the border shows", 0x21, 14, VicModel::mos8565, 14},
  };
  for (const auto& c : cases) {
    const int x = 8 * (c.cycle - 13);
    const IndexedImage frame = frame_with_writes(plain_registers(), Memory{}, {{100, c.cycle, c.reg, 1}}, c.model);
    const std::uint8_t old_colour = c.reg == 0x20 || c.cycle < 17 ? 14 : 6;
    const std::uint8_t new_colour = c.reg == 0x20 || c.cycle >= 17 ? 1 : 14;
    EXPECT_EQ(pixel(frame, x - 1, 100), old_colour) << c.name;
    EXPECT_EQ(pixel(frame, x, 100), c.at_write) << c.name;
    EXPECT_EQ(pixel(frame, x + 1, 100), new_colour) << c.name;
  }
}

// The grey dot is kept as a place in the frame, not as a pointer into one: a chip
// copied between its pixels and the CPU's write puts the dot in the frame the copy
// draws, and the original's frame keeps its colour.
TEST(VicTiming, AGreyDotLandsInTheFrameOfTheChipThatWasWritten) {
  const Memory memory;
  VicII original = vic_at_frame_start(plain_registers(), VicModel::mos8565, memory.view());
  IndexedImage original_frame{frame_width, frame_height, std::vector<std::uint8_t>(frame_width * frame_height)};
  while (original.line != 100 || original.cycle != 30) vic_cycle(original, memory.view(), 0xff, &original_frame);
  VicII copy = original;
  IndexedImage copy_frame = original_frame;
  vic_write(copy, 0x21, 1);
  // A line's pixels are all in its frame once its last cycle has run.
  while (copy.cycle != 63) vic_cycle(copy, memory.view(), 0xff, &copy_frame);
  while (original.cycle != 63) vic_cycle(original, memory.view(), 0xff, &original_frame);
  const int x = 8 * (30 - 13);
  EXPECT_EQ(pixel(copy_frame, x, 100), 15);
  EXPECT_EQ(pixel(copy_frame, x + 1, 100), 1);
  EXPECT_EQ(pixel(original_frame, x, 100), 6);
  EXPECT_EQ(pixel(original_frame, x + 1, 100), 6);
}

TEST(VicTiming, ThirtyEightColumnsFromCycle56OpenTheSideBorderWhereSpritesShow) {
  struct SideCase {
    int cycle;         // $D016 = 0 (38 columns) written on line 100
    int first_border;  // the first border column of line 100; 0: none
  };
  const SideCase cases[] = {{53, 343}, {55, 343}, {56, 0}, {57, 352}};
  for (const auto& c : cases) {
    Registers r = plain_registers();
    r[0x15] = 1;
    r[0x00] = 0x70;  // X $170: screenshot x 376
    r[0x10] = 1;
    r[0x01] = 99;  // first line 100
    r[0x27] = 1;
    Memory memory;
    memory.bank[0x0400 + 0x3f8] = 0x80;  // sprite block $2000
    for (unsigned i = 0; i < 63; ++i) memory.bank[0x2000 + i] = 0xff;
    const IndexedImage frame = frame_with_writes(r, memory, {{100, c.cycle, 0x16, 0x00}, {101, 5, 0x16, 0x08}});
    SCOPED_TRACE(c.cycle);
    for (int x = 336; x < 376; ++x) {
      const bool border = c.first_border != 0 && x >= c.first_border;
      EXPECT_EQ(pixel(frame, x, 100), border ? 14 : 6) << x;
    }
    EXPECT_EQ(pixel(frame, 380, 100), c.first_border != 0 ? 14 : 1);
  }
}

TEST(VicTiming, TwentyFourRowsSetInLine249OpenTheUpperAndLowerBorder) {
  struct RowsCase {
    int line;  // $D011 = $13 (24 rows) written in cycle 30; 25 rows again in line $20
    bool open;
  };
  const RowsCase cases[] = {{0xf9, true}, {0xfb, false}};
  for (const auto& c : cases) {
    Memory memory;
    memory.bank[0x3fff] = 0x0f;  // the idle graphics show where the border opens
    const IndexedImage frame = frame_with_writes(
        plain_registers(), memory, {{c.line, 30, 0x11, 0x13}, {0x20, 30, 0x11, 0x1b}}, VicModel::mos8565, 2);
    SCOPED_TRACE(c.line);
    for (const int line : {30, 260, 287}) {
      EXPECT_EQ(pixel(frame, 100, line), c.open ? 0 : 14) << line;  // a set bit of $3FFF
      EXPECT_EQ(pixel(frame, 104, line), c.open ? 6 : 14) << line;
      EXPECT_EQ(pixel(frame, 20, line), 14) << line;  // the side border stays
    }
  }
}

// Every character a stripe pattern of its own, so that a shift shows at once.
Memory patterned_memory() {
  Memory memory;
  for (unsigned i = 0; i < 1000; ++i) memory.bank[0x0400 + i] = static_cast<std::uint8_t>(i * 7);
  for (unsigned i = 0; i < 2048; ++i) memory.bank[0x0800 + i] = static_cast<std::uint8_t>(i * 37 + (i >> 3));
  for (unsigned i = 0; i < 1000; ++i) memory.colour[i] = static_cast<std::uint8_t>(i % 16);
  return memory;
}

std::vector<std::uint8_t> row(const IndexedImage& frame, int line) {
  const auto begin = frame.pixels.begin() + (line - vic_first_shown_line) * frame_width;
  return {begin, begin + frame_width};
}

TEST(VicTiming, AnXScrollWrittenInCycle62HoldsForTheWholeNextLine) {
  const Memory memory = patterned_memory();
  Registers scrolled = plain_registers();
  scrolled[0x16] = 0x0c;
  const IndexedImage reference = frame_with_writes(plain_registers(), memory, {});
  const IndexedImage reference_scrolled = frame_with_writes(scrolled, memory, {});
  const IndexedImage frame =
      frame_with_writes(plain_registers(), memory, {{100, 62, 0x16, 0x0c}, {101, 62, 0x16, 0x08}});
  EXPECT_EQ(row(frame, 100), row(reference, 100));
  EXPECT_EQ(row(frame, 101), row(reference_scrolled, 101));
  EXPECT_EQ(row(frame, 102), row(reference, 102));
  EXPECT_NE(row(reference, 101), row(reference_scrolled, 101));
}

TEST(VicTiming, ASpriteWithYBelow38ShowsTwiceInAFrame) {
  struct TwiceCase {
    std::uint8_t y;
    std::vector<int> first_lines;  // of the sprite's appearances
  };
  const TwiceCase cases[] = {{0x10, {0x11, 0x111}}, {0x40, {0x41}}};
  for (const auto& c : cases) {
    Registers r = plain_registers();
    r[0x15] = 1;
    r[0x00] = 100;  // screenshot x 108
    r[0x01] = c.y;
    r[0x27] = 1;
    Memory memory;
    memory.bank[0x0400 + 0x3f8] = 0x80;
    for (unsigned i = 0; i < 63; ++i) memory.bank[0x2000 + i] = 0xff;
    // The border opened as above, so that both appearances can be seen.
    VicII vic = vic_at_frame_start(r, VicModel::mos8565, memory.view());
    VicFrameLog log;
    const IndexedImage frame = run_frames(vic, memory, {{0xf9, 30, 0x11, 0x13}, {0x20, 30, 0x11, 0x1b}}, 2, 0xff, &log);
    std::vector<int> first_lines;
    for (int line = 1; line < vic_frame_lines; ++line) {
      const bool shown = log.lines[static_cast<std::size_t>(line)].sprites_shown & 1;
      const bool before = log.lines[static_cast<std::size_t>(line - 1)].sprites_shown & 1;
      if (shown && !before) first_lines.push_back(line);
      if (line >= vic_first_shown_line && line < vic_first_shown_line + frame_height) {
        EXPECT_EQ(pixel(frame, 108, line) == 1, shown) << int{c.y} << " " << line;
      }
    }
    EXPECT_EQ(first_lines, c.first_lines) << int{c.y};
    // Each line's s-accesses fetched the sprite's next three bytes.
    EXPECT_EQ(log.lines[c.y + 5u].sprite_offset[0], 15);
    EXPECT_EQ(log.lines[c.y + 5u].sprite_pointer[0], 0x80);
    EXPECT_EQ(log.lines[c.y + 5u].sprite_bytes[0], (std::array<std::uint8_t, 3>{0xff, 0xff, 0xff}));
  }
}

TEST(VicTiming, AD011WriteInCycle14ForcesABadLineThatLeavesRcCountingAndReadsTheBusFirst) {
  struct FliCase {
    int cycle;        // $D011 written with the y scroll of line $42
    unsigned rc;      // RC after the line's cycle 15
    int bug_columns;  // c-accesses that read $FF and the bus byte
  };
  // Line $42 is the last row of a text line (RC 7); BA low from the cycle after the write.
  const FliCase cases[] = {{11, 0, 0}, {12, 0, 1}, {13, 0, 2}, {14, 7, 3}};
  for (const auto& c : cases) {
    Memory memory = patterned_memory();
    VicII vic = vic_at_frame_start(plain_registers(), VicModel::mos8565, memory.view());
    run_to(vic, memory.view(), 0x42, c.cycle);
    vic_write(vic, 0x11, 0x1a);
    const unsigned vcbase = vic.vcbase;
    for (int cycle = c.cycle + 1; cycle <= 56; ++cycle) {
      vic_cycle(vic, memory.view(), 0xa9, nullptr);
      if (cycle == 15) {
        EXPECT_EQ(vic.rc, c.rc) << c.cycle;
      }
    }
    for (int column = 0; column < 6; ++column) {
      const auto i = static_cast<std::size_t>(column);
      const bool bug = column < c.bug_columns;
      EXPECT_EQ(vic.matrix_screen[i], bug ? 0xff : memory.bank[0x0400 + vcbase + i]) << c.cycle << " " << column;
      EXPECT_EQ(vic.matrix_colour[i], bug ? 9 : memory.colour[vcbase + i]) << c.cycle << " " << column;
    }
  }
}

// A chip that runs its quiet cycles a run at a time draws and ends as one that
// runs every cycle: over two frames of text, a scrolled bitmap with its bad lines
// and sprites that start, stretch and collide, with writes that land inside runs;
// the sprites also on a chip with no CPU on its bus, whose quiet cycles hold
// sprites' pixels and BA low.
TEST(VicQuietCycles, RunAtATimeTheyDrawAndLeaveWhatEachCycleDoes) {
  struct QuietCase {
    const char* name;
    VicModel model;
    Registers registers;
    std::vector<Write> writes;
    bool cpu_on_bus = true;
  };
  Registers text = plain_registers();
  Registers sprites = plain_registers();
  sprites[0x11] = 0x3d;  // bitmap, Y scroll 5
  sprites[0x16] = 0x0b;  // X scroll 3
  sprites[0x18] = 0x18;
  sprites[0x15] = 0x8f;
  sprites[0x0e] = 200;
  sprites[0x0f] = 90;
  sprites[0x17] = 0x02;
  sprites[0x1d] = 0x04;
  sprites[0x1c] = 0x08;
  sprites[0x1a] = 0x06;  // the collision interrupts
  for (int n = 0; n < 4; ++n) {
    sprites[static_cast<std::size_t>(2 * n)] = static_cast<std::uint8_t>(40 + 30 * n);
    sprites[static_cast<std::size_t>(2 * n + 1)] = static_cast<std::uint8_t>(60 + 12 * n);
    sprites[static_cast<std::size_t>(0x27 + n)] = static_cast<std::uint8_t>(n + 1);
  }
  QuietCase cases[] = {
      {"text", VicModel::mos8565, text, {{100, 30, 0x21, 2}, {101, 20, 0x0400 + 42, 0x55, true}}},
      {"sprites",
       VicModel::mos6569,
       sprites,
       {{70, 24, 0x16, 0x1b}, {80, 40, 0x11, 0x3e}, {90, 22, 0x00, 90}, {120, 33, 0x2400 + 7, 0xaa, true}}},
      {"NTSC text", VicModel::mos8562, text, {{60, 44, 0x20, 3}}},
      {"sprites colliding", VicModel::mos8565, sprites, {}},
      {"sprites, no CPU", VicModel::mos6569, sprites, {}, false},
  };
  // Each line of the sprites' collisions, their registers read and the interrupts
  // acknowledged, so that every collision raises its interrupt again (a "write" to
  // $D01E or $D01F here is the CPU's read of it). Without a CPU none is looked for.
  for (int line = 84; line < 110; ++line) {
    QuietCase& colliding = cases[3];
    for (const unsigned reg : {0x1eu, 0x1fu}) colliding.writes.push_back({line, 2 + static_cast<int>(reg & 1), reg, 0});
    colliding.writes.push_back({line, 4, 0x19, 0x0f});
  }
  Memory memory = patterned_memory();
  for (unsigned i = 0; i < 8192; ++i) memory.bank[0x2000 + i] = static_cast<std::uint8_t>(i * 13 + (i >> 5));
  for (unsigned n = 0; n < 8; ++n) memory.bank[0x07f8 + n] = static_cast<std::uint8_t>(0x80 + n);
  for (const QuietCase& c : cases) {
    SCOPED_TRACE(c.name);
    const VicTiming& timing = vic_timing(c.model);
    VicII each = vic_at_frame_start(c.registers, c.model, memory.view());
    each.cpu_on_bus = c.cpu_on_bus;
    VicII quiet = each;
    Memory each_memory = memory;
    Memory quiet_memory = memory;
    IndexedImage each_frame = blank_frame(timing);
    IndexedImage quiet_frame = blank_frame(timing);
    const auto write_due = [&c](VicII& vic, Memory& m) {
      for (const Write& w : c.writes) {
        if (w.line != vic.line || w.cycle != vic.cycle) continue;
        if (w.to_ram) {
          m.bank[w.reg] = w.value;
        } else if (w.reg == 0x1e || w.reg == 0x1f) {
          vic_read(vic, w.reg);
        } else {
          vic_write(vic, w.reg, w.value);
        }
      }
    };
    // What the CPU sees after each cycle: the interrupt line and BA (how long low).
    std::vector<std::pair<bool, int>> seen;
    for (int cycle = 0; cycle < 2 * frame_cycles(timing); ++cycle) {
      vic_cycle(each, each_memory.view(), 0xff, &each_frame);
      seen.emplace_back(vic_irq(each), each.ba_low_cycles);
      write_due(each, each_memory);
    }
    for (int cycle = 0; cycle < 2 * frame_cycles(timing);) {
      vic_cycle(quiet, quiet_memory.view(), 0xff, &quiet_frame);
      ASSERT_EQ(std::make_pair(vic_irq(quiet), quiet.ba_low_cycles), seen[static_cast<std::size_t>(cycle)])
          << quiet.line << " " << quiet.cycle;
      write_due(quiet, quiet_memory);
      ++cycle;
      // Up to the next write: a machine runs the cycles it owes before it.
      int ahead = std::min(vic_quiet_cycles_ahead(quiet), 2 * frame_cycles(timing) - cycle);
      for (const Write& w : c.writes) {
        if (w.line == quiet.line && w.cycle > quiet.cycle) ahead = std::min(ahead, w.cycle - quiet.cycle);
      }
      vic_quiet_cycles(quiet, quiet_memory.view(), ahead);
      if (ahead > 0) {
        ASSERT_EQ(quiet.ba_low_cycles, seen[static_cast<std::size_t>(cycle + ahead - 1)].second)
            << quiet.line << " " << quiet.cycle;
      }
      for (int i = 0; i < ahead; ++i) {
        // The interrupt line unchanged in every quiet cycle, and BA as the chip
        // says it holds through them where a CPU shares the bus.
        const auto& [irq, ba_low_cycles] = seen[static_cast<std::size_t>(cycle + i)];
        ASSERT_EQ(vic_irq(quiet), irq) << quiet.line;
        if (c.cpu_on_bus) {
          ASSERT_EQ(ba_low_cycles > 0, vic_ba_low_while_quiet(quiet)) << quiet.line;
        }
      }
      cycle += ahead;
      write_due(quiet, quiet_memory);
    }
    EXPECT_EQ(quiet_frame.pixels, each_frame.pixels);
    EXPECT_EQ(quiet.line, each.line);
    EXPECT_EQ(quiet.cycle, each.cycle);
    EXPECT_EQ(quiet.vc, each.vc);
    EXPECT_EQ(quiet.vcbase, each.vcbase);
    EXPECT_EQ(quiet.rc, each.rc);
    EXPECT_EQ(quiet.idle, each.idle);
    EXPECT_EQ(quiet.irq_flags, each.irq_flags);
    EXPECT_EQ(quiet.sprite_sprite_collisions, each.sprite_sprite_collisions);
    EXPECT_EQ(quiet.sprite_background_collisions, each.sprite_background_collisions);
    EXPECT_EQ(quiet.sprite_dma, each.sprite_dma);
    EXPECT_EQ(vic_ba_low(quiet), vic_ba_low(each));
    for (int n = 0; n < 8; ++n)
      EXPECT_EQ(quiet.sprites[static_cast<std::size_t>(n)].mcbase, each.sprites[static_cast<std::size_t>(n)].mcbase);
  }
}

// With no CPU the windows with sprites' pixels wait and are drawn in runs, those
// under the main border with it: the frame is the one a chip drawing each such
// window in its cycle for a CPU that never writes shows. Sprites across each
// border edge of both column widths and both row counts, in the side borders,
// stretched, multicolour and behind the graphics.
TEST(VicQuietCycles, WithNoCpuTheSpritesDrawTheFrameACpuThatNeverWritesSees) {
  struct Placed {
    int x, y;
    std::uint8_t flags;  // bit 0 stretched, 1 tall, 2 multicolour, 3 behind
  };
  const Placed sprites[8] = {{10, 40, 1}, {330, 60, 4}, {350, 90, 0}, {0, 120, 2},
                             {200, 238, 3}, {100, 100, 8}, {344, 150, 5}, {490, 180, 1}};
  struct Case {
    const char* name;
    std::uint8_t control1, control2;
  };
  const Case cases[] = {
      {"40 columns, 25 rows, bitmap", 0x3b, 0x08},
      {"38 columns, 24 rows, text, X scroll 5", 0x13, 0x05},
  };
  Memory memory = patterned_memory();
  for (unsigned n = 0; n < 8; ++n) {
    memory.bank[0x07f8 + n] = static_cast<std::uint8_t>(0x30 + n);
    for (unsigned i = 0; i < 64; ++i) memory.bank[(0x30 + n) * 64 + i] = static_cast<std::uint8_t>(i * 29 + n * 71);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Registers r = plain_registers();
    r[0x11] = c.control1;
    r[0x16] = c.control2;
    r[0x15] = 0xff;
    for (int n = 0; n < 8; ++n) {
      const Placed& p = sprites[n];
      r[static_cast<std::size_t>(2 * n)] = static_cast<std::uint8_t>(p.x & 0xff);
      r[static_cast<std::size_t>(2 * n + 1)] = static_cast<std::uint8_t>(p.y);
      const auto bit_n = static_cast<std::uint8_t>(1 << n);
      if (p.x > 255) r[0x10] |= bit_n;
      if (p.flags & 1) r[0x1d] |= bit_n;
      if (p.flags & 2) r[0x17] |= bit_n;
      if (p.flags & 4) r[0x1c] |= bit_n;
      if (p.flags & 8) r[0x1b] |= bit_n;
      r[static_cast<std::size_t>(0x27 + n)] = static_cast<std::uint8_t>(n + 1);
    }
    r[0x25] = 9;
    r[0x26] = 10;
    VicII with_cpu = vic_at_frame_start(r, VicModel::mos8565, memory.view());
    VicII without = with_cpu;
    without.cpu_on_bus = false;
    Memory with_cpu_memory = memory;
    Memory without_memory = memory;
    const IndexedImage seen = run_frames(with_cpu, with_cpu_memory, {}, 2);
    const IndexedImage drawn = run_frames(without, without_memory, {}, 2);
    EXPECT_EQ(drawn.pixels, seen.pixels);
  }
}

TEST(VicFrameLog, EachLineHoldsTheRegistersAsTheyStoodWhenItsGraphicsBegan) {
  Memory memory;
  VicII vic = vic_at_frame_start(plain_registers(), VicModel::mos8565, memory.view());
  VicFrameLog log;
  // Written in cycle 14 a colour counts for its line; in cycle 15 for the next.
  run_frames(vic, memory, {{100, 14, 0x21, 1}, {102, 15, 0x21, 2}, {102, 15, 0x18, 0x14}}, 1, 0xff, &log);
  const std::pair<int, std::uint8_t> backgrounds[] = {{99, 6}, {100, 1}, {101, 1}, {102, 1}, {103, 2}};
  for (const auto& [line, background] : backgrounds) {
    EXPECT_EQ(log.lines[static_cast<std::size_t>(line)].registers[0x21], background) << line;
  }
  EXPECT_EQ(log.lines[102].registers[0x18], 0x12);
  EXPECT_EQ(log.lines[103].registers[0x18], 0x14);
  EXPECT_EQ(log.lines[103].registers[0x11], 0x1b);
}

TEST(VicRegisters, ReadsGiveTheRasterTheFlagsAndTheUnusedBitsAndCollisionsClear) {
  Registers r = plain_registers();
  r[0x15] = 3;
  r[0x1a] = 0x0f;
  r[0x11] |= 0x80;  // no raster interrupt: line 511
  r[0x12] = 0xff;
  for (int n = 0; n < 2; ++n) {
    r[static_cast<std::size_t>(2 * n)] = 100;
    r[static_cast<std::size_t>(2 * n + 1)] = 0x60;
  }
  Memory memory;
  memory.bank[0x0400 + 0x3f8] = 0x80;
  memory.bank[0x0400 + 0x3f9] = 0x80;
  for (unsigned i = 0; i < 63; ++i) memory.bank[0x2000 + i] = 0xff;
  memory.bank[0x0400 + 6 * 40 + 9] = 1;  // a character under the sprites (x 108, lines 97-117)...
  for (unsigned i = 0; i < 8; ++i) memory.bank[0x0808 + i] = 0xff;  // ...drawn solid
  VicII vic = vic_at_frame_start(r, VicModel::mos8565, memory.view());
  run_to(vic, memory.view(), 0x130, 20);
  EXPECT_EQ(vic_read(vic, 0x11), 0x9b);  // raster bit 8
  EXPECT_EQ(vic_read(vic, 0x12), 0x30);
  EXPECT_EQ(vic_read(vic, 0x19), 0xf6);  // both collision flags and the output
  EXPECT_EQ(vic_read(vic, 0x1e), 0x03);
  EXPECT_EQ(vic_read(vic, 0x1e), 0x00);
  EXPECT_EQ(vic_read(vic, 0x1f), 0x03);
  EXPECT_EQ(vic_read(vic, 0x1f), 0x00);
  EXPECT_EQ(vic_read(vic, 0x16), 0xc8);
  EXPECT_EQ(vic_read(vic, 0x18), 0x13);
  EXPECT_EQ(vic_read(vic, 0x1a), 0xff);
  EXPECT_EQ(vic_read(vic, 0x20), 0xfe);
  EXPECT_EQ(vic_read(vic, 0x2f), 0xff);
  EXPECT_EQ(vic_read(vic, 0x3f), 0xff);
  EXPECT_EQ(vic_read(vic, 0x40), 0x64);  // mirrored every 64
  vic_write(vic, 0x19, 0x06);
  EXPECT_EQ(vic_read(vic, 0x19), 0x70);
}

TEST(VicFromSaved, AChipWithNoSavedInsidesGoesOnAsOneThatDrewTheFrameSoFar) {
  Memory memory = patterned_memory();
  memory.bank[0x0400 + 0x3f8] = 0x80;
  for (unsigned i = 0; i < 63; ++i) memory.bank[0x2000 + i] = static_cast<std::uint8_t>(i * 11);
  Registers r = plain_registers();
  r[0x15] = 1;
  r[0x01] = 0x70;
  r[0x00] = 60;
  const IndexedImage reference = frame_with_writes(r, memory, {});
  SavedVic saved;
  saved.registers = r;
  saved.line = 100;
  saved.cycle = 21;
  VicII vic = vic_from_saved(saved, memory.view());
  EXPECT_EQ(vic.line, 100);
  EXPECT_EQ(vic.cycle, 21);
  EXPECT_EQ(vic.timing->model, VicModel::mos8565);
  IndexedImage frame{frame_width, frame_height, std::vector<std::uint8_t>(frame_width * frame_height)};
  while (vic.line != 311 || vic.cycle != 63) vic_cycle(vic, memory.view(), 0xff, &frame);
  for (int line = 101; line < vic_first_shown_line + frame_height; ++line) {
    ASSERT_EQ(row(frame, line), row(reference, line)) << line;
  }

  // In cycle 1 of line 0 the counter still reads 311; the line-0 interrupt is one cycle on.
  saved.line = 0;
  saved.cycle = 1;
  saved.compare_line = 0;
  saved.registers[0x1a] = 1;
  saved.model = VicModel::mos6569;
  vic = vic_from_saved(saved, memory.view());
  EXPECT_EQ(vic.line, 0);
  EXPECT_EQ(vic.cycle, 1);
  EXPECT_EQ(vic.timing->model, VicModel::mos6569);
  EXPECT_EQ(vic_read(vic, 0x12), 0x37);
  EXPECT_FALSE(vic_irq(vic));
  vic_cycle(vic, memory.view(), 0xff, nullptr);
  EXPECT_TRUE(vic_irq(vic));
  EXPECT_EQ(vic_read(vic, 0x12), 0x00);
}

// VICE makes a sprite's MCBASE step after the first half of cycle 15: saved in
// cycle 15 it holds MCBASE not yet stepped, in cycle 16 stepped. Either way, by
// the end of cycle 16 MCBASE has caught up with MC, and a sprite whose last line
// this was has its DMA ended.
TEST(VicFromSaved, ASpritesMcbaseSavedInCycle15Or16IsSteppedOnce) {
  const Memory memory = patterned_memory();
  struct McbaseCase {
    int cycle;
    std::uint8_t mc, mcbase_saved, mcbase_after;
    bool dma_after;
  };
  const McbaseCase cases[] = {
      {15, 24, 21, 24, true},
      {16, 24, 24, 24, true},
      {15, 63, 60, 63, false},
  };
  for (const McbaseCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "cycle " << c.cycle << ", MC " << int{c.mc});
    SavedVic saved;
    saved.registers = plain_registers();
    saved.registers[0x15] = 1;
    saved.line = 100;
    saved.cycle = c.cycle;
    SavedVicInternals& in = saved.internals.emplace();
    in.sprite_dma = 1;
    in.sprites[0] = {
        .shift_data = 0, .mc = c.mc, .mcbase = c.mcbase_saved, .pointer = 0x80, .expansion_flip_flop = true};
    VicII vic = vic_from_saved(saved, memory.view());
    while (vic.cycle != 17) vic_cycle(vic, memory.view(), 0xff, nullptr);
    EXPECT_EQ(vic.sprites[0].mcbase, c.mcbase_after);
    EXPECT_EQ(vic.sprite_dma & 1, c.dma_after ? 1 : 0);
  }
}

// --- VICE's frames, replayed ---------------------------------------------------

std::filesystem::path frame_data(const std::string& name) { return test::test_data("frames/" + name); }

struct SavedScreen {
  Registers registers{};
  Memory memory;
};

// The VIC-II's registers, its bank and colour RAM as the snapshot saved them.
SavedScreen read_saved_screen(const std::string& name) {
  SavedScreen saved;
  PictureSource source;
  std::string refusal;
  EXPECT_TRUE(open_picture_source(frame_data(name + ".vsf").string(), AcceptedMachines::c64, &source, &refusal))
      << refusal;
  // Every program here shows a bank without the character ROM.
  EXPECT_NE(source.state.bank_base & 0x4000, 0) << name;
  const VideoSnapshot video = read_video_snapshot(source.snapshot, source.locations, source.state);
  std::copy(video.registers.begin(), video.registers.end(), saved.registers.begin());
  std::copy(video.bank_ram.begin(), video.bank_ram.end(), saved.memory.bank.begin());
  std::copy(video.colour_ram.begin(), video.colour_ram.end(), saved.memory.colour.begin());
  return saved;
}

// The bytes of the `.byte` lines after `label` in a program's source.
std::vector<std::uint8_t> byte_table(const std::string& name, const std::string& label) {
  std::ifstream source(frame_data(name + ".s"));
  std::vector<std::uint8_t> bytes;
  std::string line;
  bool inside = false;
  while (std::getline(source, line)) {
    if (line.rfind(label + " ", 0) == 0) inside = true;
    if (!inside) continue;
    const std::size_t at = line.find(".byte");
    if (at == std::string::npos) break;
    std::istringstream values(line.substr(at + 5));
    std::string value;
    while (std::getline(values, value, ',')) {
      bytes.push_back(static_cast<std::uint8_t>(std::stoul(value.substr(value.find('$') + 1), nullptr, 16)));
    }
  }
  return bytes;
}

// Cycles here are counted from 1; the programs' comments count from 0, one less.
std::vector<Write> raster_bars_writes() {
  const std::vector<std::uint8_t> background = byte_table("raster-bars", "bgtab");
  const std::vector<std::uint8_t> border = byte_table("raster-bars", "bdtab");
  std::vector<Write> writes;
  for (int line = 0x40; line <= 0xc0; ++line) {
    const auto i = static_cast<std::size_t>(line - 0x40);
    writes.push_back({line, 56, 0x21, background.at(i)});
    writes.push_back({line, 60, 0x20, border.at(i)});
  }
  return writes;
}

std::vector<Write> mid_line_writes() {
  std::vector<Write> writes = {{0x8f, 59, 0x21, 2}, {0xa2, 6, 0x21, 6}};
  for (int line = 0x90; line <= 0xa1; ++line) {
    if ((line & 7) == 3) continue;  // bad lines: the CPU is stopped through the window
    writes.push_back({line, 24, 0x21, 7});
    writes.push_back({line, 31, 0x21, 5});
    writes.push_back({line, 42, 0x21, 2});
  }
  return writes;
}

// The program's writes land where a line shows nothing of them; their exact cycles do not matter.
std::vector<Write> open_border_writes() { return {{0xf9, 30, 0x11, 0x13}, {0x20, 30, 0x11, 0x1b}}; }

std::vector<Write> split_text_bitmap_writes() {
  return {{0x30, 60, 0x11, 0x1b}, {0x31, 3, 0x18, 0x24}, {0x80, 61, 0x11, 0x3b}, {0x81, 4, 0x18, 0x38}};
}

std::vector<Write> fli_writes() {
  std::vector<Write> writes;
  for (int line = 0x40; line <= 0xbf; ++line) {
    writes.push_back({line - 1, 60, 0x18, static_cast<std::uint8_t>((line & 7) << 4 | 0x08)});
    writes.push_back({line, 14, 0x11, static_cast<std::uint8_t>(0x38 | (line & 7))});
  }
  writes.push_back({0xbf, 60, 0x18, 0x08});
  writes.push_back({0xc0, 3, 0x11, 0x3b});
  return writes;
}

// Each interrupt sets all eight sprites (registers and pointers) while none is on its line.
std::vector<Write> multiplexer_writes() {
  struct Group {
    int line;
    int x, x_step, y;
    std::array<std::uint8_t, 10> colours;  // $D025-$D02E
    std::uint8_t pointer;
    std::array<std::uint8_t, 4> flags;  // $D017, $D01B, $D01C, $D01D
  };
  const Group groups[] = {
      {0x20, 40, 38, 0x40, {0x0d, 0x0b, 1, 2, 3, 4, 5, 7, 8, 14}, 0x80, {0x00, 0x82, 0x30, 0x05}},
      {0x8e, 320, -36, 0xa0, {0x01, 0x07, 15, 10, 13, 12, 9, 1, 7, 3}, 0x20, {0xf0, 0x11, 0xcc, 0xaa}},
  };
  std::vector<Write> writes;
  for (const Group& g : groups) {
    std::uint8_t x_msb = 0;
    for (unsigned n = 0; n < 8; ++n) {
      const int x = g.x + g.x_step * static_cast<int>(n);
      writes.push_back({g.line, 20, 2 * n, static_cast<std::uint8_t>(x & 0xff)});
      writes.push_back({g.line, 20, 2 * n + 1, static_cast<std::uint8_t>(g.y + 6 * static_cast<int>(n))});
      x_msb |= static_cast<std::uint8_t>((x >> 8) << n);
      writes.push_back({g.line, 20, 0x3f8 + n, static_cast<std::uint8_t>(g.pointer + n), true});
    }
    writes.push_back({g.line, 20, 0x10, x_msb});
    for (unsigned i = 0; i < g.colours.size(); ++i) writes.push_back({g.line, 20, 0x25 + i, g.colours[i]});
    const unsigned flag_registers[] = {0x17, 0x1b, 0x1c, 0x1d};
    for (unsigned i = 0; i < 4; ++i) writes.push_back({g.line, 20, flag_registers[i], g.flags[i]});
  }
  return writes;
}

test::RgbImage rgb_of(const IndexedImage& image) {
  Palette palette;
  PaletteFileError error;
  EXPECT_TRUE(load_palette("pepto", &palette, &error));
  test::RgbImage rgb{image.width, image.height, {}};
  for (std::uint8_t index : image.pixels) rgb.pixels.push_back(palette[index]);
  return rgb;
}

TEST(VicReplay, ProgramsWhoseWritesLandAtKnownCyclesDrawWhatViceShowed) {
  struct ReplayCase {
    std::string name;
    std::vector<Write> writes;
    std::uint8_t bus;  // the byte the CPU is halted on when a forced bad line begins
  };
  const ReplayCase cases[] = {
      {"raster-bars", raster_bars_writes(), 0xff},
      {"mid-line", mid_line_writes(), 0xff},
      {"open-border", open_border_writes(), 0xff},
      {"split-text-bitmap", split_text_bitmap_writes(), 0xff},
      {"fli", fli_writes(), 0xa9},  // LDA #, the opcode after each STA $D011
      {"multiplexer", multiplexer_writes(), 0xff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SavedScreen saved = read_saved_screen(c.name);
    VicII vic = vic_at_frame_start(saved.registers, VicModel::mos8565, saved.memory.view());
    // A frame before the one compared, so that what the frame before leaves (an open border) is there.
    const test::RgbImage ours = rgb_of(run_frames(vic, saved.memory, c.writes, 2, c.bus));
    test::RgbImage vice;
    ASSERT_TRUE(test::read_png(frame_data(c.name + ".png"), &vice));
    ASSERT_EQ(vice.width, frame_width);
    ASSERT_EQ(vice.height, frame_height);
    const int mismatches = test::palette_mismatches(ours, 0, 0, vice, 0, 0, frame_width, frame_height);
    std::string lines;
    for (int y = 0; y < frame_height && mismatches != 0; ++y) {
      const int in_row = test::palette_mismatches(ours, 0, y, vice, 0, y, frame_width, 1);
      if (in_row != 0)
        lines.append(" ").append(std::to_string(y + vic_first_shown_line)).append(":").append(std::to_string(in_row));
    }
    EXPECT_EQ(mismatches, 0) << "raster line:pixels" << lines;
  }
}

}  // namespace
}  // namespace snapgrab
