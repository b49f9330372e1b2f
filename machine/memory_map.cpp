// memory_map.cpp: the map a 4 KB page at a time; only $D000-$DFFF is split finer.
#include "machine/memory_map.h"

namespace snapgrab {
namespace {

constexpr unsigned loram = 1, hiram = 2, charen = 4;
constexpr std::uint16_t kernal_start = 0xe000;

// The stock KERNAL's interrupt entries, each at its own address, and the vectors.
struct KernalPiece {
  std::uint16_t address;
  std::array<std::uint8_t, 19> bytes;
  std::size_t length;
};
constexpr KernalPiece kernal_pieces[] = {
    // PHA TXA PHA TYA PHA TSX LDA $0104,X AND #$10 BEQ $FF58 JMP ($0316) JMP ($0314)
    {0xff48,
     {0x48, 0x8a, 0x48, 0x98, 0x48, 0xba, 0xbd, 0x04, 0x01, 0x29, 0x10, 0xf0, 0x03, 0x6c, 0x16, 0x03, 0x6c, 0x14, 0x03},
     19},
    {0xfe43, {0x78, 0x6c, 0x18, 0x03}, 4},              // SEI JMP ($0318)
    {0xea81, {0x68, 0xa8, 0x68, 0xaa, 0x68, 0x40}, 6},  // PLA TAY PLA TAX PLA RTI
    {0xfffa, {0x43, 0xfe, 0xe2, 0xfc, 0x48, 0xff}, 6},  // NMI $FE43, RESET $FCE2, IRQ/BRK $FF48
};

constexpr Region io_region(std::uint16_t address) {
  switch ((address >> 8) & 0x0f) {
    case 0x0:
    case 0x1:
    case 0x2:
    case 0x3: return Region::Vic;
    case 0x4:
    case 0x5:
    case 0x6:
    case 0x7: return Region::Sid;
    case 0x8:
    case 0x9:
    case 0xa:
    case 0xb: return Region::ColourRam;
    case 0xc: return Region::Cia1;
    case 0xd: return Region::Cia2;
  }
  return Region::OpenIo;
}

// What shows at $D000-$DFFF: I/O or the character ROM where a ROM is mapped at all.
constexpr Region d000_region(unsigned configuration, std::uint16_t address) {
  if ((configuration & (loram | hiram)) == 0) return Region::Ram;
  return configuration & charen ? io_region(address) : Region::CharacterRom;
}

// The PLA's map, EXROM and GAME as the C64's memory configuration tables give them.
constexpr Region page_region(unsigned configuration, std::uint16_t address) {
  const bool exrom = configuration & 8, game = configuration & 16;
  const bool loram_hiram = (configuration & (loram | hiram)) == (loram | hiram);
  if (game && !exrom) {  // Ultimax
    if (address < 0x1000) return Region::Ram;
    switch (address >> 12) {
      case 0x8:
      case 0x9: return Region::Roml;
      case 0xd: return io_region(address);
      case 0xe:
      case 0xf: return Region::Romh;
    }
    return Region::Unmapped;
  }
  switch (address >> 12) {
    case 0x8:
    case 0x9: return exrom && loram_hiram ? Region::Roml : Region::Ram;
    case 0xa:
    case 0xb:
      if (exrom && game) return configuration & hiram ? Region::Romh : Region::Ram;
      return loram_hiram ? Region::Basic : Region::Ram;
    case 0xd: return d000_region(configuration, address);
    case 0xe:
    case 0xf: return configuration & hiram ? Region::Kernal : Region::Ram;
  }
  return Region::Ram;
}

// Every configuration's map a page of 256 bytes at a time, made once: a read or a
// write looks its region up rather than working it out.
constexpr std::size_t pages = 256;
using PageMap = std::array<std::array<Region, pages>, memory_configurations>;

constexpr PageMap page_map() {
  PageMap map{};
  for (unsigned configuration = 0; configuration < memory_configurations; ++configuration) {
    for (unsigned page = 0; page < pages; ++page) {
      map[configuration][page] = page_region(configuration, static_cast<std::uint16_t>(page << 8));
    }
  }
  return map;
}
constexpr PageMap read_map = page_map();

// Where a write lands, given where a read of the same address does.
constexpr Region written_region(unsigned configuration, Region read) {
  switch (read) {
    case Region::Basic:
    case Region::Kernal:
    case Region::CharacterRom: return Region::Ram;
    // Outside Ultimax mode a cartridge's ROM lies over RAM, which takes the write.
    case Region::Roml:
    case Region::Romh: return ultimax_configuration(configuration) ? Region::Unmapped : Region::Ram;
    default: return read;
  }
}

constexpr std::array<BlockRegions, memory_configurations> block_map() {
  std::array<BlockRegions, memory_configurations> map{};
  for (unsigned configuration = 0; configuration < memory_configurations; ++configuration) {
    for (unsigned block = 0; block < memory_blocks; ++block) {
      const Region read = read_map[configuration][block * (memory_block_size >> 8)];
      map[configuration].read[block] = read;
      map[configuration].write[block] = written_region(configuration, read);
    }
  }
  return map;
}
constexpr auto block_table = block_map();

// Whether code may run in `region`, the KERNAL aside, as the run may know it only in part.
bool runs_in(const C64Roms& roms, Region region) {
  switch (region) {
    case Region::Basic: return roms.basic_present;
    case Region::CharacterRom: return roms.character_present;
    // RAM, and code in I/O (colour RAM, a register), a program's own business.
    default: return true;
  }
}

}  // namespace

KernalRom stand_in_kernal() {
  KernalRom rom{};
  for (const KernalPiece& piece : kernal_pieces) {
    for (std::size_t i = 0; i < piece.length; ++i) rom[piece.address - kernal_start + i] = piece.bytes[i];
  }
  return rom;
}

std::bitset<kernal_rom_size> stand_in_kernal_bytes() {
  std::bitset<kernal_rom_size> known;
  for (const KernalPiece& piece : kernal_pieces) {
    for (std::size_t i = 0; i < piece.length; ++i) known.set(piece.address - kernal_start + i);
  }
  return known;
}

Region read_region(unsigned configuration, std::uint16_t address) {
  if (address < 2) return Region::ProcessorPort;
  return read_map[configuration][address >> 8];
}

Region write_region(unsigned configuration, std::uint16_t address) {
  return written_region(configuration, read_region(configuration, address));
}

const BlockRegions& block_regions(unsigned configuration) { return block_table[configuration]; }

bool executable(const C64Roms& roms, unsigned configuration, std::uint16_t address) {
  const Region region = read_region(configuration, address);
  if (region == Region::Kernal) return roms.kernal_known.test(address - kernal_start);
  return runs_in(roms, region);
}

ExecutableBlocks executable_blocks(const C64Roms& roms) {
  const bool whole_kernal = roms.kernal_known.all();
  ExecutableBlocks blocks{};
  for (unsigned configuration = 0; configuration < memory_configurations; ++configuration) {
    for (unsigned block = 0; block < memory_blocks; ++block) {
      const Region region = block_table[configuration].read[block];
      if (region == Region::Kernal ? whole_kernal : runs_in(roms, region)) {
        blocks[configuration] = static_cast<std::uint16_t>(blocks[configuration] | 1u << block);
      }
    }
  }
  return blocks;
}

}  // namespace snapgrab
