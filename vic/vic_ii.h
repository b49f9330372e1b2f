// vic_ii.h: the VIC-II stepped one cycle at a time: its memory accesses, BA, the
// display logic, sprites, borders, interrupts and collisions, and the pixels of
// the frame VICE shows, eight a cycle. One chip for every model: what differs
// (vic_model.h) is a row of numbers the chip holds. The cycles named below are
// the PAL line's; a longer line has its extra cycles before sprite 0's accesses.
//
// The cycle contract. A VicII holds the chip after its half of cycle `cycle` of
// raster line `line` (cycles counted from 1). The machine's loop, for each cycle:
//   vic_cycle(...)   runs the VIC-II's half of the next cycle c: its accesses, BA,
//                    the interrupt line and the pixels the beam draws in it;
//   then the CPU's access of cycle c, which may be vic_read or vic_write.
// So a register written in cycle c is seen from cycle c + 1 on, and BA as
// vic_ba_low gives it after vic_cycle(c) is the BA the CPU's access of cycle c sees.
// The pixels of windows that hold no sprite's pixels are drawn later in the line,
// as the registers stood in their cycles: a line is whole in its frame once its
// last cycle has run (where the run and the still frame look).
// A VicII made from a snapshot is positioned the same way: VICE's saved state is
// the chip after its half of the cycle whose CPU access comes next, so the loop
// resumes with the CPU's access, then vic_cycle.
//
// What comes out of that order (the verified timings): the raster line steps in
// cycle 1 and line 0 begins in cycle 2; the raster interrupt is raised by
// vic_cycle of cycle 1 of line N (N >= 1) and of cycle 2 of line 0, and a compare
// written equal to the current line raises it in the next cycle. A bad line holds
// BA low in cycles 12-54; a bad line begun in cycles 16-55 (by a $D011 write)
// turns the display state on after that cycle's g-access, which stays idle.
// Sprite n's s-accesses are in cycles 58 + 2n (n = 0-2; the model's first sprite
// fetch + 2n) or 2n - 5 (n = 3-7, of the next line), with BA low from 3 cycles
// before them.
// vic_cycle(c) draws screenshot columns 8(c - 14) + 1 to 8(c - 13) of the line, so a
// colour register written in cycle c changes pixels from 8(c - 13) + 1 on; on an
// 8565 or 8562 the pixel at 8(c - 13) turns light grey when it took its colour from that
// register (vic_write marks it; the next vic_cycle puts it in its frame). A write
// to $D011's ECM or BMM in cycle c shows from pixel 8(c - 12) on, and the g-access
// of cycle c + 1 still takes its address by the bits before it; on the older models
// (6569, 6567, 6572) from pixel 8(c - 13) + 4 (+ 6 where a bit turns off), the
// g-access by the new bits with BMM kept set for it. A write to $D016's
// MCM in cycle c reaches the colours from pixel 8(c - 13) + 4 and the pixel latch
// from 8(c - 13) + 7, and pairs begun there run out of step with the cell up to
// the next load.
#pragma once

#include <array>
#include <cstdint>

#include "snapshot/saved_machine.h"
#include "vic/draw.h"
#include "vic/vic_model.h"
#include "vic/vic_registers.h"

