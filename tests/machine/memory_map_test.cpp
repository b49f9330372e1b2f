// The 6510's memory map: which chip or ROM each address reaches under each
// processor port setting, and which ROM bytes may be run.
#include "machine/memory_map.h"

#include <gtest/gtest.h>

namespace snapgrab {
namespace {

TEST(MemoryMap, ThePortsThreeBitsMapTheRomsAndIo) {
  struct MapCase {
    const char* name;
    std::uint8_t ddr, data;
    std::uint16_t address;
    Region read, write;
  };
  const MapCase cases[] = {
      {"the port itself", 0x2f, 0x37, 0x0001, Region::ProcessorPort, Region::ProcessorPort},
      {"RAM below BASIC", 0x2f, 0x37, 0x9fff, Region::Ram, Region::Ram},
      {"BASIC with LORAM and HIRAM", 0x2f, 0x37, 0xa000, Region::Basic, Region::Ram},
      {"no BASIC without LORAM", 0x2f, 0x36, 0xbfff, Region::Ram, Region::Ram},
      {"KERNAL with HIRAM alone", 0x2f, 0x36, 0xe000, Region::Kernal, Region::Ram},
      {"no KERNAL without HIRAM", 0x2f, 0x35, 0xfffe, Region::Ram, Region::Ram},
      {"the VIC-II's registers repeat", 0x2f, 0x35, 0xd3ff, Region::Vic, Region::Vic},
      {"the SID", 0x2f, 0x35, 0xd400, Region::Sid, Region::Sid},
      {"colour RAM", 0x2f, 0x35, 0xdbe7, Region::ColourRam, Region::ColourRam},
      {"CIA 1", 0x2f, 0x35, 0xdc0d, Region::Cia1, Region::Cia1},
      {"CIA 2", 0x2f, 0x35, 0xdd00, Region::Cia2, Region::Cia2},
      {"the empty expansion I/O", 0x2f, 0x35, 0xdf00, Region::OpenIo, Region::OpenIo},
      {"the character ROM without CHAREN", 0x2f, 0x33, 0xd000, Region::CharacterRom, Region::Ram},
      {"all RAM", 0x2f, 0x34, 0xd020, Region::Ram, Region::Ram},
      {"all RAM also hides the character ROM", 0x2f, 0x30, 0xd800, Region::Ram, Region::Ram},
      // An input bit reads 1 through the port's pull-ups: all ROMs and I/O in.
      {"inputs pulled high", 0x00, 0x00, 0xe000, Region::Kernal, Region::Ram},
      {"inputs pulled high, I/O", 0x00, 0x00, 0xd021, Region::Vic, Region::Vic},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned map = port_configuration(c.ddr, c.data);
    EXPECT_EQ(read_region(map, c.address), c.read);
    EXPECT_EQ(write_region(map, c.address), c.write);
  }
}

// EXROM and GAME as a cartridge asserts them, over the port's bits.
TEST(MemoryMap, ACartridgesLinesMapItsRom) {
  struct MapCase {
    const char* name;
    bool exrom, game;
    std::uint8_t data;  // the port's data, all bits outputs
    std::uint16_t address;
    Region read, write;
  };
  const MapCase cases[] = {
      {"8K: ROML with LORAM and HIRAM", true, false, 0x37, 0x8000, Region::Roml, Region::Ram},
      {"8K: RAM without LORAM", true, false, 0x36, 0x9fff, Region::Ram, Region::Ram},
      {"8K: BASIC above it", true, false, 0x37, 0xa000, Region::Basic, Region::Ram},
      {"16K: ROML", true, true, 0x37, 0x9fff, Region::Roml, Region::Ram},
      {"16K: ROMH in BASIC's place", true, true, 0x37, 0xa000, Region::Romh, Region::Ram},
      {"16K: ROMH with HIRAM alone", true, true, 0x36, 0xbfff, Region::Romh, Region::Ram},
      {"16K: RAM without HIRAM", true, true, 0x35, 0xa000, Region::Ram, Region::Ram},
      {"16K: RAM under ROML without LORAM", true, true, 0x36, 0x8000, Region::Ram, Region::Ram},
      {"16K: the KERNAL stays", true, true, 0x37, 0xe000, Region::Kernal, Region::Ram},
      {"Ultimax: RAM below $1000", false, true, 0x30, 0x0fff, Region::Ram, Region::Ram},
      {"Ultimax: open space above", false, true, 0x37, 0x1000, Region::Unmapped, Region::Unmapped},
      {"Ultimax: ROML whatever the port", false, true, 0x30, 0x8000, Region::Roml, Region::Unmapped},
      {"Ultimax: open space over BASIC", false, true, 0x37, 0xa000, Region::Unmapped, Region::Unmapped},
      {"Ultimax: I/O whatever the port", false, true, 0x30, 0xd020, Region::Vic, Region::Vic},
      {"Ultimax: the cartridge's I/O", false, true, 0x30, 0xde00, Region::OpenIo, Region::OpenIo},
      {"Ultimax: ROMH in the KERNAL's place", false, true, 0x37, 0xfffc, Region::Romh, Region::Unmapped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned map = port_configuration(0x2f, c.data) | cartridge_configuration(c.exrom, c.game);
    EXPECT_EQ(read_region(map, c.address), c.read);
    EXPECT_EQ(write_region(map, c.address), c.write);
  }
}

TEST(MemoryMap, TheStandInKernalRunsOnlyItsInterruptEntries) {
  C64Roms roms;
  roms.kernal = stand_in_kernal();
  roms.kernal_known = stand_in_kernal_bytes();
  const unsigned kernal_in = port_configuration(0x2f, 0x37);
  // The IRQ vector leads to PHA at $FF48; the NMI vector to SEI at $FE43; the exit is PLA at $EA81.
  EXPECT_EQ(roms.kernal[0x1ffe], 0x48);
  EXPECT_EQ(roms.kernal[0x1fff], 0xff);
  EXPECT_EQ(roms.kernal[0x1ffa], 0x43);
  EXPECT_EQ(roms.kernal[0x1f48], 0x48);
  EXPECT_EQ(roms.kernal[0x1e43], 0x78);
  EXPECT_EQ(roms.kernal[0x0a81], 0x68);
  struct RunCase {
    std::uint16_t address;
    bool runs;
  };
  const RunCase cases[] = {
      {0xff48, true},  {0xff5a, true}, {0xff5b, false}, {0xfe43, true},  {0xfe46, true},
      {0xfe47, false}, {0xea81, true}, {0xea86, true},  {0xea31, false}, {0xe000, false},
  };
  for (const auto& c : cases) EXPECT_EQ(executable(roms, kernal_in, c.address), c.runs) << std::hex << c.address;
  // With the ROMs banked out the same addresses are RAM, and RAM always runs.
  EXPECT_TRUE(executable(roms, port_configuration(0x2f, 0x35), 0xea31));
  // BASIC and the character ROM run only where the run has them.
  EXPECT_FALSE(executable(roms, kernal_in, 0xa000));
  EXPECT_FALSE(executable(roms, port_configuration(0x2f, 0x33), 0xd000));
  roms.basic_present = true;
  EXPECT_TRUE(executable(roms, kernal_in, 0xa000));
}

// The machine reaches memory a 4 KB block at a time: each block's regions must
// be those of every address in it, but for the port's bytes and the I/O chips;
// and a block whose fetches go untested must hold only bytes that may run.
TEST(MemoryMap, EachBlockIsOneRegionAndRunsOnlyWhatItMay) {
  C64Roms roms;
  roms.kernal = stand_in_kernal();
  roms.kernal_known = stand_in_kernal_bytes();
  roms.character_present = true;
  const ExecutableBlocks runs = executable_blocks(roms);
  for (unsigned map = 0; map < memory_configurations; ++map) {
    SCOPED_TRACE(map);
    const BlockRegions& blocks = block_regions(map);
    for (unsigned address = 2; address < 0x10000; ++address) {
      const auto at = static_cast<std::uint16_t>(address);
      const unsigned block = memory_block(at);
      const Region read = read_region(map, at);
      if (block == 0xd && read != blocks.read[block]) {
        // The chips split the I/O block; the block map leaves it to them.
        ASSERT_EQ(blocks.read[block], Region::Vic) << std::hex << address;
        continue;
      }
      ASSERT_EQ(read, blocks.read[block]) << std::hex << address;
      ASSERT_EQ(write_region(map, at), blocks.write[block]) << std::hex << address;
      if (runs[map] & 1u << block) {
        ASSERT_TRUE(executable(roms, map, at)) << std::hex << address;
      }
    }
  }
  // BASIC, which the run lacks, and the stand-in KERNAL are tested fetch by fetch.
  const unsigned roms_in = port_configuration(0x2f, 0x37);
  EXPECT_FALSE(runs[roms_in] & 1u << 0xa);
  EXPECT_FALSE(runs[roms_in] & 1u << 0xe);
  EXPECT_TRUE(runs[roms_in] & 1u << 0x8);
  EXPECT_TRUE(runs[port_configuration(0x2f, 0x33)] & 1u << 0xd);
}

}  // namespace
}  // namespace snapgrab
