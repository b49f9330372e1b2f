// memory_map.h: what the 6510 reaches at each address. RAM, the three ROMs and
// the I/O chips, as the processor port's three low bits map them; the ROMs the
// run has, or a stand-in KERNAL that holds only the interrupt entries.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include "snapshot/saved_machine.h"

namespace snapgrab {

using KernalRom = std::array<std::uint8_t, kernal_rom_size>;
using BasicRom = std::array<std::uint8_t, basic_rom_size>;

struct C64Roms {
  KernalRom kernal{};
  BasicRom basic{};
  CharacterRom character{};
  // The bytes of each ROM that hold its real contents; executing any other byte of
  // a ROM ends the run.
  std::bitset<kernal_rom_size> kernal_known;
  bool basic_present = false;
  bool character_present = false;
};

// The stand-in KERNAL: the IRQ/BRK entry at $FF48, the NMI entry at $FE43 and the
// exit at $EA81, as the stock KERNAL 901227-03 has them, so that programs that
// hook $0314 or $0318 run without the ROM. Nothing else of it is known.
KernalRom stand_in_kernal();
std::bitset<kernal_rom_size> stand_in_kernal_bytes();

// Where an access lands.
enum class Region {
  ProcessorPort,  // $00 the data direction, $01 the data
  Ram,
  Basic,
  Kernal,
  CharacterRom,
  Vic,        // $D000-$D3FF, the 64 registers repeated
  Sid,        // $D400-$D7FF
  ColourRam,  // $D800-$DBFF
  Cia1,       // $DC00-$DCFF, the 16 registers repeated
  Cia2,       // $DD00-$DDFF
  OpenIo,     // $DE00-$DFFF: the expansion port's I/O areas, a cartridge's registers
  Roml,       // a cartridge's ROM at $8000
  Romh,       // at $A000, or in Ultimax mode at $E000
  Unmapped,   // Ultimax mode's open space: no memory answers
};

// The processor port's map: bit 0 LORAM, bit 1 HIRAM, bit 2 CHAREN of
// (~DDR | data), as the port's pull-ups make an input bit read 1.
inline unsigned port_configuration(std::uint8_t ddr, std::uint8_t data) {
  return static_cast<unsigned>(~ddr | data) & 7;
}

// The expansion port's part of the map: bit 3 EXROM, bit 4 GAME, set while asserted.
inline constexpr unsigned memory_configurations = 32;
inline unsigned cartridge_configuration(bool exrom, bool game) { return (exrom ? 8u : 0u) | (game ? 16u : 0u); }
// GAME alone: the Ultimax map, where the processor port maps nothing.
inline constexpr bool ultimax_configuration(unsigned configuration) { return (configuration & 24) == 16; }

// Where a read of `address` lands in a configuration of port and expansion port;
// writes land in RAM wherever a ROM is read, except in Ultimax mode's open space.
Region read_region(unsigned configuration, std::uint16_t address);
Region write_region(unsigned configuration, std::uint16_t address);

// The map in blocks of 4 KB: each holds one region throughout, but for the
// processor port's two bytes at the start of block 0 and the chips of block $D.
inline constexpr unsigned memory_blocks = 16;
inline constexpr unsigned memory_block_size = 0x1000;
inline unsigned memory_block(std::uint16_t address) { return static_cast<unsigned>(address) >> 12; }

// Where reads and writes of each block land in a configuration, the processor
// port aside; for the I/O block, the region of its first chip, the VIC-II.
struct BlockRegions {
  std::array<Region, memory_blocks> read, write;
};
const BlockRegions& block_regions(unsigned configuration);

// True when the byte at `address` may be executed: RAM, or a ROM byte the run
// really has.
bool executable(const C64Roms& roms, unsigned configuration, std::uint16_t address);

// For each configuration, bit b set when every byte of block b may be executed,
// so that a fetch there needs no executable() test.
using ExecutableBlocks = std::array<std::uint16_t, memory_configurations>;
ExecutableBlocks executable_blocks(const C64Roms& roms);

}  // namespace snapgrab
