// cpu6510.h: the NMOS 6510 of the frame run, stepped one bus cycle at a time:
// every access the chip makes (dummy reads and writes included), the
// undocumented opcodes, NMOS decimal mode and the interrupt timing.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "snapshot/saved_machine.h"

namespace snapgrab {

// One bus access: for a write, `value` is the byte written; for a read it is 0.
struct BusCycle {
  std::uint16_t address = 0;
  std::uint8_t value = 0;
  bool write = false;
  friend bool operator==(const BusCycle&, const BusCycle&) = default;
};

// The interrupt inputs during one cycle, true while asserted (the line low).
struct InterruptLines {
  bool irq = false;
  bool nmi = false;
};

struct CpuRegisters {
  std::uint8_t a = 0, x = 0, y = 0, sp = 0, p = 0;
  std::uint16_t pc = 0;
  friend bool operator==(const CpuRegisters&, const CpuRegisters&) = default;
};

// Where the current instruction stands; its values live in cpu6510.cpp, but for
// the first, CpuStage{}, the opcode fetch, which the boundary test below needs.
enum class CpuStage : std::uint8_t;
// The opcode's operation and addressing mode, kept as it is fetched.
enum class CpuOperation : std::uint8_t;
enum class CpuMode : std::uint8_t;

// A plain record: copy it freely, step it with the functions below.
struct Cpu6510 {
  CpuRegisters registers;

  BusCycle bus;      // the access of the coming cycle
  CpuStage stage{};  // which cycle of which sequence that access is
  std::uint8_t opcode = 0;
  CpuOperation operation{};
  CpuMode mode{};
  std::uint16_t address = 0;   // the effective address, or a vector, as it is built
  std::uint8_t pointer = 0;    // the zero-page pointer of (zp,X) and (zp),Y
  std::uint8_t data = 0;       // a byte held between cycles: operand, low byte, old value
  std::uint8_t base_high = 0;  // the high byte before indexing, for SHA/SHX/SHY/TAS

