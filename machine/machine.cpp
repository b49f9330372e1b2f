// machine.cpp: each cycle the VIC-II's half first (its fetches decide BA), then
// the CPU's access, held while BA is low and it is a read, then both CIAs. A
// machine stands between the VIC-II's half and the CPU's, as VICE saves it.
#include "machine/machine.h"

#include <algorithm>

namespace snapgrab {
namespace {

constexpr std::uint16_t basic_start = 0xa000;
constexpr std::uint16_t character_rom_start = 0xd000;
constexpr std::uint16_t kernal_start = 0xe000;
constexpr int graphics_start_cycle = 15;

// A run reaches its frame within two frames; this bound only guards against a fault.
std::uint64_t most_cycles_a_frame(const VicTiming& timing) {
  return static_cast<std::uint64_t>(2 * frame_cycles(timing) + timing.line_cycles);
}

unsigned configuration(const Machine& machine) {
  return port_configuration(machine.port_ddr, machine.port_data) | machine.cartridge_lines;
}

unsigned vic_bank(const Machine& machine) { return cia2_vic_bank(machine.cia2); }

// The upper half of ROMH, which the VIC-II reads at $3000 of every bank in Ultimax mode.
const std::uint8_t* ultimax_rom(const Machine& machine) {
  if (!ultimax_configuration(machine.cartridge_lines)) return nullptr;
  return machine.cartridge->romh_bank + vic_quarter_size;
}

VicView vic_view(const Machine& machine) {
  const unsigned bank = vic_bank(machine);
  VicView view = whole_bank_view(machine.ram.data() + bank * video_bank_size, machine.colour_ram.data());
  if (const std::uint8_t* rom = ultimax_rom(machine)) {
    view.quarters[3] = rom;
  } else if (bank % 2 == 0) {
    view.quarters[1] = machine.roms.character.data();
  }
  return view;
}

void map_cartridge_lines(Machine& machine) {
  machine.cartridge_lines = cartridge_configuration(machine.cartridge->exrom, machine.cartridge->game);
}

// Where the reads of a block of memory find their bytes.
const std::uint8_t* readable_block(const Machine& machine, Region region, unsigned block) {
  const std::size_t start = block * memory_block_size;
  const auto in_bank = [start](const std::uint8_t* bank) { return bank ? bank + (start & 0x1fff) : nullptr; };
  switch (region) {
    case Region::Ram: return machine.ram.data() + start;
    // A ROM's reads are noted: its blocks are read directly only after the first.
    case Region::Basic: return machine.basic_read ? machine.roms.basic.data() + (start - basic_start) : nullptr;
    case Region::Kernal: return machine.kernal_read ? machine.roms.kernal.data() + (start - kernal_start) : nullptr;
    case Region::CharacterRom: return machine.roms.character.data() + (start - character_rom_start);
    case Region::Roml: return in_bank(machine.cartridge->roml_bank);
    case Region::Romh: return in_bank(machine.cartridge->romh_bank);
    default: return nullptr;
  }
}

// Maps every block as the configuration, the cartridge's banks and the ROMs read so far stand.
void map_blocks(Machine& machine) {
  const unsigned map = configuration(machine);
  machine.blocks.configuration = map;
  machine.blocks.executable = machine.executable_blocks[map];
  const BlockRegions& regions = block_regions(map);
  for (unsigned block = 0; block < memory_blocks; ++block) {
    machine.blocks.read[block] = readable_block(machine, regions.read[block], block);
    machine.blocks.write[block] =
        regions.write[block] == Region::Ram ? machine.ram.data() + block * memory_block_size : nullptr;
  }
}

// The port was written: the map moves only if the configuration did.
void port_written(Machine& machine) {
  if (configuration(machine) != machine.blocks.configuration) map_blocks(machine);
}

// A cartridge's register was read or written: its banks and lines may have moved.
void cartridge_accessed(Machine& machine) {
  map_cartridge_lines(machine);
  map_blocks(machine);
  machine.vic_view_moved = true;
}

// The first read of a ROM is noted; from then on its blocks are read directly.
void note_rom_read(Machine& machine, bool& read) {
  if (read) return;
  read = true;
  map_blocks(machine);
}

// Accesses the block map cannot make: the processor port, I/O, open space and a
// ROM not read before. Out of line, so that the accesses to memory stay short.
[[gnu::noinline]] std::uint8_t read_region_of(Machine& machine, std::uint16_t address) {
  switch (read_region(configuration(machine), address)) {
    case Region::ProcessorPort:
      if (address == 0) return machine.port_ddr;
      return static_cast<std::uint8_t>((machine.port_data & machine.port_ddr) |
                                       (machine.port_inputs & ~machine.port_ddr));
    case Region::Ram: return machine.ram[address];
    case Region::Basic: note_rom_read(machine, machine.basic_read); return machine.roms.basic[address - basic_start];
    case Region::Kernal:
      note_rom_read(machine, machine.kernal_read);
      return machine.roms.kernal[address - kernal_start];
    case Region::CharacterRom: return machine.roms.character[address - character_rom_start];
    case Region::Vic: return vic_read(machine.vic, address & 0x3f);
    // The SID's registers are written, not read; what a read finds is of no use to a frame.
    case Region::Sid: return 0;
    // Colour RAM is four bits wide; the rest of the byte is what the bus held.
    case Region::ColourRam:
      return static_cast<std::uint8_t>((machine.colour_ram[address & 0x3ff] & 15) | (machine.cpu_bus_value & 0xf0));
    case Region::Cia1: machine.cia1_ticking = true; return cia_read(machine.cia1, address & 15);
    case Region::Cia2: machine.cia2_ticking = true; return cia_read(machine.cia2, address & 15);
    case Region::OpenIo:
      if (machine.cartridge) {
        const std::uint8_t value = cartridge_io_read(*machine.cartridge, address, machine.cpu_bus_value);
        cartridge_accessed(machine);
        return value;
      }
      break;
    case Region::Roml: return machine.cartridge->roml_bank[address & 0x1fff];
    case Region::Romh: return machine.cartridge->romh_bank[address & 0x1fff];
    case Region::Unmapped: break;
  }
  return machine.cpu_bus_value;
}

[[gnu::noinline]] void write_region_of(Machine& machine, std::uint16_t address, std::uint8_t value) {
  switch (write_region(configuration(machine), address)) {
    case Region::ProcessorPort:
      (address == 0 ? machine.port_ddr : machine.port_data) = value;
      port_written(machine);
      break;
    case Region::Ram: machine.ram[address] = value; break;
    case Region::Vic: vic_write(machine.vic, address & 0x3f, value); break;
    case Region::ColourRam: machine.colour_ram[address & 0x3ff] = value & 15; break;
    case Region::Cia1:
      cia_write(machine.cia1, address & 15, value);
      machine.cia1_ticking = true;
      break;
    case Region::Cia2:
      cia_write(machine.cia2, address & 15, value);
      machine.cia2_ticking = true;
      machine.vic_view_moved = true;
      break;
    case Region::OpenIo:
      if (machine.cartridge) {
        cartridge_io_write(*machine.cartridge, address, value);
        cartridge_accessed(machine);
      }
      break;
    default: break;  // the SID, and Ultimax mode's open space
  }
}

// The byte the block map holds at `address`, or null where the access needs its
// region's own handling; the port's two bytes never are in it.
const std::uint8_t* mapped_byte(const Machine& machine, std::uint16_t address) {
  const std::uint8_t* block = machine.blocks.read[memory_block(address)];
  return block && address > 1 ? block + address % memory_block_size : nullptr;
}

// The VIC-II's owed cycles, before an access they must precede.
void catch_up_vic(Machine& machine) {
  if (machine.vic_owed == 0) return;
  vic_quiet_cycles(machine.vic, machine.vic_view, machine.vic_owed);
  machine.vic_owed = 0;
}

// Most accesses are to memory the block map holds. Any other may touch a chip,
// the VIC-II among them: it catches up first, and its quiet cycles are asked again.
std::uint8_t read_bus(Machine& machine, std::uint16_t address) {
  if (const std::uint8_t* byte = mapped_byte(machine, address)) return *byte;
  catch_up_vic(machine);
  machine.vic_quiet = 0;
  return read_region_of(machine, address);
}

// A write to memory the block map holds, false where it is not such; after the
// VIC-II's owed cycles, as a later g-access may read it.
bool write_mapped(Machine& machine, std::uint16_t address, std::uint8_t value) {
  std::uint8_t* block = machine.blocks.write[memory_block(address)];
  if (!block || address <= 1) return false;
  catch_up_vic(machine);
  block[address % memory_block_size] = value;
  return true;
}

void write_bus(Machine& machine, std::uint16_t address, std::uint8_t value) {
  if (write_mapped(machine, address, value)) return;
  catch_up_vic(machine);
  write_region_of(machine, address, value);
  machine.vic_quiet = 0;
}

bool is_memory(Region region) {
  return region == Region::Ram || region == Region::Basic || region == Region::Kernal ||
         region == Region::CharacterRom || region == Region::Roml || region == Region::Romh;
}

// True when the CPU's coming cycle fetches an opcode the run cannot have: a byte
// of a ROM it lacks.
bool fetch_blocked(const Machine& machine) {
  if (!cpu_at_instruction_boundary(machine.cpu)) return false;
  const std::uint16_t address = cpu_next_cycle(machine.cpu).address;
  if (machine.blocks.executable & 1u << memory_block(address)) return false;
  return !executable(machine.roms, configuration(machine), address);
}

MachineStop missing_rom_stop(const Machine& machine) {
  const std::uint16_t address = cpu_next_cycle(machine.cpu).address;
  MissingRom rom = MissingRom::character;
  switch (read_region(configuration(machine), address)) {
    case Region::Basic: rom = MissingRom::basic; break;
    case Region::Kernal: rom = MissingRom::kernal; break;
    default: break;
  }
  return MachineStop{MachineStop::Reason::code_in_missing_rom, address, rom};
}

// After the CPU's half: a JAM, or a frame that never ends, which only a fault makes.
bool run_ended(const Machine& machine, std::uint64_t cycles, std::uint64_t most_cycles) {
  return cpu_jammed(machine.cpu) || cycles > most_cycles;
}

MachineStop run_end_stop(const Machine& machine) {
  return cpu_jammed(machine.cpu) ? MachineStop{.reason = MachineStop::Reason::jam, .address = machine.cpu.registers.pc}
                                 : MachineStop{.reason = MachineStop::Reason::frame_too_long};
}

void tick_cias(Machine& machine) {
  // Most cycles find both at rest: one test for the two.
  if (!(machine.cia1_ticking | machine.cia2_ticking)) return;
  if (machine.cia1_ticking) {
    cia_tick(machine.cia1);
    machine.cia1_ticking = !cia_at_rest(machine.cia1);
  }
  if (machine.cia2_ticking) {
    cia_tick(machine.cia2);
    machine.cia2_ticking = !cia_at_rest(machine.cia2);
  }
}

// The halted read's address stays on the bus, and memory answers it; I/O is not
// read, as a read may change a chip.
void answer_halted_read(Machine& machine, std::uint16_t address) {
  if (const std::uint8_t* byte = mapped_byte(machine, address)) {
    machine.cpu_bus_value = *byte;
  } else if (is_memory(read_region(configuration(machine), address))) {
    machine.cpu_bus_value = read_region_of(machine, address);
  }
}

InterruptLines interrupt_lines(const Machine& machine) {
  return {vic_irq(machine.vic) || cia_interrupt(machine.cia1), cia_interrupt(machine.cia2)};
}

// BA in the present cycle: the VIC-II's, or that of the quiet cycles owed it.
bool ba_low(const Machine& machine) {
  return machine.vic_owed == 0 ? vic_ba_low(machine.vic) : vic_ba_low_while_quiet(machine.vic);
}

// The CPU's half of a cycle and both CIAs'. The CPU sees the interrupt lines as
// they stand at the end of the cycle, so that a CIA that underflows in this cycle
// interrupts in it, as the VIC-II's raster interrupt does.
void cpu_and_cia_cycle(Machine& machine) {
  Cpu6510& cpu = machine.cpu;
  const bool halted = !cpu.bus.write && ba_low(machine);
  if (cpu.bus.write) {
    write_bus(machine, cpu.bus.address, cpu.bus.value);
    machine.cpu_bus_value = cpu.bus.value;
  } else if (!halted) {
    machine.cpu_bus_value = read_bus(machine, cpu.bus.address);
  }
  tick_cias(machine);
  if (halted) {
    answer_halted_read(machine, cpu.bus.address);
    cpu_stall_cycle(cpu, interrupt_lines(machine));
  } else {
    cpu_finish_cycle(cpu, machine.cpu_bus_value, interrupt_lines(machine));
  }
}

// Where the run stands in the frame it gives: positions in VICE's frame, which on
// NTSC runs on into the next raster frame.
struct FrameWindow {
  int last_shown = 0;
  int last_frame_line = 0;
  int line_cycles = 0;
  // Where the VIC-II draws: the run's frame and log once the frame under way is
  // the one given, until then nowhere.
  IndexedImage* frame = nullptr;
  VicFrameLog* log = nullptr;
};

bool capturing(const FrameWindow& window) { return window.frame != nullptr; }

void start_capturing(FrameWindow& window, RunFrame& run) {
  window.frame = &run.frame;
  window.log = &run.log;
}

// What the run keeps of the line whose graphics begin.
void note_graphics_start(const Machine& machine, const FrameWindow& window, RunFrame& run) {
  const auto line = static_cast<std::size_t>(machine.vic.line);
  run.banks[line] = vic_bank(machine);
  run.ultimax_roms[line] = ultimax_rom(machine);
  if (capturing(window) && run.memory_line == machine.vic.line) {
    run.memory.ram = machine.ram;
    run.memory.colour_ram = machine.colour_ram;
  }
}

// The VIC-II's half of the cycles that begin a line or its graphics, after which
// the run has work of its own. True once the frame is whole.
[[gnu::noinline]] bool vic_half_with_work(Machine& machine, FrameWindow& window, const VicView& view, RunFrame& run) {
  VicII& vic = machine.vic;
  // The first cycle of the next frame, where a frame that runs to its last line ends, is not its own.
  if (vic.cycle == window.line_cycles && vic.line == window.last_frame_line) {
    vic_cycle(vic, view, machine.cpu_bus_value, nullptr, nullptr);
    if (capturing(window)) return true;
    start_capturing(window, run);
  } else {
    vic_cycle(vic, view, machine.cpu_bus_value, window.frame, window.log);
  }
  // The position moves on only as a line begins.
  if (vic.cycle == 1) return capturing(window) && frame_position(*vic.timing, vic.line) > window.last_shown;
  if (vic.cycle == graphics_start_cycle) note_graphics_start(machine, window, run);
  return false;
}

// The VIC-II's half of a cycle, drawn into the run's frame while it is captured.
// True once the frame is whole. The run's own work follows cycles 1 and 15 of a
// line, and the VIC-II's cycle steps by one: only the cycles before them need more.
bool vic_half(Machine& machine, FrameWindow& window, RunFrame& run) {
  VicII& vic = machine.vic;
  if (machine.vic_view_moved) {
    machine.vic_view = vic_view(machine);
    machine.vic_view_moved = false;
  }
  // The cycles before both lie in no quiet run.
  if (machine.vic_quiet > 0) {
    --machine.vic_quiet;
    ++machine.vic_owed;
    return false;
  }
  catch_up_vic(machine);
  bool whole = false;
  if (vic.cycle == window.line_cycles || vic.cycle == graphics_start_cycle - 1) {
    whole = vic_half_with_work(machine, window, machine.vic_view, run);
  } else {
    vic_cycle(vic, machine.vic_view, machine.cpu_bus_value, window.frame, window.log);
  }
  machine.vic_quiet = vic_quiet_cycles_ahead(vic);
  return whole;
}

// The VIC-II's quiet cycles ahead, as many as the run may still take.
int quiet_cycles_left(const Machine& machine, std::uint64_t cycles, std::uint64_t most_cycles) {
  return static_cast<int>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(machine.vic_quiet), most_cycles + 1 - cycles));
}

