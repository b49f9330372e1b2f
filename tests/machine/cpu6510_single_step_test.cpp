// cpu6510_single_step_test.cpp: every case of the NMOS 6502 single-step data
// (tests/data/cpu-6502-single-step), one test per opcode file: the registers, the
// RAM bytes and each bus cycle of one instruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/cpu6510.h"
#include "support/single_step_cases.h"

namespace snapgrab {
namespace {

const std::filesystem::path data_folder = std::filesystem::path(SNAPGRAB_TEST_DATA) / "cpu-6502-single-step" / "6502";

std::vector<std::string> opcode_files() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(data_folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool is_jam(std::uint8_t opcode) {
  return (opcode & 0x0f) == 0x02 && opcode != 0x82 && opcode != 0xa2 && opcode != 0xc2 && opcode != 0xe2;
}

// What went wrong in one case, empty when it passed.
std::string run_case(const test::SingleStepCase& c) {
  std::vector<std::uint8_t> ram(0x10000, 0);
  for (const auto& [address, value] : c.initial.ram) ram[address] = value;
  const auto& in = c.initial;
  Cpu6510 cpu = cpu_from_registers({in.a, in.x, in.y, in.s, in.p, in.pc});
  const std::uint8_t opcode = ram[in.pc];
  for (std::size_t i = 0; i < c.cycles.size(); ++i) {
    const BusCycle bus = cpu_next_cycle(cpu);
    const test::SingleStepCycle& want = c.cycles[i];
    std::uint8_t value = bus.write ? bus.value : ram[bus.address];
    if (bus.address != want.address || bus.write != want.write || value != want.value) {
      return "cycle " + std::to_string(i + 1) + ": " + (bus.write ? "write " : "read ") + std::to_string(bus.address) +
             " = " + std::to_string(value) + ", want " + (want.write ? "write " : "read ") +
             std::to_string(want.address) + " = " + std::to_string(want.value);
    }
    if (bus.write) ram[bus.address] = bus.value;
    cpu_finish_cycle(cpu, value, {});
  }
  if (cpu_jammed(cpu) != is_jam(opcode)) return "jammed is " + std::to_string(cpu_jammed(cpu));
  if (!is_jam(opcode) && !cpu_at_instruction_boundary(cpu)) return "the instruction did not end with its cycles";
  const CpuRegisters& r = cpu.registers;
  const auto& out = c.final;
  if (r.pc != out.pc || r.sp != out.s || r.a != out.a || r.x != out.x || r.y != out.y || r.p != out.p) {
    return "registers pc " + std::to_string(r.pc) + " s " + std::to_string(r.sp) + " a " + std::to_string(r.a) + " x " +
           std::to_string(r.x) + " y " + std::to_string(r.y) + " p " + std::to_string(r.p) + ", want pc " +
           std::to_string(out.pc) + " s " + std::to_string(out.s) + " a " + std::to_string(out.a) + " x " +
           std::to_string(out.x) + " y " + std::to_string(out.y) + " p " + std::to_string(out.p);
  }
  for (const auto& [address, value] : out.ram) {
    if (ram[address] != value) {
      return "ram " + std::to_string(address) + " = " + std::to_string(ram[address]) + ", want " +
             std::to_string(value);
    }
  }
  return "";
}

// The same case through cpu_run_reads with `most` cycles at most, over the case's
// RAM as memory: it stops at a write and at the 6510's port, and leaves the chip
// as the cycles it ran, taken one by one, do (an instruction of reads alone is run
// at once there). Empty when it does.
std::string run_reads_case(const test::SingleStepCase& c, int most) {
  std::vector<std::uint8_t> ram(0x10000, 0);
  for (const auto& [address, value] : c.initial.ram) ram[address] = value;
  CpuReadBlocks blocks{};
  for (unsigned b = 0; b < cpu_blocks; ++b) blocks[b] = ram.data() + b * 0x1000;
  const auto& in = c.initial;
  Cpu6510 run = cpu_from_registers({in.a, in.x, in.y, in.s, in.p, in.pc});
  Cpu6510 stepped = run;
  std::uint8_t run_value = 0, stepped_value = 0;
  const int ran = cpu_run_reads(run, blocks, 0xffff, {}, most, &run_value);
  int reads = 0;
  while (reads < most && !cpu_next_cycle(stepped).write && cpu_next_cycle(stepped).address > 1 && !cpu_jammed(stepped)) {
    stepped_value = ram[cpu_next_cycle(stepped).address];
    cpu_finish_cycle(stepped, stepped_value, {});
    ++reads;
  }
  if (ran != reads) return "ran " + std::to_string(ran) + " cycles, want " + std::to_string(reads);
  if (!(run == stepped)) return "the chip differs from the one stepped cycle by cycle";
  if (ran > 0 && run_value != stepped_value) return "the last byte read differs";
  return "";
}

class SingleStep : public testing::TestWithParam<std::string> {};

TEST_P(SingleStep, EveryCaseMatchesTheChip) {
  std::vector<test::SingleStepCase> cases;
  std::string error;
  ASSERT_TRUE(test::read_single_step_cases(data_folder / GetParam(), &cases, &error)) << error;
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const std::string failure = run_case(c);
    EXPECT_EQ(failure, "") << "case '" << c.name << "'";
    // The whole instruction, and a cycle short of it.
    const auto cycles = static_cast<int>(c.cycles.size());
    for (const int most : {cycles, cycles - 1}) {
      EXPECT_EQ(run_reads_case(c, most), "") << "case '" << c.name << "', at most " << most << " cycles";
    }
  }
}

// A JMP to itself, run as many at a time as fit, and the cycles left after them
// one by one, as when stepped: whole loops, a part of one, none.
TEST(RunReads, AJmpToItselfRunsAsManyTimesAsFitAndLeavesTheChipAsSteppedCycles) {
  test::SingleStepCase idle;
  idle.initial.pc = 0x1000;
  idle.initial.s = 0xfd;
  idle.initial.p = 0x24;
  idle.initial.ram = {{0x1000, 0x4c}, {0x1001, 0x00}, {0x1002, 0x10}};
  for (const int most : {3, 30, 31, 32, 2, 1}) EXPECT_EQ(run_reads_case(idle, most), "") << "at most " << most;
}

INSTANTIATE_TEST_SUITE_P(Opcodes, SingleStep, testing::ValuesIn(opcode_files()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return "opcode_" + info.param.substr(0, info.param.find('.'));
                         });

}  // namespace
}  // namespace snapgrab
