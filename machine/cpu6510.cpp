// cpu6510.cpp: the NMOS 6510, one bus cycle at a time. Each opcode is an
// operation and an addressing mode (one table); each mode is a shared sequence of
// stages, and a stage's cycle, once finished, sets up the access of the next.
#include "machine/cpu6510.h"

#include <algorithm>
#include <array>
#include <limits>

#include "machine/word_bytes.h"

namespace snapgrab {

enum class CpuStage : std::uint8_t {
  opcode,   // first: cpu6510.h knows it as CpuStage{}
  implied,  // the dummy read of the byte after a one-byte opcode
  immediate,
  zero_page,        // the zero-page address
  zero_page_index,  // dummy read of the address before the index is added
  absolute_low,
  absolute_high,
  index_fixup,  // dummy read while the carry has not reached the high byte
  pointer,      // the zero-page pointer of (zp,X) and (zp),Y
  pointer_index,
  pointer_low,
  pointer_high,
  operand_read,
  operand_write,
  modify_read,
  modify_dummy_write,  // writes the old value back while the new one is made
  modify_write,
  branch_offset,
  branch_taken,       // dummy read of the opcode after the branch
  branch_page_fixup,  // dummy read before the carry reached PCH
  jump_pointer_low,
  jump_pointer_high,
  push_dummy,
  push,
  pull_dummy,
  pull_stack_dummy,
  pull,
  jsr_low,
  jsr_stack_dummy,
  jsr_push_high,
  jsr_push_low,
  jsr_high,
  rts_dummy,
  rts_stack_dummy,
  rts_pull_low,
  rts_pull_high,
  rts_increment,
  rti_dummy,
  rti_stack_dummy,
  rti_pull_p,
  rti_pull_low,
  rti_pull_high,
  entry_opcode,  // an IRQ or NMI: the opcode fetched and thrown away
  entry_dummy,   // BRK's padding byte, or the same read again for IRQ and NMI
  entry_push_high,
  entry_push_low,
  entry_push_p,
  entry_vector_low,
  entry_vector_high,
  jam_operand,
  jam_vector_high,
  jam_vector_low,
  jam_vector_low_again,
  jammed,  // reads $FFFF forever
};

static_assert(CpuStage::opcode == CpuStage{});

namespace {

constexpr std::uint8_t flag_c = 0x01, flag_z = 0x02, flag_i = 0x04, flag_d = 0x08;
constexpr std::uint8_t flag_b = 0x10, flag_u = 0x20, flag_v = 0x40, flag_n = 0x80;

constexpr std::uint16_t nmi_vector = 0xfffa, irq_vector = 0xfffe;

// The poll in an instruction's last cycle sees what the inputs were up to the
// cycle before: an interrupt raised no later than the second-to-last cycle is
// taken. A taken branch within its page polls one cycle earlier still.
constexpr std::uint8_t poll_delay = 1;
constexpr std::uint8_t poll_delay_after_branch = 2;

}  // namespace

// clang-format off
enum class CpuOperation : std::uint8_t {
  // Read the operand.
  LDA, LDX, LDY, LAX, ORA, AND, EOR, ADC, SBC, CMP, CPX, CPY, BIT, NOP, LAS, ANC, ALR, ARR, ANE, LXA, SBX,
  // Write it.
  STA, STX, STY, SAX, SHA, SHX, SHY, TAS,
  // Read it, write it back, write the result; in implied mode they work on A.
  ASL, LSR, ROL, ROR, INC, DEC, SLO, RLA, SRE, RRA, DCP, ISC,
  // Registers and flags.
  TAX, TAY, TXA, TYA, TSX, TXS, INX, INY, DEX, DEY, CLC, SEC, CLI, SEI, CLV, CLD, SED,
  // Their own sequences; the mode says which.
  PHA, PHP, PLA, PLP, BRANCH, JMP, JSR, RTS, RTI, BRK, JAM,
};
// clang-format on

// imp implied (or A), imm #byte, zp/zpx/zpy zero page (indexed), abs/abx/aby
// absolute (indexed), izx (zp,X), izy (zp),Y, rel a branch, jmi JMP (ind).
// clang-format off
enum class CpuMode : std::uint8_t {
  imp, imm, zp, zpx, zpy, abs, abx, aby, izx, izy,
  rel, jmp, jmi, jsr, rts, rti, brk, push, pull, jam,
};
// clang-format on

namespace {

using Op = CpuOperation;
using Mode = CpuMode;

enum class Access : std::uint8_t { read, write, modify };

Access access_of(Op op) {
  if (op < Op::STA) return Access::read;
  if (op < Op::ASL) return Access::write;
  return Access::modify;
}

struct Instruction {
  Op op;
  Mode mode;
};

// clang-format off
constexpr std::array<Instruction, 256> instructions = [] {
  using enum CpuOperation;
  using enum CpuMode;
  return std::array<Instruction, 256>{{
    {BRK,brk},{ORA,izx},{JAM,jam},{SLO,izx},{NOP,zp}, {ORA,zp}, {ASL,zp}, {SLO,zp}, {PHP,push},{ORA,imm},{ASL,imp},{ANC,imm},{NOP,abs},{ORA,abs},{ASL,abs},{SLO,abs},
    {BRANCH,rel},{ORA,izy},{JAM,jam},{SLO,izy},{NOP,zpx},{ORA,zpx},{ASL,zpx},{SLO,zpx},{CLC,imp},{ORA,aby},{NOP,imp},{SLO,aby},{NOP,abx},{ORA,abx},{ASL,abx},{SLO,abx},
    {JSR,jsr},{AND,izx},{JAM,jam},{RLA,izx},{BIT,zp}, {AND,zp}, {ROL,zp}, {RLA,zp}, {PLP,pull},{AND,imm},{ROL,imp},{ANC,imm},{BIT,abs},{AND,abs},{ROL,abs},{RLA,abs},
    {BRANCH,rel},{AND,izy},{JAM,jam},{RLA,izy},{NOP,zpx},{AND,zpx},{ROL,zpx},{RLA,zpx},{SEC,imp},{AND,aby},{NOP,imp},{RLA,aby},{NOP,abx},{AND,abx},{ROL,abx},{RLA,abx},
    {RTI,rti},{EOR,izx},{JAM,jam},{SRE,izx},{NOP,zp}, {EOR,zp}, {LSR,zp}, {SRE,zp}, {PHA,push},{EOR,imm},{LSR,imp},{ALR,imm},{JMP,jmp},{EOR,abs},{LSR,abs},{SRE,abs},
    {BRANCH,rel},{EOR,izy},{JAM,jam},{SRE,izy},{NOP,zpx},{EOR,zpx},{LSR,zpx},{SRE,zpx},{CLI,imp},{EOR,aby},{NOP,imp},{SRE,aby},{NOP,abx},{EOR,abx},{LSR,abx},{SRE,abx},
    {RTS,rts},{ADC,izx},{JAM,jam},{RRA,izx},{NOP,zp}, {ADC,zp}, {ROR,zp}, {RRA,zp}, {PLA,pull},{ADC,imm},{ROR,imp},{ARR,imm},{JMP,jmi},{ADC,abs},{ROR,abs},{RRA,abs},
    {BRANCH,rel},{ADC,izy},{JAM,jam},{RRA,izy},{NOP,zpx},{ADC,zpx},{ROR,zpx},{RRA,zpx},{SEI,imp},{ADC,aby},{NOP,imp},{RRA,aby},{NOP,abx},{ADC,abx},{ROR,abx},{RRA,abx},
    {NOP,imm},{STA,izx},{NOP,imm},{SAX,izx},{STY,zp}, {STA,zp}, {STX,zp}, {SAX,zp}, {DEY,imp}, {NOP,imm},{TXA,imp},{ANE,imm},{STY,abs},{STA,abs},{STX,abs},{SAX,abs},
    {BRANCH,rel},{STA,izy},{JAM,jam},{SHA,izy},{STY,zpx},{STA,zpx},{STX,zpy},{SAX,zpy},{TYA,imp},{STA,aby},{TXS,imp},{TAS,aby},{SHY,abx},{STA,abx},{SHX,aby},{SHA,aby},
    {LDY,imm},{LDA,izx},{LDX,imm},{LAX,izx},{LDY,zp}, {LDA,zp}, {LDX,zp}, {LAX,zp}, {TAY,imp}, {LDA,imm},{TAX,imp},{LXA,imm},{LDY,abs},{LDA,abs},{LDX,abs},{LAX,abs},
    {BRANCH,rel},{LDA,izy},{JAM,jam},{LAX,izy},{LDY,zpx},{LDA,zpx},{LDX,zpy},{LAX,zpy},{CLV,imp},{LDA,aby},{TSX,imp},{LAS,aby},{LDY,abx},{LDA,abx},{LDX,aby},{LAX,aby},
    {CPY,imm},{CMP,izx},{NOP,imm},{DCP,izx},{CPY,zp}, {CMP,zp}, {DEC,zp}, {DCP,zp}, {INY,imp}, {CMP,imm},{DEX,imp},{SBX,imm},{CPY,abs},{CMP,abs},{DEC,abs},{DCP,abs},
    {BRANCH,rel},{CMP,izy},{JAM,jam},{DCP,izy},{NOP,zpx},{CMP,zpx},{DEC,zpx},{DCP,zpx},{CLD,imp},{CMP,aby},{NOP,imp},{DCP,aby},{NOP,abx},{CMP,abx},{DEC,abx},{DCP,abx},
    {CPX,imm},{SBC,izx},{NOP,imm},{ISC,izx},{CPX,zp}, {SBC,zp}, {INC,zp}, {ISC,zp}, {INX,imp}, {SBC,imm},{NOP,imp},{SBC,imm},{CPX,abs},{SBC,abs},{INC,abs},{ISC,abs},
    {BRANCH,rel},{SBC,izy},{JAM,jam},{ISC,izy},{NOP,zpx},{SBC,zpx},{INC,zpx},{ISC,zpx},{SED,imp},{SBC,aby},{NOP,imp},{ISC,aby},{NOP,abx},{SBC,abx},{INC,abx},{ISC,abx},
  }};
}();
// clang-format on

// The constant the ANE and LXA opcodes OR into A: it differs from chip to chip.
constexpr std::uint8_t magic_constant = 0xee;

std::uint16_t stack_address(std::uint8_t sp) { return static_cast<std::uint16_t>(0x100 | sp); }

void read_at(Cpu6510& cpu, std::uint16_t address, CpuStage stage) {
  cpu.bus = {address, 0, false};
  cpu.stage = stage;
}

void write_at(Cpu6510& cpu, std::uint16_t address, std::uint8_t value, CpuStage stage) {
  cpu.bus = {address, value, true};
  cpu.stage = stage;
}

// Reads the byte at PC and steps past it.
void fetch_operand(Cpu6510& cpu, CpuStage stage) { read_at(cpu, cpu.registers.pc++, stage); }

void set_flag(std::uint8_t& p, std::uint8_t flag, bool on) { p = static_cast<std::uint8_t>(on ? p | flag : p & ~flag); }

void set_nz(CpuRegisters& r, std::uint8_t value) {
  set_flag(r.p, flag_z, value == 0);
  set_flag(r.p, flag_n, (value & 0x80) != 0);
}

std::uint8_t load(CpuRegisters& r, std::uint8_t value) {
  set_nz(r, value);
  return value;
}

// NMOS decimal mode: N and V come from the high digit before it is adjusted, Z
// from the binary sum.
void add_with_carry(CpuRegisters& r, std::uint8_t value) {
  const unsigned carry = r.p & flag_c;
  const unsigned binary = r.a + value + carry;
  if (!(r.p & flag_d)) {
    set_flag(r.p, flag_v, (~(r.a ^ value) & (r.a ^ binary) & 0x80) != 0);
    set_flag(r.p, flag_c, binary > 0xff);
    r.a = load(r, static_cast<std::uint8_t>(binary));
    return;
  }
  unsigned low = (r.a & 0x0fu) + (value & 0x0fu) + carry;
  if (low > 9) low += 6;
  unsigned high = (r.a >> 4) + (value >> 4) + (low > 0x0f ? 1u : 0u);
  set_flag(r.p, flag_z, (binary & 0xff) == 0);
  set_flag(r.p, flag_n, (high & 0x08) != 0);
  set_flag(r.p, flag_v, (~(r.a ^ value) & (r.a ^ (high << 4)) & 0x80) != 0);
  if (high > 9) high += 6;
  set_flag(r.p, flag_c, high > 0x0f);
  r.a = static_cast<std::uint8_t>(high << 4 | (low & 0x0f));
}

// NMOS decimal mode: every flag comes from the binary difference.
void subtract_with_borrow(CpuRegisters& r, std::uint8_t value) {
  const int borrow = (r.p & flag_c) ? 0 : 1;
  const int binary = r.a - value - borrow;
  set_flag(r.p, flag_v, ((r.a ^ value) & (r.a ^ binary) & 0x80) != 0);
  set_flag(r.p, flag_c, binary >= 0);
  set_nz(r, static_cast<std::uint8_t>(binary));
  if (!(r.p & flag_d)) {
    r.a = static_cast<std::uint8_t>(binary);
    return;
  }
  int low = (r.a & 0x0f) - (value & 0x0f) - borrow;
  int high = (r.a >> 4) - (value >> 4);
  if (low < 0) {
    low -= 6;
    --high;
  }
  if (high < 0) high -= 6;
  r.a = static_cast<std::uint8_t>(high << 4 | (low & 0x0f));
}

void compare(CpuRegisters& r, std::uint8_t reg, std::uint8_t value) {
  set_flag(r.p, flag_c, reg >= value);
  set_nz(r, static_cast<std::uint8_t>(reg - value));
}

// AND, then ROR A through the adder: in decimal mode each digit is adjusted.
void and_rotate_right(CpuRegisters& r, std::uint8_t value) {
  const std::uint8_t anded = r.a & value;
  std::uint8_t result = static_cast<std::uint8_t>(anded >> 1 | (r.p & flag_c) << 7);
  set_nz(r, result);
  if (!(r.p & flag_d)) {
    set_flag(r.p, flag_c, (result & 0x40) != 0);
    set_flag(r.p, flag_v, ((result >> 6 ^ result >> 5) & 1) != 0);
    r.a = result;
    return;
  }
  set_flag(r.p, flag_v, ((anded ^ result) & 0x40) != 0);
  if ((anded & 0x0f) + (anded & 0x01) > 5) result = static_cast<std::uint8_t>((result & 0xf0) | ((result + 6) & 0x0f));
  const bool high_adjust = (anded & 0xf0) + (anded & 0x10) > 0x50;
  if (high_adjust) result = static_cast<std::uint8_t>(result + 0x60);
  set_flag(r.p, flag_c, high_adjust);
  r.a = result;
}

void execute_read(CpuRegisters& r, Op op, std::uint8_t value) {
  switch (op) {
    case Op::LDA: r.a = load(r, value); break;
    case Op::LDX: r.x = load(r, value); break;
    case Op::LDY: r.y = load(r, value); break;
    case Op::LAX: r.a = r.x = load(r, value); break;
    case Op::ORA: r.a = load(r, r.a | value); break;
    case Op::AND: r.a = load(r, r.a & value); break;
    case Op::EOR: r.a = load(r, r.a ^ value); break;
    case Op::ADC: add_with_carry(r, value); break;
    case Op::SBC: subtract_with_borrow(r, value); break;
    case Op::CMP: compare(r, r.a, value); break;
    case Op::CPX: compare(r, r.x, value); break;
    case Op::CPY: compare(r, r.y, value); break;
    case Op::BIT:
      set_flag(r.p, flag_z, (r.a & value) == 0);
      set_flag(r.p, flag_n, (value & 0x80) != 0);
      set_flag(r.p, flag_v, (value & 0x40) != 0);
      break;
    case Op::LAS: r.a = r.x = r.sp = load(r, value & r.sp); break;
    case Op::ANC:
      r.a = load(r, r.a & value);
      set_flag(r.p, flag_c, (r.a & 0x80) != 0);
      break;
    case Op::ALR:
      set_flag(r.p, flag_c, (r.a & value & 0x01) != 0);
      r.a = load(r, static_cast<std::uint8_t>((r.a & value) >> 1));
      break;
    case Op::ARR: and_rotate_right(r, value); break;
    case Op::ANE: r.a = load(r, (r.a | magic_constant) & r.x & value); break;
    case Op::LXA: r.a = r.x = load(r, (r.a | magic_constant) & value); break;
    case Op::SBX: {
      const std::uint8_t anded = r.a & r.x;
      compare(r, anded, value);
      r.x = static_cast<std::uint8_t>(anded - value);
      break;
    }
    default: break;  // NOP
  }
}

std::uint8_t store_value(const CpuRegisters& r, Op op) {
  switch (op) {
    case Op::STX: return r.x;
    case Op::STY: return r.y;
    case Op::SAX: return r.a & r.x;
    default: return r.a;  // STA
  }
}

// The byte a read-modify-write opcode writes back; the combined opcodes then do
// their second operation on A.
std::uint8_t modify(CpuRegisters& r, Op op, std::uint8_t value) {
  const auto shift_left = [&r](std::uint8_t v, unsigned carry_in) {
    set_flag(r.p, flag_c, (v & 0x80) != 0);
    return load(r, static_cast<std::uint8_t>(v << 1 | carry_in));
  };
  const auto shift_right = [&r](std::uint8_t v, unsigned carry_in) {
    set_flag(r.p, flag_c, (v & 0x01) != 0);
    return load(r, static_cast<std::uint8_t>(v >> 1 | carry_in << 7));
  };
  const unsigned carry = r.p & flag_c;
  std::uint8_t result = 0;
  switch (op) {
    case Op::ASL: return shift_left(value, 0);
    case Op::ROL: return shift_left(value, carry);
    case Op::LSR: return shift_right(value, 0);
    case Op::ROR: return shift_right(value, carry);
    case Op::INC: return load(r, static_cast<std::uint8_t>(value + 1));
    case Op::DEC: return load(r, static_cast<std::uint8_t>(value - 1));
    case Op::SLO:
      result = shift_left(value, 0);
      r.a = load(r, r.a | result);
      return result;
    case Op::RLA:
      result = shift_left(value, carry);
      r.a = load(r, r.a & result);
      return result;
    case Op::SRE:
      result = shift_right(value, 0);
      r.a = load(r, r.a ^ result);
      return result;
    case Op::RRA:
      result = shift_right(value, carry);
      add_with_carry(r, result);
      return result;
    case Op::DCP:
      result = static_cast<std::uint8_t>(value - 1);
      compare(r, r.a, result);
      return result;
    case Op::ISC:
      result = static_cast<std::uint8_t>(value + 1);
      subtract_with_borrow(r, result);
      return result;
    default: return value;
  }
}

void execute_implied(CpuRegisters& r, Op op) {
  switch (op) {
    case Op::TAX: r.x = load(r, r.a); break;
    case Op::TAY: r.y = load(r, r.a); break;
    case Op::TXA: r.a = load(r, r.x); break;
    case Op::TYA: r.a = load(r, r.y); break;
    case Op::TSX: r.x = load(r, r.sp); break;
    case Op::TXS: r.sp = r.x; break;
    case Op::INX: r.x = load(r, static_cast<std::uint8_t>(r.x + 1)); break;
    case Op::INY: r.y = load(r, static_cast<std::uint8_t>(r.y + 1)); break;
    case Op::DEX: r.x = load(r, static_cast<std::uint8_t>(r.x - 1)); break;
    case Op::DEY: r.y = load(r, static_cast<std::uint8_t>(r.y - 1)); break;
    case Op::CLC: set_flag(r.p, flag_c, false); break;
    case Op::SEC: set_flag(r.p, flag_c, true); break;
    case Op::CLI: set_flag(r.p, flag_i, false); break;
    case Op::SEI: set_flag(r.p, flag_i, true); break;
    case Op::CLV: set_flag(r.p, flag_v, false); break;
    case Op::CLD: set_flag(r.p, flag_d, false); break;
    case Op::SED: set_flag(r.p, flag_d, true); break;
    case Op::ASL:
    case Op::LSR:
    case Op::ROL:
    case Op::ROR: r.a = modify(r, op, r.a); break;
    default: break;  // NOP
  }
}

bool branch_taken(std::uint8_t opcode, std::uint8_t p) {
  // Bits 6-7 choose the flag (N, V, C, Z), bit 5 the value that branches.
  static constexpr std::array<std::uint8_t, 4> flags{flag_n, flag_v, flag_c, flag_z};
  const bool set = (p & flags[opcode >> 6]) != 0;
  return set == ((opcode & 0x20) != 0);
}

// PC steps past the opcode only once it is read, so that at an instruction
// boundary PC is the opcode to come.
void fetch_opcode(Cpu6510& cpu) { read_at(cpu, cpu.registers.pc, CpuStage::opcode); }

// An IRQ or NMI entry: BRK's sequence with the opcode fetched and dropped.
void begin_entry(Cpu6510& cpu, std::uint16_t vector) {
  cpu.entry_is_brk = false;
  cpu.address = vector;
  read_at(cpu, cpu.registers.pc, CpuStage::entry_opcode);
}

// The poll at an instruction boundary, with the delays as they stood one cycle
// before the instruction's last cycle ended: NMI first, then IRQ unless masked.
void start_instruction(Cpu6510& cpu, std::uint8_t irq_delay, std::uint8_t nmi_delay) {
  const std::uint8_t needed = cpu.taken_branch_in_page ? poll_delay_after_branch : poll_delay;
  if (cpu.nmi_pending && nmi_delay >= needed) {
    cpu.nmi_pending = false;
    cpu.nmi_delay = 0;
    begin_entry(cpu, nmi_vector);
  } else if (!cpu.irq_masked_at_poll && irq_delay >= needed) {
    begin_entry(cpu, irq_vector);
  } else {
    fetch_opcode(cpu);
  }
}

void end_instruction(Cpu6510& cpu) {
  // Most boundaries have no interrupt to take: no poll needed.
  if (!cpu.nmi_pending && (cpu.irq_masked_at_poll || cpu.irq_delay == 0)) {
    fetch_opcode(cpu);
    return;
  }
  start_instruction(cpu, cpu.irq_delay, cpu.nmi_delay);
}

// The effective address is known: the operand's own access.
void access_operand(Cpu6510& cpu, Op op) {
  switch (access_of(op)) {
    case Access::read: read_at(cpu, cpu.address, CpuStage::operand_read); break;
    case Access::write: write_at(cpu, cpu.address, store_value(cpu.registers, op), CpuStage::operand_write); break;
    case Access::modify: read_at(cpu, cpu.address, CpuStage::modify_read); break;
  }
}

// Adds an index to a 16-bit base: the chip first reads with the carry not yet
// in the high byte, and only a read that did not cross a page stops there.
void index_address(Cpu6510& cpu, Op op, std::uint16_t base, std::uint8_t index) {
  cpu.base_high = high_byte(base);
  cpu.address = static_cast<std::uint16_t>(base + index);
  const std::uint16_t unfixed = make_word(low_byte(cpu.address), cpu.base_high);
  if (access_of(op) == Access::read && unfixed == cpu.address) {
    access_operand(cpu, op);
  } else {
    read_at(cpu, unfixed, CpuStage::index_fixup);
  }
}

// SHA, SHX, SHY and TAS store a register ANDed with the base's high byte + 1;
// when the index crossed a page, that value also becomes the high byte of the
// address written.
void write_unstable(Cpu6510& cpu, Op op) {
  CpuRegisters& r = cpu.registers;
  std::uint8_t value = 0;
  switch (op) {
    case Op::SHX: value = r.x; break;
    case Op::SHY: value = r.y; break;
    case Op::TAS:
      r.sp = r.a & r.x;
      value = r.sp;
      break;
    default: value = r.a & r.x; break;  // SHA
  }
  value &= static_cast<std::uint8_t>(cpu.base_high + 1);
  if (high_byte(cpu.address) != cpu.base_high) cpu.address = make_word(low_byte(cpu.address), value);
  write_at(cpu, cpu.address, value, CpuStage::operand_write);
}

bool is_unstable_store(Op op) { return op == Op::SHA || op == Op::SHX || op == Op::SHY || op == Op::TAS; }

void decode(Cpu6510& cpu) {
  const Instruction instruction = instructions[cpu.opcode];
  cpu.operation = instruction.op;
  cpu.mode = instruction.mode;
  CpuRegisters& r = cpu.registers;
  cpu.irq_masked_at_poll = (r.p & flag_i) != 0;
  cpu.taken_branch_in_page = false;
  switch (instruction.mode) {
    case Mode::imp: read_at(cpu, r.pc, CpuStage::implied); break;
    case Mode::imm: fetch_operand(cpu, CpuStage::immediate); break;
    case Mode::zp:
    case Mode::zpx:
    case Mode::zpy: fetch_operand(cpu, CpuStage::zero_page); break;
    case Mode::abs:
    case Mode::abx:
    case Mode::aby:
    case Mode::jmp:
    case Mode::jmi: fetch_operand(cpu, CpuStage::absolute_low); break;
    case Mode::izx:
    case Mode::izy: fetch_operand(cpu, CpuStage::pointer); break;
    case Mode::rel: fetch_operand(cpu, CpuStage::branch_offset); break;
    case Mode::jsr: fetch_operand(cpu, CpuStage::jsr_low); break;
    case Mode::rts: read_at(cpu, r.pc, CpuStage::rts_dummy); break;
    case Mode::rti: read_at(cpu, r.pc, CpuStage::rti_dummy); break;
    case Mode::push: read_at(cpu, r.pc, CpuStage::push_dummy); break;
    case Mode::pull: read_at(cpu, r.pc, CpuStage::pull_dummy); break;
    case Mode::brk:
      cpu.entry_is_brk = true;
      cpu.address = irq_vector;
      fetch_operand(cpu, CpuStage::entry_dummy);
      break;
    case Mode::jam:
      cpu.jammed = true;
      read_at(cpu, r.pc, CpuStage::jam_operand);
      break;
  }
}

// Finishes the cycle of cpu.stage with the byte read and sets up the next one.
void advance(Cpu6510& cpu, std::uint8_t value) {
  CpuRegisters& r = cpu.registers;
  const Op op = cpu.operation;
  switch (cpu.stage) {
    case CpuStage::opcode:
      cpu.opcode = value;
      ++r.pc;
      decode(cpu);
      return;

    case CpuStage::implied:
      execute_implied(r, op);
      end_instruction(cpu);
      return;
    case CpuStage::immediate:
      execute_read(r, op, value);
      end_instruction(cpu);
      return;

    case CpuStage::zero_page:
      cpu.address = value;
      if (cpu.mode == Mode::zp) {
        access_operand(cpu, op);
      } else {
        read_at(cpu, cpu.address, CpuStage::zero_page_index);
      }
      return;
    case CpuStage::zero_page_index:
      cpu.address = static_cast<std::uint8_t>(cpu.address + (cpu.mode == Mode::zpx ? r.x : r.y));
      access_operand(cpu, op);
      return;

    case CpuStage::absolute_low:
      cpu.data = value;
      fetch_operand(cpu, CpuStage::absolute_high);
      return;
    case CpuStage::absolute_high:
      cpu.address = make_word(cpu.data, value);
      switch (cpu.mode) {
        case Mode::abx: index_address(cpu, op, cpu.address, r.x); return;
        case Mode::aby: index_address(cpu, op, cpu.address, r.y); return;
        case Mode::jmp:
          r.pc = cpu.address;
          end_instruction(cpu);
          return;
        case Mode::jmi: read_at(cpu, cpu.address, CpuStage::jump_pointer_low); return;
        default: access_operand(cpu, op); return;
      }
    case CpuStage::index_fixup:
      if (is_unstable_store(op)) {
        write_unstable(cpu, op);
      } else {
        access_operand(cpu, op);
      }
      return;

    case CpuStage::pointer:
      cpu.pointer = value;
      if (cpu.mode == Mode::izx) {
        read_at(cpu, cpu.pointer, CpuStage::pointer_index);
      } else {
        read_at(cpu, cpu.pointer, CpuStage::pointer_low);
      }
      return;
    case CpuStage::pointer_index:
      cpu.pointer = static_cast<std::uint8_t>(cpu.pointer + r.x);
      read_at(cpu, cpu.pointer, CpuStage::pointer_low);
      return;
    case CpuStage::pointer_low:
      cpu.data = value;
      read_at(cpu, static_cast<std::uint8_t>(cpu.pointer + 1), CpuStage::pointer_high);
      return;
    case CpuStage::pointer_high:
      cpu.address = make_word(cpu.data, value);
      if (cpu.mode == Mode::izy) {
        index_address(cpu, op, cpu.address, r.y);
      } else {
        access_operand(cpu, op);
      }
      return;

    case CpuStage::operand_read:
      execute_read(r, op, value);
      end_instruction(cpu);
      return;
    case CpuStage::operand_write: end_instruction(cpu); return;
    case CpuStage::modify_read:
      cpu.data = value;
      write_at(cpu, cpu.address, cpu.data, CpuStage::modify_dummy_write);
      return;
    case CpuStage::modify_dummy_write:
      cpu.data = modify(r, op, cpu.data);
      write_at(cpu, cpu.address, cpu.data, CpuStage::modify_write);
      return;
    case CpuStage::modify_write: end_instruction(cpu); return;

    case CpuStage::branch_offset:
      cpu.data = value;
      if (branch_taken(cpu.opcode, r.p)) {
        read_at(cpu, r.pc, CpuStage::branch_taken);
      } else {
        end_instruction(cpu);
      }
      return;
    case CpuStage::branch_taken: {
      const auto target = static_cast<std::uint16_t>(r.pc + static_cast<std::int8_t>(cpu.data));
      const std::uint16_t unfixed = make_word(low_byte(target), high_byte(r.pc));
      r.pc = target;
      if (unfixed == target) {
        cpu.taken_branch_in_page = true;
        end_instruction(cpu);
      } else {
        read_at(cpu, unfixed, CpuStage::branch_page_fixup);
      }
      return;
    }
    case CpuStage::branch_page_fixup: end_instruction(cpu); return;

    case CpuStage::jump_pointer_low:
      cpu.data = value;
      // The pointer's high byte comes from the same page: the carry is lost.
      read_at(cpu, make_word(static_cast<std::uint8_t>(low_byte(cpu.address) + 1), high_byte(cpu.address)),
              CpuStage::jump_pointer_high);
      return;
    case CpuStage::jump_pointer_high:
      r.pc = make_word(cpu.data, value);
      end_instruction(cpu);
      return;

    case CpuStage::push_dummy: {
      const std::uint8_t pushed = op == Op::PHA ? r.a : static_cast<std::uint8_t>(r.p | flag_b | flag_u);
      write_at(cpu, stack_address(r.sp--), pushed, CpuStage::push);
      return;
    }
    case CpuStage::push: end_instruction(cpu); return;
    case CpuStage::pull_dummy: read_at(cpu, stack_address(r.sp), CpuStage::pull_stack_dummy); return;
    case CpuStage::pull_stack_dummy: read_at(cpu, stack_address(++r.sp), CpuStage::pull); return;
    case CpuStage::pull:
      if (op == Op::PLA) {
        r.a = load(r, value);
      } else {
        r.p = static_cast<std::uint8_t>((value & ~flag_b) | flag_u);
      }
      end_instruction(cpu);
      return;

    case CpuStage::jsr_low:
      cpu.data = value;
      read_at(cpu, stack_address(r.sp), CpuStage::jsr_stack_dummy);
      return;
    case CpuStage::jsr_stack_dummy:
      write_at(cpu, stack_address(r.sp--), high_byte(r.pc), CpuStage::jsr_push_high);
      return;
    case CpuStage::jsr_push_high: write_at(cpu, stack_address(r.sp--), low_byte(r.pc), CpuStage::jsr_push_low); return;
    case CpuStage::jsr_push_low: read_at(cpu, r.pc, CpuStage::jsr_high); return;
    case CpuStage::jsr_high:
      r.pc = make_word(cpu.data, value);
      end_instruction(cpu);
      return;

    case CpuStage::rts_dummy: read_at(cpu, stack_address(r.sp), CpuStage::rts_stack_dummy); return;
    case CpuStage::rts_stack_dummy: read_at(cpu, stack_address(++r.sp), CpuStage::rts_pull_low); return;
    case CpuStage::rts_pull_low:
      cpu.data = value;
      read_at(cpu, stack_address(++r.sp), CpuStage::rts_pull_high);
      return;
    case CpuStage::rts_pull_high:
      r.pc = make_word(cpu.data, value);
      fetch_operand(cpu, CpuStage::rts_increment);
      return;
    case CpuStage::rts_increment: end_instruction(cpu); return;

    case CpuStage::rti_dummy: read_at(cpu, stack_address(r.sp), CpuStage::rti_stack_dummy); return;
    case CpuStage::rti_stack_dummy: read_at(cpu, stack_address(++r.sp), CpuStage::rti_pull_p); return;
    case CpuStage::rti_pull_p:
      r.p = static_cast<std::uint8_t>((value & ~flag_b) | flag_u);
      // Unlike CLI and PLP, RTI's new I flag is in place for its own poll.
      cpu.irq_masked_at_poll = (r.p & flag_i) != 0;
      read_at(cpu, stack_address(++r.sp), CpuStage::rti_pull_low);
      return;
    case CpuStage::rti_pull_low:
      cpu.data = value;
      read_at(cpu, stack_address(++r.sp), CpuStage::rti_pull_high);
      return;
    case CpuStage::rti_pull_high:
      r.pc = make_word(cpu.data, value);
      end_instruction(cpu);
      return;

    case CpuStage::entry_opcode: read_at(cpu, r.pc, CpuStage::entry_dummy); return;
    case CpuStage::entry_dummy:
      write_at(cpu, stack_address(r.sp--), high_byte(r.pc), CpuStage::entry_push_high);
      return;
    case CpuStage::entry_push_high:
      write_at(cpu, stack_address(r.sp--), low_byte(r.pc), CpuStage::entry_push_low);
      return;
    case CpuStage::entry_push_low: {
      const auto pushed = static_cast<std::uint8_t>((r.p & ~flag_b) | flag_u | (cpu.entry_is_brk ? flag_b : 0));
      write_at(cpu, stack_address(r.sp--), pushed, CpuStage::entry_push_p);
      return;
    }
    case CpuStage::entry_push_p:
      // An NMI that came by now takes over the vector of a BRK or an IRQ entry.
      if (cpu.address == irq_vector && cpu.nmi_pending && cpu.nmi_delay >= poll_delay) {
        cpu.nmi_pending = false;
        cpu.nmi_delay = 0;
        cpu.address = nmi_vector;
      }
      set_flag(r.p, flag_i, true);
      read_at(cpu, cpu.address, CpuStage::entry_vector_low);
      return;
    case CpuStage::entry_vector_low:
      cpu.data = value;
      read_at(cpu, static_cast<std::uint16_t>(cpu.address + 1), CpuStage::entry_vector_high);
      return;
    case CpuStage::entry_vector_high:
      r.pc = make_word(cpu.data, value);
      // The handler's first instruction always runs before another entry.
      fetch_opcode(cpu);
      return;

    case CpuStage::jam_operand: read_at(cpu, 0xffff, CpuStage::jam_vector_high); return;
    case CpuStage::jam_vector_high: read_at(cpu, 0xfffe, CpuStage::jam_vector_low); return;
    case CpuStage::jam_vector_low: read_at(cpu, 0xfffe, CpuStage::jam_vector_low_again); return;
    case CpuStage::jam_vector_low_again:
    case CpuStage::jammed: read_at(cpu, 0xffff, CpuStage::jammed); return;
  }
}

// The byte a read of `address` finds where it is plain memory the blocks hold, else -1.
int read_memory(const CpuReadBlocks& blocks, std::uint16_t address) {
  const std::uint8_t* bytes = blocks[address >> 12];
  return bytes == nullptr || address <= 1 ? -1 : bytes[address & 0xfff];
}

// The instruction at the boundary `cpu` stands at, run at once where its every
// access is a read of memory the blocks hold (its opcode's from a `fetchable`
// block) and it takes at most `most` cycles, no interrupt being asked for or on
// its way: the chip is left as its cycles one by one leave it, the last byte read
// in `*bus_value`. The cycles taken, or 0 for an instruction that is not such,
// which is then left untouched: its accesses are made before anything is changed.
int run_instruction(Cpu6510& cpu, const CpuReadBlocks& blocks, std::uint16_t fetchable, int most,
                    std::uint8_t* bus_value) {
  CpuRegisters& r = cpu.registers;
  const std::uint16_t pc = r.pc;
  // The opcode and the two bytes after it, which its fetches and the reads of PC
  // find, in one block (they are read whatever the instruction's length).
  const std::uint8_t* block = blocks[pc >> 12];
  if (block == nullptr || !((fetchable >> (pc >> 12)) & 1) || pc <= 1 || (pc & 0xfff) > 0xffd) return 0;
  const std::uint8_t* code = block + (pc & 0xfff);
  const std::uint8_t opcode = code[0];
  const Instruction instruction = instructions[opcode];
  const Op op = instruction.op;
  const Mode mode = instruction.mode;
  // What the sequence leaves in the chip's fields, as its stages set them.
  std::uint16_t next_pc = static_cast<std::uint16_t>(pc + 2);
  std::uint16_t address = cpu.address;
  std::uint8_t data = cpu.data, pointer = cpu.pointer, base_high = cpu.base_high;
  bool taken_in_page = false;
  int last = code[1];
  int cycles = 2;
  // The indexed modes' first read is with the carry not yet in the high byte.
  const auto index = [&](std::uint8_t by) {
    base_high = high_byte(address);
    address = static_cast<std::uint16_t>(address + by);
    const std::uint16_t unfixed = make_word(low_byte(address), base_high);
    if (unfixed == address) return true;
    ++cycles;
    return read_memory(blocks, unfixed) >= 0;
  };
  if (mode != Mode::imp && mode != Mode::rel && mode != Mode::jmp && access_of(op) != Access::read) return 0;
  switch (mode) {
    case Mode::imp: next_pc = static_cast<std::uint16_t>(pc + 1); break;
    case Mode::imm: break;
    case Mode::zp:
    case Mode::zpx:
    case Mode::zpy:
      address = code[1];
      cycles = 3;
      if (mode != Mode::zp) {
        if (read_memory(blocks, address) < 0) return 0;
        address = static_cast<std::uint8_t>(address + (mode == Mode::zpx ? r.x : r.y));
        cycles = 4;
      }
      last = read_memory(blocks, address);
      break;
    case Mode::abs:
    case Mode::abx:
    case Mode::aby:
    case Mode::jmp:
      data = code[1];
      address = make_word(data, code[2]);
      next_pc = static_cast<std::uint16_t>(pc + 3);
      last = code[2];
      cycles = 3;
      if (mode == Mode::jmp) {
        next_pc = address;
        // A JMP to itself (a program idling while its interrupts work) leaves the
        // chip as each one before it did: as many as fit run at once.
        if (address == pc) cycles = 3 * std::max(1, most / 3);
        break;
      }
      if (mode != Mode::abs && !index(mode == Mode::abx ? r.x : r.y)) return 0;
      ++cycles;
      last = read_memory(blocks, address);
      break;
    case Mode::izx:
    case Mode::izy:
      pointer = code[1];
      cycles = 5;
      if (mode == Mode::izx) {
        if (read_memory(blocks, pointer) < 0) return 0;
        pointer = static_cast<std::uint8_t>(pointer + r.x);
        cycles = 6;
      }
      if ((last = read_memory(blocks, pointer)) < 0) return 0;
      data = static_cast<std::uint8_t>(last);
      if ((last = read_memory(blocks, static_cast<std::uint8_t>(pointer + 1))) < 0) return 0;
      address = make_word(data, static_cast<std::uint8_t>(last));
      if (mode == Mode::izy && !index(r.y)) return 0;
      last = read_memory(blocks, address);
      break;
    case Mode::rel:
      data = code[1];
      if (branch_taken(opcode, r.p)) {
        // The opcode after the branch is read, then, where the target lies in
        // another page, the target's offset in this one.
        const auto target = static_cast<std::uint16_t>(next_pc + static_cast<std::int8_t>(data));
        const std::uint16_t unfixed = make_word(low_byte(target), high_byte(next_pc));
        last = code[2];
        cycles = 3;
        taken_in_page = unfixed == target;
        if (!taken_in_page) {
          last = read_memory(blocks, unfixed);
          cycles = 4;
        }
        next_pc = target;
      }
      break;
    default: return 0;  // the stack's, the vectors' and JAM's sequences
  }
  if (last < 0 || cycles > most) return 0;
  cpu.opcode = opcode;
  cpu.operation = op;
  cpu.mode = mode;
  cpu.irq_masked_at_poll = (r.p & flag_i) != 0;
  cpu.taken_branch_in_page = taken_in_page;
  cpu.address = address;
  cpu.data = data;
  cpu.pointer = pointer;
  cpu.base_high = base_high;
  r.pc = next_pc;
  const auto byte = static_cast<std::uint8_t>(last);
  if (mode == Mode::imp) {
    execute_implied(r, op);
  } else if (mode != Mode::rel && mode != Mode::jmp) {
    execute_read(r, op, byte);
  }
  // No interrupt is taken at its end: the next opcode's fetch, each cycle's inputs seen.
  cpu.irq_delay = 0;
  cpu.stolen_cycle_counted = false;
  fetch_opcode(cpu);
  *bus_value = byte;
  return cycles;
}

std::uint8_t capped_delay(std::uint64_t cycles) {
  return static_cast<std::uint8_t>(std::min<std::uint64_t>(cycles, std::numeric_limits<std::uint8_t>::max()));
}

std::uint8_t one_cycle_less(std::uint8_t delay) { return static_cast<std::uint8_t>(delay == 0 ? 0 : delay - 1); }

}  // namespace

Cpu6510 cpu_from_registers(const CpuRegisters& registers) {
  Cpu6510 cpu;
  cpu.registers = registers;
  fetch_opcode(cpu);
  return cpu;
}

Cpu6510 cpu_from_saved(const SavedCpu& saved) {
  Cpu6510 cpu;
  cpu.registers = {saved.a, saved.x, saved.y, saved.sp, saved.p, saved.pc};
  if (saved.irq_pending_cycles) cpu.irq_delay = capped_delay(*saved.irq_pending_cycles);
  if (saved.nmi_pending_cycles) {
    cpu.nmi_pending = true;
    cpu.nmi_delay = capped_delay(*saved.nmi_pending_cycles);
  }
  cpu.nmi_line = saved.nmi_line_asserted;
  cpu.taken_branch_in_page = saved.last_taken_branch_in_page;
  switch (saved.last_mask_change) {
    case MaskChange::set: cpu.irq_masked_at_poll = false; break;
    case MaskChange::cleared: cpu.irq_masked_at_poll = true; break;
    case MaskChange::none: cpu.irq_masked_at_poll = (saved.p & flag_i) != 0; break;
  }
  // The saved counts run through the last cycle; the poll saw them a cycle earlier.
  start_instruction(cpu, one_cycle_less(cpu.irq_delay), one_cycle_less(cpu.nmi_delay));
  return cpu;
}

void cpu_advance(Cpu6510& cpu, std::uint8_t read_value) { advance(cpu, read_value); }

[[gnu::flatten]] int cpu_run_reads(Cpu6510& cpu, const CpuReadBlocks& blocks, std::uint16_t fetchable,
                                   InterruptLines lines, int most, std::uint8_t* bus_value) {
  std::uint8_t value = *bus_value;
  const bool quiet = cpu_interrupts_quiet(cpu, lines);
  int ran = 0;
  while (ran < most) {
    // Most instructions read memory alone: such an instruction at once.
    if (quiet && cpu.stage == CpuStage::opcode) {
      if (const int cycles = run_instruction(cpu, blocks, fetchable, most - ran, &value); cycles > 0) {
        ran += cycles;
        continue;
      }
    }
    const BusCycle bus = cpu.bus;
    const int byte = bus.write ? -1 : read_memory(blocks, bus.address);
    if (byte < 0 || (cpu.stage == CpuStage::opcode && !((fetchable >> (bus.address >> 12)) & 1))) break;
    value = static_cast<std::uint8_t>(byte);
    advance(cpu, value);
    if (quiet) {
      cpu.irq_delay = 0;
      cpu.stolen_cycle_counted = false;
    } else {
      cpu_sample_lines(cpu, lines, false);
    }
    ++ran;
    if (cpu.jammed) break;
  }
  *bus_value = value;
  return ran;
}

void cpu_stall_cycle(Cpu6510& cpu, InterruptLines lines) {
  cpu_sample_lines(cpu, lines, true);
  // Held in its last cycle, CLI or SEI has changed I by the time that cycle ends:
  // the poll sees the new flag, so an IRQ is let in at once after a CLI and kept
  // out after an SEI.
  if (cpu.stage == CpuStage::implied) {
    const Op op = cpu.operation;
    if (op == Op::CLI || op == Op::SEI) cpu.irq_masked_at_poll = op == Op::SEI;
  }
}

}  // namespace snapgrab