namespace snapgrab {

// What the VIC-II sees in one cycle: each 4 KB quarter of its bank where it lies
// (the bank's RAM; the character ROM at $1000-$1FFF of banks 0 and 2; a
// cartridge's ROMH at $3000-$3FFF in Ultimax mode), and the 1 KB of colour RAM
// (low nibbles count).
struct VicView {
  std::array<const std::uint8_t*, 4> quarters;
  const std::uint8_t* colour_ram;
};
inline constexpr unsigned vic_quarter_size = 0x1000;

// The view of 16 KB of memory that holds all the VIC-II reads.
inline VicView whole_bank_view(const std::uint8_t* bank, const std::uint8_t* colour_ram) {
  return {{bank, bank + vic_quarter_size, bank + 2 * vic_quarter_size, bank + 3 * vic_quarter_size}, colour_ram};
}

struct VicSprite {
  std::uint8_t pointer = 0;  // the block number its p-access read
  std::uint8_t mc = 0, mcbase = 0;
  bool display = false;
  bool expansion_flip_flop = true;  // always set while the sprite is not stretched
  std::uint32_t data = 0;           // the 24 bits the s-accesses fetched, first byte highest
  bool armed = false;               // data waits for the beam to reach the sprite's X
  int start = 0;                    // while armed: the window x where the beam meets that X (see vic_ii.cpp)
  int start_cycle = 0;              // while armed and met: the cycle whose window holds `start`; else 0
  std::uint32_t shifter = 0;
  int shifted = -1;  // pixels shifted out since the X match; -1 while idle
};

// The cells the g-accesses fetched in cycles 16 to 55, as the sequencer will draw them.
// Aligned to a word, so that a cell is copied in one move.
struct alignas(4) VicCell {
  std::uint8_t graphics = 0;
  std::uint8_t screen = 0;  // c-data: zero in idle state
  std::uint8_t colour = 0;
};

struct VicII {
  const VicTiming* timing = &vic_timing(VicModel::mos8565);
  std::array<std::uint8_t, vic_reg::space> registers{};  // as written; $D019 lives in irq_flags
  int line = vic_timing(VicModel::mos8565).frame_lines - 1;
  int cycle = vic_timing(VicModel::mos8565).line_cycles;
  int row = -1;  // the frame's row of `line`, -1 where the frame does not show it
  // The pixels wait while nothing the CPU sees depends on them: the last cycle of
  // this line whose window is drawn, and a register write held for the windows
  // before it (the register and its value before).
  int drawn_cycle = vic_timing(VicModel::mos8565).line_cycles;
  // A CPU shares the bus: it may read the collisions, so that a window with a
  // sprite's pixels is drawn in its own cycle, and BA holds it. With none (the
  // still frame) those windows wait too, to be drawn in runs, the cycles a
  // sprite holds BA low in are quiet, and no collision is looked for; nor is a
  // log kept, so that cycle 15's step is quiet too.
  bool cpu_on_bus = true;
  std::uint8_t held_register = 0;
  std::uint8_t held_value = 0;
  // What the next cycle has to do besides its accesses and pixels, left by a
  // write, a c-access or a restore: bits, so that a quiet cycle tests one byte.
  static constexpr std::uint8_t grey_dot_due = 1;      // a colour write turned the last pixel grey
  static constexpr std::uint8_t bus_colour_due = 2;    // a c-access takes the CPU's byte (bus_colour_slot)
  static constexpr std::uint8_t line_state_due = 4;    // $D011 was written: the bad line and the window's opening
  static constexpr std::uint8_t compare_due = 8;       // the raster compare was written
  static constexpr std::uint8_t raster_zero_due = 16;  // line 0's counter steps in its second cycle
  static constexpr std::uint8_t write_due = 32;        // a write waits for the windows before it (held_*)
  std::uint8_t attention = line_state_due | compare_due;
  unsigned raster = vic_timing(VicModel::mos8565).frame_lines -
                    1;  // what $D011/$D012 read: line, but the last line in cycle 1 of line 0
  unsigned raster_compare = 0;
  bool compare_matched = false;  // the interrupt of this line was raised already
  std::uint8_t irq_flags = 0;    // $D019 bits 0-3
  std::uint8_t sprite_sprite_collisions = 0;
  std::uint8_t sprite_background_collisions = 0;