// `ran` whole cycles went by, their VIC-II halves owed: true where they ended the run.
bool quiet_cycles_ran(Machine& machine, int ran, std::uint64_t* cycles, std::uint64_t most_cycles) {
  machine.vic_quiet -= ran;
  *cycles += static_cast<std::uint64_t>(ran);
  return run_ended(machine, *cycles, most_cycles);
}

// Whole cycles, from the next on, in which the CPU reaches memory the block map
// holds while the VIC-II's cycles are quiet and both CIAs rest: nothing else
// moves, BA stays high and the interrupt lines as they stand. Its reads run in
// its own loop, its writes here after the VIC-II's cycles owed before them. Up
// to the first cycle that is not such, left to the machine's loop; true where a
// cycle ended the run (the CPU jammed, or the frame ran too long). What the
// cycles move is counted in locals, as a store to memory could be any field of
// the machine.
bool run_cpu_alone(Machine& machine, std::uint64_t* cycles, std::uint64_t most_cycles) {
  if (machine.vic_quiet == 0 || machine.cia1_ticking || machine.cia2_ticking || machine.vic_view_moved ||
      ba_low(machine) || vic_ba_low_while_quiet(machine.vic))
    return false;
  Cpu6510& cpu = machine.cpu;
  const InterruptLines lines = interrupt_lines(machine);
  const BlockMap& blocks = machine.blocks;
  const int quiet = quiet_cycles_left(machine, *cycles, most_cycles);
  int ran = 0, owed = 0;
  std::uint8_t bus_value = machine.cpu_bus_value;
  while (ran < quiet) {
    const int reads = cpu_run_reads(cpu, blocks.read, blocks.executable, lines, quiet - ran, &bus_value);
    ran += reads;
    owed += reads;
    if (ran == quiet || cpu_jammed(cpu) || fetch_blocked(machine)) break;
    const BusCycle bus = cpu.bus;
    if (!bus.write) break;
    // The VIC-II's cycles before it are owed first.
    machine.vic_owed += owed;
    owed = 0;
    if (!write_mapped(machine, bus.address, bus.value)) break;
    bus_value = bus.value;
    cpu_finish_cycle(cpu, bus_value, lines);
    ++ran;
    ++owed;
    if (cpu_jammed(cpu)) break;
  }
  machine.cpu_bus_value = bus_value;
  machine.vic_owed += owed;
  return quiet_cycles_ran(machine, ran, cycles, most_cycles);
}