  // Cycles since each interrupt came, counted through the last finished cycle (a
  // run of stolen cycles counts as one): the IRQ's while its line stays up, the
  // NMI's from its edge until its entry begins.
  std::uint8_t irq_delay = 0;
  std::uint8_t nmi_delay = 0;
  bool nmi_line = false;              // the NMI input of the last cycle, to find its edge
  bool nmi_pending = false;           // an edge came and its entry has not begun
  bool stolen_cycle_counted = false;  // this run of stolen cycles already added to the delays
  bool irq_masked_at_poll = false;    // the I flag as the poll of this instruction sees it
  bool taken_branch_in_page = false;  // the poll came one cycle early
  bool entry_is_brk = false;          // the entry under way pushes P with B set
  bool jammed = false;
  friend bool operator==(const Cpu6510&, const Cpu6510&) = default;
};

// A CPU at an instruction boundary, about to fetch the opcode at registers.pc,
// with no interrupt due.
Cpu6510 cpu_from_registers(const CpuRegisters& registers);

// The CPU as a snapshot saved it, at an instruction boundary, with the interrupts
// pending and for how long. If an interrupt was due at the saved boundary, the
// first cycle begins its entry.
Cpu6510 cpu_from_saved(const SavedCpu& saved);

// One cycle n of the CPU is either
//   - bus = cpu_next_cycle(cpu); the caller performs that access (a write stores
//     bus.value, a read fetches a byte); cpu_finish_cycle(cpu, byte, lines of n);
//   - or, only while RDY is low and bus is a read: cpu_stall_cycle(cpu, lines of n).
// `lines` are the levels during cycle n: an interrupt raised by a chip in cycle n
// is passed in cycle n's call. It is taken after an instruction when it was up
// by that instruction's second-to-last cycle (by the first cycle of a taken
// branch that stays in its page; a run of stalled cycles counts as one cycle),
// as the 6510 polls in the last cycle what it sampled the cycle before. An NMI
// is its false->true edge, latched until its entry.

// The access of the coming cycle; the same until the cycle is finished.
inline BusCycle cpu_next_cycle(const Cpu6510& cpu) { return cpu.bus; }

// The two halves of cpu_finish_cycle, which the machine runs every cycle, so the
// second is inline: the access's work, then the cycle's interrupt inputs counted
// into the delays (a run of stolen cycles adds at most one).
void cpu_advance(Cpu6510& cpu, std::uint8_t read_value);

inline std::uint8_t saturating_increment(std::uint8_t count) {
  return count == std::numeric_limits<std::uint8_t>::max() ? count : static_cast<std::uint8_t>(count + 1);
}

// No interrupt asked for, none on its way: so it stays while the lines do.
inline bool cpu_interrupts_quiet(const Cpu6510& cpu, InterruptLines lines) {
  return !(lines.irq | lines.nmi | cpu.nmi_line | cpu.nmi_pending);
}

inline void cpu_sample_lines(Cpu6510& cpu, InterruptLines lines, bool stolen) {
  // Most cycles.
  if (cpu_interrupts_quiet(cpu, lines)) {
    cpu.irq_delay = 0;
    cpu.stolen_cycle_counted = stolen;
    return;
  }
  const bool counts = !(stolen && cpu.stolen_cycle_counted);
  if (!lines.irq) {
    cpu.irq_delay = 0;
  } else if (counts || cpu.irq_delay == 0) {
    cpu.irq_delay = saturating_increment(cpu.irq_delay);
  }
  if (lines.nmi && !cpu.nmi_line && !cpu.nmi_pending) {
    cpu.nmi_pending = true;
    cpu.nmi_delay = 0;
  }
  cpu.nmi_line = lines.nmi;
  if (cpu.nmi_pending && (counts || cpu.nmi_delay == 0)) cpu.nmi_delay = saturating_increment(cpu.nmi_delay);
  cpu.stolen_cycle_counted = stolen;
}

// Ends the cycle whose access cpu_next_cycle gave: `read_value` is the byte the
// bus returned (unused for a write). Afterwards cpu_next_cycle gives the access
// of the next cycle. The poll of this cycle sees the inputs up to the cycle
// before, so the cycle is done first and its inputs counted after.
inline void cpu_finish_cycle(Cpu6510& cpu, std::uint8_t read_value, InterruptLines lines) {
  cpu_advance(cpu, read_value);
  cpu_sample_lines(cpu, lines, false);
}

// A cycle in which RDY held the CPU at its coming read: nothing on the bus,
// nothing done, only the interrupt inputs are seen. Never for a write: the 6510
// does not stop at one.
void cpu_stall_cycle(Cpu6510& cpu, InterruptLines lines);

// The 64 KB the CPU addresses as 16 blocks of 4 KB, each the bytes a read of it
// finds, or null where a read needs more than memory (a chip, say).
inline constexpr unsigned cpu_blocks = 16;
using CpuReadBlocks = std::array<const std::uint8_t*, cpu_blocks>;

// Runs the coming cycles, at most `most`, while each is a read of memory `blocks`
// holds (never $0000 or $0001, the 6510's own port) and, for an opcode, of a
// block `fetchable` has bit b set for: as cpu_finish_cycle does cycle by cycle,
// the interrupt inputs being `lines` throughout. Stops before any other access
// and after a JAM, with `*bus_value` the last byte read; the cycles run. Where
// no interrupt is asked for or on its way, an instruction whose every access is
// such a read is run at once, so that the machine's reads of memory cost no call
// a cycle and no step a cycle.
int cpu_run_reads(Cpu6510& cpu, const CpuReadBlocks& blocks, std::uint16_t fetchable, InterruptLines lines, int most,
                  std::uint8_t* bus_value);

// True once a JAM opcode (02 12 22 32 42 52 62 72 92 B2 D2 F2) was fetched: the
// chip never leaves it, its bus repeats reads of $FFFF.
inline bool cpu_jammed(const Cpu6510& cpu) { return cpu.jammed; }

// True when the coming cycle fetches an opcode (not the first cycle of an
// interrupt entry). Asked every cycle, so it is inline.
inline bool cpu_at_instruction_boundary(const Cpu6510& cpu) { return cpu.stage == CpuStage{}; }

}  // namespace snapgrab