  // Text and bitmap display.
  std::array<std::uint8_t, 40> matrix_screen{};  // the video matrix line read by c-accesses
  std::array<std::uint8_t, 40> matrix_colour{};
  unsigned vc = 0, vcbase = 0, rc = 7, vmli = 0;
  bool idle = true;
  bool bad_lines_allowed = false;  // DEN was seen in line $30
  bool bad_line = false;
  bool window_opens = false;  // this line's left edge opens the window (DEN set, its first line)
  int ba_low_cycles = 0;      // how long BA has been low, this cycle included
  // A c-access the CPU still had the bus for: its colour is the CPU's next byte.
  int bus_colour_slot = 0;
  bool vertical_border = true;
  bool main_border = true;
  std::array<VicSprite, 8> sprites{};
  std::uint8_t sprite_dma = 0;       // bit n: sprite n's DMA is on
  std::uint8_t sprite_busy = 0;      // bit n: sprite n is armed or being shifted out
  std::uint8_t sprite_shifting = 0;  // bit n: sprite n is being shifted out
  // Bit n of entry c: armed sprite n's first pixel lies in cycle c's window.
  std::array<std::uint8_t, vic_most_line_cycles + 1> sprite_starts{};

  // The graphics' mode and $D021-$D024 as the registers give them, kept on each
  // write (the display window makes a cell with them every cycle), and their key.
  ScreenMode mode = ScreenMode::StandardText;
  std::array<std::uint8_t, 4> background{};
  std::uint32_t graphics_key = 0;

  // The graphics data sequencer.
  std::array<VicCell, 40> cells{};
  VicCell shifting{};  // the cell whose pixels are being shifted out
  // Its pixels as last made, and the mode and colours they were made with.
  std::uint64_t shifting_colours = 0;
  std::uint8_t shifting_foreground = 0;
  std::uint32_t shifting_key = 0;

