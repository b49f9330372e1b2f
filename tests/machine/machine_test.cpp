// The machine's memory as the 6510 reaches it while it runs: each configuration
// the processor port or a cartridge's bank register selects, taken up at once,
// writes under the ROMs, the ROMs noted once read, and code in a ROM the run lacks.
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace snapgrab {
namespace {

constexpr std::uint16_t program_start = 0x1000;
constexpr std::uint16_t results = 0x2000;  // where the program stores what it read

// A 6510 program, assembled a few opcodes at a time.
struct Program {
  std::vector<std::uint8_t> bytes{0x78};  // SEI: nothing interrupts it
  void op(std::uint8_t opcode, std::uint16_t address) {
    bytes.insert(bytes.end(), {opcode, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8)});
  }
  void load_immediate(std::uint8_t value) { bytes.insert(bytes.end(), {0xa9, value}); }
  void load(std::uint16_t address) { op(0xad, address); }
  void store(std::uint16_t address) { op(0x8d, address); }
  void set_port(std::uint8_t data) {
    load_immediate(data);
    store(0x0001);
  }
  void jump(std::uint16_t address) { op(0x4c, address); }
  void idle() { jump(static_cast<std::uint16_t>(program_start + bytes.size())); }
};

// ROMs whose bytes tell them apart from each other and from the RAM below them.
C64Roms marked_roms() {
  C64Roms roms;
  roms.kernal.fill(0xee);
  roms.kernal_known.set();
  roms.basic.fill(0xbb);
  roms.basic_present = true;
  roms.character.fill(0xcc);
  roms.character_present = true;
  return roms;
}

// The machine with `program` at $1000 in RAM that holds $55 elsewhere, the port's
// bits all outputs, the VIC-II's display off so that it never halts the CPU.
std::unique_ptr<SavedMachine> saved_with(const Program& program) {
  auto saved = std::make_unique<SavedMachine>();
  saved->memory.ram.fill(0x55);
  std::copy(program.bytes.begin(), program.bytes.end(), saved->memory.ram.begin() + program_start);
  saved->memory.port_ddr = 0x2f;
  saved->memory.port_data = 0x37;
  saved->cpu.pc = program_start;
  saved->cpu.sp = 0xff;
  return saved;
}

std::unique_ptr<Machine> ran(const SavedMachine& saved, const C64Roms& roms) {
  auto machine = std::make_unique<Machine>();
  StartRefusal refusal{};
  EXPECT_TRUE(start_machine(saved, roms, machine.get(), &refusal));
  auto frame = std::make_unique<RunFrame>();
  run_frame(machine.get(), frame.get());
  return machine;
}

// Each step's port setting holds from its own access on: a read after a change
// must find the new map, a write under a ROM the RAM, and I/O its chip.
TEST(Machine, EachAccessFindsTheMapThePortSelectedLast) {
  struct Step {
    const char* name;
    std::uint8_t port;
    std::uint16_t address;
    std::optional<std::uint8_t> written;  // else the byte read, stored at the results
    std::uint8_t read;
  };
  const Step steps[] = {
      {"BASIC", 0x37, 0xa000, {}, 0xbb},
      {"RAM for BASIC without LORAM", 0x36, 0xbfff, {}, 0x55},
      {"BASIC again with LORAM back", 0x37, 0xbfff, {}, 0xbb},
      {"the KERNAL", 0x37, 0xe000, {}, 0xee},
      {"a write under the KERNAL", 0x37, 0xe100, 0x99, 0},
      {"the KERNAL still read over it", 0x37, 0xe100, {}, 0xee},
      {"the write in RAM without HIRAM", 0x35, 0xe100, {}, 0x99},
      {"the character ROM without CHAREN", 0x33, 0xd000, {}, 0xcc},
      {"a write under the character ROM", 0x33, 0xd800, 0x77, 0},
      {"RAM with every ROM out", 0x34, 0xd800, {}, 0x77},
      {"RAM under the I/O", 0x34, 0xd020, {}, 0x55},
      {"the VIC-II's border register, its unused bits set", 0x35, 0xd020, {}, 0xf0},
      // The high bits are what the bus last held: the high byte of LDA $D800.
      {"the colour RAM's nibble", 0x35, 0xd800, {}, 0xdd},
      {"the processor port's output bits", 0x35, 0x0001, {}, 0x25},
      {"RAM right after the port", 0x35, 0x0002, {}, 0x55},
  };
  Program program;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    program.set_port(step.port);
    if (step.written) {
      program.load_immediate(*step.written);
      program.store(step.address);
    } else {
      program.load(step.address);
      program.store(static_cast<std::uint16_t>(results + i));
    }
  }
  program.idle();
  auto saved = saved_with(program);
  saved->vic.colour_ram[0] = 0x0d;
  const auto machine = ran(*saved, marked_roms());
  EXPECT_FALSE(machine->stopped);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    if (steps[i].written) continue;
    EXPECT_EQ(machine->ram[results + i], steps[i].read) << steps[i].name;
  }
}