// Whole cycles, from the next on, in which the CPU is held at its read while the
// VIC-II's quiet cycles hold BA low (a bad line's c-accesses) and both CIAs rest:
// the CPU only sees the interrupt lines as they stand. True where a cycle ended the run.
bool run_cpu_held(Machine& machine, std::uint64_t* cycles, std::uint64_t most_cycles) {
  Cpu6510& cpu = machine.cpu;
  if (machine.vic_quiet == 0 || machine.cia1_ticking || machine.cia2_ticking || cpu.bus.write ||
      !ba_low(machine) || !vic_ba_low_while_quiet(machine.vic) || fetch_blocked(machine))
    return false;
  const InterruptLines lines = interrupt_lines(machine);
  const int held = quiet_cycles_left(machine, *cycles, most_cycles);
  answer_halted_read(machine, cpu.bus.address);
  for (int i = 0; i < held; ++i) cpu_stall_cycle(cpu, lines);
  machine.vic_owed += held;
  return quiet_cycles_ran(machine, held, cycles, most_cycles);
}

}  // namespace

bool start_machine(const SavedMachine& saved, const C64Roms& roms, Machine* machine, StartRefusal* why_not) {
  if (saved.memory.cartridge_attached && !(saved.memory.cartridge && saved.memory.cartridge->kind)) {
    *why_not = saved.memory.cartridge
                   ? StartRefusal{StartRefusal::Reason::cartridge_not_mapped, saved.memory.cartridge->type}
                   : StartRefusal{};
    return false;
  }
  *machine = {};
  if (saved.memory.cartridge_attached) {
    machine->cartridge = cartridge_from_saved(*saved.memory.cartridge, saved.memory.exrom, saved.memory.game);
    map_cartridge_lines(*machine);
  }
  machine->cpu = cpu_from_saved(saved.cpu);
  machine->cia1 = cia_from_saved(saved.cia1);
  machine->cia2 = cia_from_saved(saved.cia2);
  machine->ram = saved.memory.ram;
  for (std::size_t i = 0; i < machine->colour_ram.size(); ++i) machine->colour_ram[i] = saved.vic.colour_ram[i] & 15;
  machine->port_ddr = saved.memory.port_ddr;
  machine->port_data = saved.memory.port_data;
  machine->port_inputs = saved.memory.port_data_read;
  machine->roms = roms;
  machine->executable_blocks = executable_blocks(roms);
  machine->cpu_bus_value = machine->ram[saved.cpu.pc];
  machine->vic = vic_from_saved(saved.vic, vic_view(*machine));
  return true;
}