  // The pixel drawn last in cycle `cycle` (its index in the frame, -1 when none),
  // which a colour write in that cycle turns grey on an 8565, and the register it
  // took its colour from (0 none); where the graphics gave it, pixel
  // `last_pixel_index` of `last_pixel_cell` in `last_pixel_mode` tells, should a
  // colour register be written.
  int last_pixel_at = -1;
  std::uint8_t last_pixel_register = 0;
  VicCell last_pixel_cell{};
  ScreenMode last_pixel_mode = ScreenMode::StandardText;
  int last_pixel_index = 0;
  // A $D011 write that changed ECM or BMM: the next window's first pixels keep the
  // mode of `lagging_control1`, the $D011 before it, and the g-access before them
  // goes by `fetch_control1`, the $D011 the g-accesses go by.
  bool mode_lagging = false;
  std::uint8_t fetch_control1 = 0;
  std::uint8_t lagging_control1 = 0;
  // A $D016 write that changed MCM (mcm_switched), and the pixel pairs it left out
  // of step with the cell (mcm_pairs_kept: the latch and flip-flop below go on into
  // the next window, up to its load): those windows are drawn pixel by pixel.
  static constexpr std::uint8_t mcm_switched = 1, mcm_pairs_kept = 2;
  std::uint8_t mcm_windows = 0;
  std::uint8_t pair_latch = 0;  // the two-bit value the sequencer puts out
  bool pair_hold = false;       // the pair flip-flop: the next multicolour pixel keeps the latch
  // Each sprite's shifter as the value planes of its line's pixels (bit i: pixel
  // i), laid out for the kind in sprite_plane_kinds (2 * multicolour + stretched;
  // -1: none yet), which only a write changes.
  std::array<std::uint64_t, 8> sprite_low_planes{}, sprite_high_planes{};
  std::array<std::int8_t, 8> sprite_plane_kinds{-1, -1, -1, -1, -1, -1, -1, -1};
};

// What a frame showed, line by line, for the run's report.
struct VicLineLog {
  std::array<std::uint8_t, vic_reg::count> registers{};  // $D000-$D02E in cycle 15, when the line's graphics begin
  std::uint8_t sprites_fetched = 0;                      // bit n: sprite n's s-accesses ran in this line's cycles
  std::uint8_t sprites_shown = 0;                        // bit n: sprite n put a pixel in the screenshot, uncovered
  std::array<std::uint8_t, 8> sprite_pointer{};
  std::array<std::uint8_t, 8> sprite_offset{};  // MC before the fetch: where in the block the bytes lie
  std::array<std::array<std::uint8_t, 3>, 8> sprite_bytes{};
  friend bool operator==(const VicLineLog&, const VicLineLog&) = default;
};

// By raster line; the frame's own lines run from `start_line` for `line_count` lines.
struct VicFrameLog {
  std::array<VicLineLog, vic_most_frame_lines> lines{};
  int start_line = 0;
  int line_count = vic_most_frame_lines;
};

// Cycle c: the chip's accesses, state, BA, interrupt and pixels (into `frame`,
// frame_width x the model's shown lines, when not null: waiting windows go into the
// frame a later cycle of their line is handed; a colour write of the cycle before
// that turned its last pixel grey lands in it first). `cpu_bus_value` is the byte the CPU
// had on the bus in its half of the cycle before (the last byte it read, a stalled
// read included, or wrote): a c-access in the first three cycles of BA low, while
// the CPU still holds the bus, reads $FF as screen byte and this byte's low nibble
// as colour. `log`, when not null, gets this line's record.
void vic_cycle(VicII& vic, const VicView& view, std::uint8_t cpu_bus_value, IndexedImage* frame,
               VicFrameLog* log = nullptr);

// Quiet cycles: those in which the chip makes a g-access (or an idle one) and no
// more but a bad line's c-accesses past its first three and the line's steps no
// CPU sees (its counters' and sprites', a DMA check that turns no DMA on), BA as
// vic_ba_low_while_quiet gives it and its interrupt line unchanged, their windows
// left to be drawn later; no line begins or ends in them, no s-access is made, no
// sprite has pixels, nothing a write left is pending. (Without a CPU on its bus a
// sprite may have pixels in them and hold BA low.) A machine may owe the chip
// such cycles while its CPU reads memory, and run them before any other access: a
// write (the chip's later g-accesses may read it), an I/O read or write (after
// which it asks again). How many of the cycles after the present one are quiet:
int vic_quiet_cycles_ahead(const VicII& vic);
// Runs the next `cycles` cycles, at most vic_quiet_cycles_ahead of them.
void vic_quiet_cycles(VicII& vic, const VicView& view, int cycles);

// Asked every cycle, so they are inline.
inline bool vic_ba_low(const VicII& vic) { return vic.ba_low_cycles > 0; }
// BA through the quiet cycles ahead where a CPU shares the bus: low all through a
// bad line's (they are its c-accesses), high elsewhere.
inline bool vic_ba_low_while_quiet(const VicII& vic) { return vic.bad_line; }
inline bool vic_irq(const VicII& vic) {
  return (vic.irq_flags & vic.registers[vic_reg::irq_mask] & vic_reg::irq_sources) != 0;
}

// Register `reg` ($D000 + reg, mirrored every 64): $D011/$D012 give the raster
// line, $D019 the interrupt flags with the unused bits set, the collision
// registers clear on reading, the unused registers read $FF.
std::uint8_t vic_read(VicII& vic, unsigned reg);
void vic_write(VicII& vic, unsigned reg, std::uint8_t value);

// The chip as the snapshot saved it. x64sc's internals are taken as saved; where
// a snapshot has none (x64, older versions) they are those of a chip that ran
// the frame up to the saved position with the saved registers over `view`, the
// saved memory (so the video matrix line it holds is the one in RAM now).
VicII vic_from_saved(const SavedVic& saved, const VicView& view);

// The chip at the start of VICE's frame (the next cycle is cycle 1 of the
// model's frame start line) after
// drawing the end of the frame before with these registers, so that sprites that
// began there are still on their way.
VicII vic_at_frame_start(const std::array<std::uint8_t, vic_reg::space>& registers, VicModel model,
                         const VicView& view);

}  // namespace snapgrab