// Only a ROM the run read is noted as mattering to the frame.
TEST(Machine, ARomIsNotedOnceRead) {
  struct NoteCase {
    const char* name;
    std::uint8_t port;
    std::uint16_t address;
    bool kernal_read, basic_read;
  };
  const NoteCase cases[] = {
      {"the KERNAL read", 0x37, 0xe000, true, false},
      {"BASIC read", 0x37, 0xa000, false, true},
      {"RAM under the KERNAL", 0x35, 0xe000, false, false},
      {"RAM under BASIC", 0x36, 0xa000, false, false},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Program program;
    program.set_port(c.port);
    // Read twice: the second read goes straight to the ROM, the note stands.
    program.load(c.address);
    program.load(c.address);
    program.idle();
    const auto machine = ran(*saved_with(program), marked_roms());
    EXPECT_EQ(machine->kernal_read, c.kernal_read);
    EXPECT_EQ(machine->basic_read, c.basic_read);
  }
}

// Code may run in RAM and in the ROM bytes the run has; the first opcode
// fetched from any other byte of a ROM stops the run there.
TEST(Machine, CodeInAMissingRomStopsTheRun) {
  struct JumpCase {
    const char* name;
    std::uint8_t port;
    std::uint16_t target;
    std::optional<MissingRom> missing;
  };
  const JumpCase cases[] = {
      {"BASIC, which the run lacks", 0x37, 0xa000, MissingRom::basic},
      {"RAM under it", 0x36, 0xa000, {}},
      {"a KERNAL byte the stand-in lacks", 0x37, 0xe000, MissingRom::kernal},
      {"its IRQ entry", 0x37, 0xff48, {}},
      {"RAM under the KERNAL", 0x35, 0xe000, {}},
      {"the character ROM, which the run lacks", 0x33, 0xd000, MissingRom::character},
      {"RAM with every ROM out", 0x34, 0xd000, {}},
  };
  C64Roms roms;
  roms.kernal = stand_in_kernal();
  roms.kernal_known = stand_in_kernal_bytes();
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    Program program;
    program.set_port(c.port);
    program.jump(c.target);
    auto saved = saved_with(program);
    // RAM at the target, and where the IRQ entry leads, idles.
    for (const std::uint16_t at : {c.target, std::uint16_t{0x3000}}) {
      saved->memory.ram[at] = 0x4c;
      saved->memory.ram[at + 1u] = static_cast<std::uint8_t>(at);
      saved->memory.ram[at + 2u] = static_cast<std::uint8_t>(at >> 8);
    }
    saved->memory.ram[0x0314] = 0x00, saved->memory.ram[0x0315] = 0x30;
    saved->memory.ram[0x0316] = 0x00, saved->memory.ram[0x0317] = 0x30;
    const auto machine = ran(*saved, roms);
    ASSERT_EQ(machine->stopped.has_value(), c.missing.has_value());
    if (!c.missing) continue;
    EXPECT_EQ(machine->stopped->reason, MachineStop::Reason::code_in_missing_rom);
    EXPECT_EQ(machine->stopped->address, c.target);
    EXPECT_EQ(machine->stopped->rom, *c.missing);
  }
}

// A machine copied between frames runs on its own memory, not its original's.
TEST(Machine, ACopiedMachineRunsOnItsOwnMemory) {
  Program program;
  program.set_port(0x37);  // maps the memory in the original
  const auto loop = static_cast<std::uint16_t>(program_start + program.bytes.size());
  program.op(0xee, results);  // INC, again and again
  program.jump(loop);
  const auto original = ran(*saved_with(program), marked_roms());
  const std::uint8_t counted = original->ram[results];
  const auto copy = std::make_unique<Machine>(*original);
  auto frame = std::make_unique<RunFrame>();
  ASSERT_TRUE(run_frame(copy.get(), frame.get()));
  EXPECT_NE(copy->ram[results], counted);
  EXPECT_EQ(original->ram[results], counted);
}

// A bank register written moves what the 6510 reads at once.
TEST(Machine, ACartridgesBankSwitchIsReadAtOnce) {
  Program program;
  program.load(0x8000);
  program.store(results);
  program.load_immediate(1);
  program.store(0xde00);  // Ocean's bank register
  program.load(0x8000);
  program.store(results + 1);
  program.load(0x9fff);
  program.store(results + 2);
  program.idle();
  auto saved = saved_with(program);
  SavedCartridge cartridge;
  cartridge.kind = CartridgeKind::ocean;
  cartridge.roml.resize(2 * 0x2000);
  std::fill(cartridge.roml.begin(), cartridge.roml.begin() + 0x2000, 0xa0);
  std::fill(cartridge.roml.begin() + 0x2000, cartridge.roml.end(), 0xa1);
  cartridge.bank_mask = 1;
  saved->memory.cartridge_attached = true;
  saved->memory.cartridge = cartridge;
  saved->memory.exrom = true;
  const auto machine = ran(*saved, marked_roms());
  EXPECT_FALSE(machine->stopped);
  EXPECT_EQ(machine->ram[results], 0xa0);
  EXPECT_EQ(machine->ram[results + 1], 0xa1);
  EXPECT_EQ(machine->ram[results + 2], 0xa1);
}

}  // namespace
}  // namespace snapgrab