bool run_frame(Machine* machine, RunFrame* run) {
  const VicTiming& timing = *machine->vic.timing;
  if (run->frame.height != timing.shown_lines) run->frame = blank_frame(timing);
  // Every pixel is drawn again; what the log gathers line by line starts afresh.
  run->log = VicFrameLog{.start_line = timing.frame_start_line, .line_count = timing.frame_lines};
  const int first_shown = frame_position(timing, timing.first_shown_line);
  FrameWindow window{
      .last_shown = first_shown + timing.shown_lines - 1,
      .last_frame_line = timing.frame_start_line == 0 ? timing.frame_lines - 1 : timing.frame_start_line - 1,
      .line_cycles = timing.line_cycles,
  };
  if (frame_position(timing, machine->vic.line) < first_shown) start_capturing(window, *run);
  const std::uint64_t most_cycles = most_cycles_a_frame(timing);
  std::uint64_t cycles = 0;
  machine->vic_view_moved = true;
  machine->vic_quiet = 0;
  map_blocks(*machine);
  // The VIC-II's half of the present cycle is done: the CPU's comes first. A stop
  // leaves the machine where it stood; it goes no further.
  if (machine->stopped) return false;
  for (;;) {
    if (fetch_blocked(*machine)) {
      catch_up_vic(*machine);
      machine->stopped = missing_rom_stop(*machine);
      return false;
    }
    cpu_and_cia_cycle(*machine);
    bool ended = run_ended(*machine, ++cycles, most_cycles);
    if (!ended) {
      if (vic_half(*machine, window, *run)) return true;
      ended = run_cpu_alone(*machine, &cycles, most_cycles) || run_cpu_held(*machine, &cycles, most_cycles);
    }
    if (ended) {
      catch_up_vic(*machine);
      machine->stopped = run_end_stop(*machine);
      return false;
    }
  }
}

}  // namespace snapgrab
