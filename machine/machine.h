// machine.h: the saved C64 run on, one cycle at a time: the 6510, both CIAs
// and the VIC-II over RAM, colour RAM, the ROMs and the processor port, with the
// keyboard and joysticks idle. A run goes on until the VIC-II has drawn a whole
// frame after the saved instant, so that frame shows what the program draws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "machine/cartridge.h"
#include "machine/cia6526.h"
#include "machine/cpu6510.h"
#include "machine/machine_stop.h"
#include "machine/memory_map.h"
#include "snapshot/saved_machine.h"
#include "vic/draw.h"
#include "vic/vic_ii.h"

namespace snapgrab {

// Each 4 KB block as the present configuration maps it, so that an access to
// memory needs no region lookup: null where an access needs its region's own
// handling (I/O, open space, a ROM whose first read is still to be noted). The
// processor port's two bytes are always handled on their own.
static_assert(memory_blocks == cpu_blocks);
struct BlockMap {
  CpuReadBlocks read{};
  std::array<std::uint8_t*, memory_blocks> write{};
  std::uint16_t executable = 0;  // the blocks whose fetches need no test, one bit each
  unsigned configuration = 0;    // the configuration mapped
};

struct Machine {
  Cpu6510 cpu;
  Cia6526 cia1, cia2;
  VicII vic;
  std::array<std::uint8_t, ram_size> ram{};
  std::array<std::uint8_t, colour_ram_chip_size> colour_ram{};  // low nibbles
  std::uint8_t port_ddr = 0, port_data = 0;
  std::uint8_t port_inputs = 0;  // what the port's input bits read
  C64Roms roms;
  std::optional<Cartridge> cartridge;
  unsigned cartridge_lines = 0;    // its part of the memory configuration, as its lines stand
  std::uint8_t cpu_bus_value = 0;  // the byte the CPU last had on the bus
  bool vic_view_moved = true;      // CIA 2 or a cartridge was accessed: the VIC-II's view may lie elsewhere
  VicView vic_view{};              // what the VIC-II reads, as run_frame last found it
  // The VIC-II's quiet cycles (vic_quiet_cycles) the run has let pass, to be run
  // before the CPU's next access that is not a memory read, and how many more may pass.
  int vic_owed = 0;
  int vic_quiet = 0;
  // False while the CIA is at rest: no tick changes it until the CPU accesses it.
  bool cia1_ticking = true, cia2_ticking = true;
  // Whether the run has read the KERNAL or BASIC ROM: only then do their bytes matter.
  bool kernal_read = false, basic_read = false;
  // Set once the run can go no further: a JAM, or code in a ROM the run lacks.
  std::optional<MachineStop> stopped;
  ExecutableBlocks executable_blocks{};  // of the ROMs above, in every configuration
  // Points into this machine's memory: run_frame maps it afresh, so that a copied
  // machine runs on its own.
  BlockMap blocks;
};

// The machine as the snapshot saved it, over `roms`. False, with why in `why_not`,
// for a machine that cannot be run: a cartridge whose banking the run does not know.
bool start_machine(const SavedMachine& saved, const C64Roms& roms, Machine* machine, StartRefusal* why_not);

// RAM and colour RAM as they stood when one raster line's graphics began.
struct MemoryAtLine {
  std::array<std::uint8_t, ram_size> ram{};
  std::array<std::uint8_t, colour_ram_chip_size> colour_ram{};
};

struct RunFrame {
  IndexedImage frame = blank_frame(vic_timing(VicModel::mos8565));  // run_frame gives it the model's geometry
  VicFrameLog log;                                                  // the registers and sprites of every line
  std::array<unsigned, vic_most_frame_lines> banks{};               // the VIC-II's bank as each line's graphics began
  // In Ultimax mode then, the 4 KB of the cartridge's ROMH it read at $3000 (in the
  // machine's cartridge); null outside Ultimax mode.
  std::array<const std::uint8_t*, vic_most_frame_lines> ultimax_roms{};
  // Asked for before the run: the memory at this line of the frame.
  std::optional<int> memory_line;
  MemoryAtLine memory;
};

// Runs on until the shown lines of VICE's frame (PAL's 16-287; NTSC's 28 to the
// last, then the first lines of the next raster frame) have all been drawn after
// the machine's present instant: the frame under way when it stands before them,
// else the next. Every pixel of `run->frame` is drawn and its log made anew, so
// that repeated into the same RunFrame it gives the frames one after the other.
// False, with `machine->stopped` saying why, when the run stopped before the
// frame was whole.
bool run_frame(Machine* machine, RunFrame* run);

}  // namespace snapgrab
