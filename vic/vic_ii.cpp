// vic_ii.cpp: one cycle is the accesses of its number (a switch on it), the
// display logic's counters, and an eight-pixel window of the beam. The window of
// cycle c ends on the pixel the CPU's write in that cycle first misses, so every
// register a pixel uses is read as the CPU left it in the cycle before.
#include "vic/vic_ii.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "vic/cell_pixels.h"

namespace snapgrab {
namespace {

constexpr int first_bad_line = 0x30;
constexpr int last_bad_line = 0xf7;
constexpr int first_fetch_cycle = 16;  // g-access of cell 0
constexpr int columns = 40;
// Sprites that began this many lines before the frame's first shown line are gone by it.
constexpr int pre_roll_lines = 48;
constexpr std::uint8_t light_grey = 15;
constexpr std::uint8_t from_cell = 0xff;  // a last pixel whose register its cell tells

using vic_reg::bit;

unsigned last_line(const VicII& vic) { return static_cast<unsigned>(vic.timing->frame_lines - 1); }

// The cycle of sprite n's p-access and first s-access; the other two follow in the next cycle.
constexpr int sprite_fetch_cycle(const VicTiming& timing, int n) {
  return n < 3 ? timing.first_sprite_fetch + 2 * n : 2 * n - 5;
}

// What cycle c of a line does besides drawing, as bits, so that a cycle tests one byte.
namespace cycle_kind {
inline constexpr std::uint8_t line_step = 1;        // a step of the counters or sprites (cycles 14-16, 55, 56, 58)
inline constexpr std::uint8_t graphics_access = 2;  // a g-access (cycles 16-55)
inline constexpr std::uint8_t bad_line_ba = 4;      // a bad line holds BA low (cycles 12-54)
inline constexpr std::uint8_t matrix_access = 8;    // a bad line's c-access (cycles 15-54)
inline constexpr std::uint8_t sprite_access = 16;   // a sprite's p- or s-accesses
inline constexpr std::uint8_t line_end = 32;        // the line's last cycle
inline constexpr std::uint8_t off_screen = 64;      // a window left or right of the screenshot's columns
inline constexpr std::uint8_t border_edge = 128;    // a window that holds a column the border turns at (17, 18, 56, 57)
}  // namespace cycle_kind

struct CycleTables {
  std::array<std::uint8_t, vic_most_line_cycles + 1> kind{};
  std::array<std::uint8_t, vic_most_line_cycles + 1> ba_sprites{};   // sprites that hold BA low in cycle c
  std::array<std::int8_t, vic_most_line_cycles + 1> first_fetch{};   // sprite whose p-access is in cycle c, or -1
  std::array<std::int8_t, vic_most_line_cycles + 1> second_fetch{};  // sprite whose last two s-accesses are in c, or -1
  // For an off-screen cycle c, the last of the off-screen cycles from c on.
  std::array<std::uint8_t, vic_most_line_cycles + 1> off_screen_end{};
  // Bit c - 1 for cycle c up to 64, so that the quiet cycles ahead are counted in
  // a few steps: a line's step or end, sprite n's accesses, sprite n's BA.
  std::uint64_t busy_cycles = 0;
  // The steps among them a quiet run may hold, which no CPU sees: the counters'
  // and the sprites' at 14, 16 and 58; the DMA checks of 55 and 56 where they
  // turn no DMA on (BA would fall).
  std::uint64_t quiet_step_cycles = 0;
  std::uint64_t dma_check_cycles = 0;
  std::array<std::uint64_t, 8> sprite_access_cycles{};
  std::array<std::uint64_t, 8> sprite_ba_cycles{};
  // A bad line's cycles of a c- and a g-access and nothing else.
  std::uint64_t matrix_cycles = 0;
  // The same for the windows that end a run of quiet ones: off screen, at a border edge.
  std::uint64_t off_screen_cycles = 0;
  std::uint64_t border_edge_cycles = 0;
};

// The sprites' step of cycle 15 (bit c - 1 for cycle c), where a run logs the line's registers.
constexpr std::uint64_t logged_step_cycle = std::uint64_t{1} << 14;

constexpr CycleTables make_cycle_tables(const VicTiming& timing) {
  CycleTables t{};
  for (auto& f : t.first_fetch) f = -1;
  for (auto& f : t.second_fetch) f = -1;
  for (int n = 0; n < 8; ++n) {
    const int s = sprite_fetch_cycle(timing, n);
    t.first_fetch[static_cast<std::size_t>(s)] = static_cast<std::int8_t>(n);
    t.second_fetch[static_cast<std::size_t>(s + 1)] = static_cast<std::int8_t>(n);
    for (int k = -3 - timing.sprite_bus_shift; k <= 1 - timing.sprite_bus_shift; ++k) {
      const int c = s + k < 1 ? s + k + timing.line_cycles : s + k;
      t.ba_sprites[static_cast<std::size_t>(c)] |= static_cast<std::uint8_t>(1 << n);
    }
  }
  for (int c = 1; c <= timing.line_cycles; ++c) {
    const auto i = static_cast<std::size_t>(c);
    std::uint8_t kind = 0;
    if (c == 14 || c == 15 || c == 16 || c == 55 || c == 56 || c == 58) kind |= cycle_kind::line_step;
    if (c >= first_fetch_cycle && c < first_fetch_cycle + columns) kind |= cycle_kind::graphics_access;
    if (c >= 12 && c <= 54) kind |= cycle_kind::bad_line_ba;
    if (c >= 15 && c <= 54) kind |= cycle_kind::matrix_access;
    if (t.first_fetch[i] >= 0 || t.second_fetch[i] >= 0) kind |= cycle_kind::sprite_access;
    if (c == timing.line_cycles) kind |= cycle_kind::line_end;
    if (c < 13 || c > 61) kind |= cycle_kind::off_screen;
    if (c == 17 || c == 18 || c == 56 || c == 57) kind |= cycle_kind::border_edge;
    t.kind[i] = kind;
    if (kind & cycle_kind::off_screen) {
      // Off-screen cycles lie in two blocks: up to 12, and from 62 to the line's end.
      t.off_screen_end[i] = static_cast<std::uint8_t>(c < 13 ? 12 : timing.line_cycles);
    }
    if (c > 64) continue;
    const std::uint64_t cycle_bit = std::uint64_t{1} << (c - 1);
    if (kind & (cycle_kind::line_step | cycle_kind::line_end)) t.busy_cycles |= cycle_bit;
    if (c == 14 || c == 16 || c == 58) t.quiet_step_cycles |= cycle_bit;
    if (c == 55 || c == 56) t.dma_check_cycles |= cycle_bit;
    if ((kind & cycle_kind::matrix_access) && (kind & cycle_kind::graphics_access) &&
        !(kind & (cycle_kind::line_step | cycle_kind::line_end)))
      t.matrix_cycles |= cycle_bit;
    if (kind & cycle_kind::off_screen) t.off_screen_cycles |= cycle_bit;
    if (kind & cycle_kind::border_edge) t.border_edge_cycles |= cycle_bit;
    for (int n = 0; n < 8; ++n) {
      if ((t.ba_sprites[i] >> n) & 1) t.sprite_ba_cycles[static_cast<std::size_t>(n)] |= cycle_bit;
      if (t.first_fetch[i] == n || t.second_fetch[i] == n)
        t.sprite_access_cycles[static_cast<std::size_t>(n)] |= cycle_bit;
    }
  }
  return t;
}

// Each model's, in the order of vic_timings.
constexpr std::array<CycleTables, vic_timings.size()> make_all_cycle_tables() {
  std::array<CycleTables, vic_timings.size()> tables{};
  for (std::size_t i = 0; i < tables.size(); ++i) tables[i] = make_cycle_tables(vic_timings[i]);
  return tables;
}

constexpr std::array<CycleTables, vic_timings.size()> cycle_tables = make_all_cycle_tables();

// Byte i of entry m is $FF where bit i of m is set.
constexpr std::array<std::uint64_t, 256> make_byte_masks() {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned m = 0; m < 256; ++m) {
    for (unsigned i = 0; i < 8; ++i) {
      if ((m >> i) & 1) masks[m] |= std::uint64_t{0xff} << (8 * i);
    }
  }
  return masks;
}

constexpr std::array<std::uint64_t, 256> byte_masks = make_byte_masks();

constexpr std::uint64_t spread(std::uint8_t byte) { return byte * 0x0101010101010101ull; }

std::uint8_t fetch(const VicView& view, unsigned address) {
  return view.quarters[(address >> 12) & 3][address & (vic_quarter_size - 1)];
}

unsigned colour_of(const VicII& vic, unsigned reg) { return vic.registers[reg] & vic_reg::colour_bits; }

bool den(const VicII& vic) { return vic.registers[vic_reg::control1] & vic_reg::den; }
int y_scroll(const VicII& vic) { return vic.registers[vic_reg::control1] & vic_reg::y_scroll; }
bool rows_25(const VicII& vic) { return vic.registers[vic_reg::control1] & vic_reg::rsel; }
int x_scroll(const VicII& vic) { return vic.registers[vic_reg::control2] & vic_reg::x_scroll; }
unsigned matrix_base(const VicII& vic) { return vic_reg::screen_offset(vic.registers[vic_reg::memory]); }
unsigned character_base(const VicII& vic) { return vic_reg::charset_offset(vic.registers[vic_reg::memory]); }
unsigned bitmap_base(const VicII& vic) { return vic_reg::bitmap_offset(vic.registers[vic_reg::memory]); }

void raise_interrupt(VicII& vic, std::uint8_t flag) { vic.irq_flags |= flag; }

// The mode bits ECM, BMM and MCM, all three in bits 4-6 of their registers, as one number.
constexpr unsigned mode_bits(std::uint8_t d011, std::uint8_t d016) {
  return static_cast<unsigned>((d011 & (vic_reg::ecm | vic_reg::bmm)) | (d016 & vic_reg::mcm)) >> 4;
}

constexpr std::array<ScreenMode, 8> make_modes() {
  std::array<ScreenMode, 8> modes{};
  constexpr std::uint8_t d011_modes[] = {0, vic_reg::bmm, vic_reg::ecm, vic_reg::ecm | vic_reg::bmm};
  constexpr std::uint8_t d016_modes[] = {0, vic_reg::mcm};
  for (const std::uint8_t d011 : d011_modes) {
    for (const std::uint8_t d016 : d016_modes) modes[mode_bits(d011, d016)] = screen_mode_of(d011, d016);
  }
  return modes;
}

ScreenMode mode_of(const VicII& vic) {
  static constexpr std::array<ScreenMode, 8> modes = make_modes();
  return modes[mode_bits(vic.registers[vic_reg::control1], vic.registers[vic_reg::control2])];
}

// After a write to $D011, $D016 or $D021-$D024.
void refresh_graphics(VicII& vic) {
  vic.mode = mode_of(vic);
  for (int i = 0; i < 4; ++i) {
    vic.background[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(colour_of(vic, vic_reg::background_colour(i)));
  }
  // What a cell's pixels depend on besides its bytes; bit 31 marks it made.
  vic.graphics_key = 1u << 31 | static_cast<std::uint32_t>(vic.mode) << 16 | vic.background[0] |
                     vic.background[1] << 4 | vic.background[2] << 8 | vic.background[3] << 12;
}

// Where the beam starts drawing sprite n on a line, in the window coordinates of
// vic_cycle (screenshot x, -103 to 400 on PAL, the last cycle's end on a longer
// line); none for an X the beam does not pass (504 on, on PAL).
bool sprite_start(const VicII& vic, int n, int* x) {
  const int sprite_x = vic.registers[vic_reg::sprite_x(n)] + 256 * bit(vic.registers[vic_reg::sprite_x_msb], n);
  const int positions = vic.timing->sprite_positions;
  if (sprite_x >= positions) return false;
  const int last_window_pixel = 8 * (vic.timing->line_cycles - 13);
  *x = sprite_x + 8 > last_window_pixel ? sprite_x + 8 - positions : sprite_x + 8;
  return true;
}

// The screenshot x of the first pixel of cycle c's window.
constexpr int window_start(int cycle) { return 8 * (cycle - 14) + 1; }

// Past every window: the start of a sprite the beam never meets.
constexpr int never_met = 1 << 20;

// Sprite n's start, and the cycle whose window holds it, after it is armed,
// disarmed or its X written.
void aim_sprite(VicII& vic, int n) {
  VicSprite& s = vic.sprites[static_cast<std::size_t>(n)];
  const auto bit_n = static_cast<std::uint8_t>(1 << n);
  vic.sprite_starts[static_cast<std::size_t>(s.start_cycle)] &= static_cast<std::uint8_t>(~bit_n);
  s.start_cycle = 0;
  if (!s.armed) return;
  if (!sprite_start(vic, n, &s.start)) {
    s.start = never_met;
    return;
  }
  // The window of cycle c begins at x 8(c - 14) + 1; every start lies past -112.
  s.start_cycle = (s.start - 1 + 8 * 14) / 8;
  vic.sprite_starts[static_cast<std::size_t>(s.start_cycle)] |= bit_n;
}

// Bit c - 1 for each cycle c (up to 64) whose window an armed sprite starts in.
std::uint64_t sprite_start_cycles(const VicII& vic) {
  std::uint64_t cycles = 0;
  for (unsigned busy = vic.sprite_busy; busy != 0; busy &= busy - 1) {
    const int start = vic.sprites[static_cast<std::size_t>(std::countr_zero(busy))].start_cycle;
    if (start > 0 && start <= 64) cycles |= std::uint64_t{1} << (start - 1);
  }
  return cycles;
}

void aim_sprites(VicII& vic) {
  for (int n = 0; n < 8; ++n) aim_sprite(vic, n);
}

// What the line's number and $D011 decide: kept until either changes.
void update_line_state(VicII& vic) {
  if (vic.line == first_bad_line && den(vic)) vic.bad_lines_allowed = true;
  vic.window_opens = vic.line == (rows_25(vic) ? 51 : 55) && den(vic);
  vic.bad_line = vic.bad_lines_allowed && vic.line >= first_bad_line && vic.line <= last_bad_line &&
                 (vic.line & 7) == y_scroll(vic);
  // A bad line ends the idle state, but after the g-access of its cycle: the
  // access of the cycle it begins in is still idle (VC does not step).
  if (vic.bad_line && (vic.cycle < first_fetch_cycle || vic.cycle >= first_fetch_cycle + columns)) vic.idle = false;
}

// Bit n for each sprite n whose Y register holds the line's low 8 bits. The
// eight Y registers, every other byte of $D000-$D00F, are compared at once.
std::uint8_t sprites_on_line(const VicII& vic) {
  constexpr std::uint64_t lanes = 0x0001000100010001ull;
  const std::uint64_t line = static_cast<unsigned>(vic.line & 0xff) * lanes;
  std::uint8_t found = 0;
  for (int half = 0; half < 2; ++half) {
    std::uint64_t xy;
    std::memcpy(&xy, vic.registers.data() + 8 * half, sizeof xy);
    // Each 16-bit lane's Y (its high byte on a little-endian host) less the line:
    // adding 0xff carries into bit 8 where they differ.
    const std::uint64_t differs = (((xy >> 8) & (0xff * lanes)) ^ line) + 0xff * lanes;
    const std::uint64_t same = ~differs & (0x100 * lanes);
    // The lanes' bits gathered into bits 48-51 by one product, no two of whose terms meet.
    const auto four = static_cast<unsigned>(((same >> 8) * 0x0001000200040008ull) >> 48 & 15);
    found = static_cast<std::uint8_t>(found | four << (4 * half));
  }
  return found;
}

// The sprites whose DMA the checks of cycles 55 and 56 turn on, as the registers stand.
std::uint8_t sprite_dma_starting(const VicII& vic) {
  const auto off = static_cast<std::uint8_t>(vic.registers[vic_reg::sprite_enable] & ~vic.sprite_dma);
  return off == 0 ? 0 : static_cast<std::uint8_t>(sprites_on_line(vic) & off);
}

void check_sprite_dma(VicII& vic) {
  for (unsigned starting = sprite_dma_starting(vic); starting != 0; starting &= starting - 1) {
    const int n = std::countr_zero(starting);
    VicSprite& s = vic.sprites[static_cast<std::size_t>(n)];
    vic.sprite_dma |= static_cast<std::uint8_t>(1 << n);
    s.mcbase = 0;
    if (bit(vic.registers[vic_reg::sprite_y_expand], n)) s.expansion_flip_flop = false;
  }
}

void sprite_first_access(VicII& vic, const VicView& view, int n, VicFrameLog* log) {
  VicSprite& s = vic.sprites[static_cast<std::size_t>(n)];
  s.pointer = fetch(view, matrix_base(vic) + sprite_pointers_in_screen + static_cast<unsigned>(n));
  if (log != nullptr) {
    VicLineLog& line = log->lines[static_cast<std::size_t>(vic.line)];
    line.sprites_fetched |= static_cast<std::uint8_t>(1 << n);
    line.sprite_pointer[static_cast<std::size_t>(n)] = s.pointer;
    line.sprite_offset[static_cast<std::size_t>(n)] = s.mc;
  }
  s.data = static_cast<std::uint32_t>(fetch(view, s.pointer * 64u + s.mc)) << 16;
  s.mc = (s.mc + 1) & 63;
}

void sprite_second_accesses(VicII& vic, const VicView& view, int n, VicFrameLog* log) {
  VicSprite& s = vic.sprites[static_cast<std::size_t>(n)];
  const std::uint8_t middle = fetch(view, s.pointer * 64u + s.mc);
  const std::uint8_t low = fetch(view, s.pointer * 64u + ((s.mc + 1) & 63));
  s.mc = (s.mc + 2) & 63;
  s.data |= static_cast<std::uint32_t>(middle) << 8 | low;
  s.armed = s.display;
  if (s.armed) vic.sprite_busy |= static_cast<std::uint8_t>(1 << n);
  aim_sprite(vic, n);
  if (log != nullptr) {
    auto& bytes = log->lines[static_cast<std::size_t>(vic.line)].sprite_bytes[static_cast<std::size_t>(n)];
    bytes = {static_cast<std::uint8_t>(s.data >> 16), middle, low};
  }
}

// The g-accesses of cycles 16 + first to 16 + first + count - 1 and, in display
// state, the counters they step. In the cycle after a write to the mode bits the
// g-access still takes its address by the old ones.
void graphics_accesses(VicII& vic, const VicView& view, int first, int count) {
  if (count <= 0) return;
  const std::uint8_t control1 = vic.fetch_control1;
  const unsigned mask = (control1 & vic_reg::ecm) ? 0x39ff : 0x3fff;
  auto cell = vic.cells.begin() + first;
  const auto end = cell + count;
  if (vic.idle) {
    const std::uint8_t idle_byte = fetch(view, mask);
    *cell++ = {idle_byte, 0, 0};
    // A bad line ends the idle state after the access of the cycle it began in.
    if (!vic.bad_line) {
      for (; cell != end; ++cell) *cell = {idle_byte, 0, 0};
      return;
    }
    vic.idle = false;
  }
  const bool bitmap = control1 & vic_reg::bmm;
  const unsigned base = (bitmap ? bitmap_base(vic) : character_base(vic)) | vic.rc;
  // Held apart from the chip, as the cells' stores could otherwise be its counters.
  const VicView seen = view;
  unsigned vc = vic.vc, vmli = vic.vmli;
  const auto remaining = static_cast<unsigned>(end - cell);
  if (vmli + remaining <= columns && (!bitmap || mask == 0x3fff)) {
    if (!bitmap) {
      // A character set lies in one quarter of the bank: its row of glyph bytes once.
      const std::uint8_t* glyphs = seen.quarters[(base >> 12) & 3] + (base & (vic_quarter_size - 1));
      const unsigned screen_mask = (mask >> 3) & 0xff;
      for (unsigned i = vmli; cell != end; ++cell, ++i) {
        const std::uint8_t screen = vic.matrix_screen[i];
        *cell = {glyphs[(screen & screen_mask) * 8u], screen, vic.matrix_colour[i]};
      }
    } else {
      // A bitmap's bytes lie 8 apart, in a quarter of the bank until vc crosses
      // one (at 512) or wraps.
      for (unsigned i = vmli, step_vc = vc; cell != end;) {
        const unsigned address = base | step_vc << 3;
        const unsigned offset = address & (vic_quarter_size - 1);
        const auto in_quarter = std::min({static_cast<unsigned>(end - cell), (vic_quarter_size - offset + 7) / 8,
                                          1024 - step_vc});
        const std::uint8_t* bytes = seen.quarters[address >> 12] + offset;
        for (unsigned k = 0; k < in_quarter; ++k, ++cell, ++i)
          *cell = {bytes[8 * k], vic.matrix_screen[i], vic.matrix_colour[i]};
        step_vc = (step_vc + in_quarter) & 1023;
      }
    }
    vic.vc = (vc + remaining) & 1023;
    vic.vmli = vmli + remaining == columns ? 0 : vmli + remaining;
    return;
  }
  for (; cell != end; ++cell) {
    const std::uint8_t screen = vic.matrix_screen[vmli];
    const unsigned address = bitmap ? base | vc << 3 : base | screen * 8u;
    *cell = {fetch(seen, address & mask), screen, vic.matrix_colour[vmli]};
    vc = (vc + 1) & 1023;
    vmli = vmli + 1 == columns ? 0 : vmli + 1;
  }
  vic.vc = vc;
  vic.vmli = vmli;
}

// The c-access of a bad line. In its first three cycles of BA low the CPU still
// holds the bus: the VIC-II reads $FF and, as colour, the CPU's own byte.
[[gnu::noinline]] void matrix_access(VicII& vic, const VicView& view) {
  if (vic.ba_low_cycles <= 3) {
    vic.matrix_screen[vic.vmli] = 0xff;
    vic.bus_colour_slot = static_cast<int>(vic.vmli);
    vic.attention |= VicII::bus_colour_due;
    return;
  }
  vic.matrix_screen[vic.vmli] = fetch(view, matrix_base(vic) | vic.vc);
  vic.matrix_colour[vic.vmli] = view.colour_ram[vic.vc] & 15;
}

// The c-accesses of `count` cycles past a bad line's first three, each after its
// cycle's g-access: the matrix of the `count` cells after the present one, read
// ahead of the g-accesses that step to them.
void matrix_accesses_ahead(VicII& vic, const VicView& view, int count) {
  const unsigned base = matrix_base(vic);
  unsigned vc = vic.vc, vmli = vic.vmli;
  for (int i = 0; i < count; ++i) {
    vc = (vc + 1) & 1023;
    vmli = vmli + 1 == columns ? 0 : vmli + 1;
    vic.matrix_screen[vmli] = fetch(view, base | vc);
    vic.matrix_colour[vmli] = view.colour_ram[vc] & 15;
  }
}

// The sprites' pixels in one window, as masks (bit i: pixel i): the winning
// colour of each pixel, where each sprite has pixels and where it is on top (for
// the collisions and the log), and where the winner lies behind the graphics.
struct SpritePixels {
  std::uint8_t shown = 0;                  // a sprite has the pixel
  std::uint8_t behind = 0;                 // the sprite on top has the priority bit
  std::uint64_t colours = 0;               // the winner's colour in byte i, where shown
  std::uint8_t last_register = 0;          // the register pixel 7's colour came from, where shown
  std::array<std::uint8_t, 8> covering{};  // entry n: sprite n's pixels
  std::uint8_t present = 0;                // bit n: sprite n has pixels
  std::array<std::uint8_t, 8> on_top{};    // entry n: the pixels sprite n wins
};

bool sprites_active(const VicII& vic, int cycle) {
  return vic.sprite_shifting != 0 || vic.sprite_starts[static_cast<std::size_t>(cycle)] != 0;
}

// A byte of sprite data as its pixels' two-bit values (1-3; a hires sprite's set
// bit is 2) in two planes, bit i for pixel i: entry 2 * multicolour + stretched,
// a stretched byte's 16 pixels.
struct SpriteBytePlanes {
  std::uint16_t low = 0, high = 0;
};

constexpr std::array<std::array<SpriteBytePlanes, 256>, 4> make_sprite_byte_planes() {
  std::array<std::array<SpriteBytePlanes, 256>, 4> planes{};
  for (unsigned kind = 0; kind < 4; ++kind) {
    const bool multicolour = kind & 2;
    const unsigned width_shift = (multicolour ? 1 : 0) + (kind & 1);
    for (unsigned byte = 0; byte < 256; ++byte) {
      SpriteBytePlanes& entry = planes[kind][byte];
      for (unsigned p = 0; p < (8u << (kind & 1)); ++p) {
        const unsigned unit = p >> width_shift;
        const unsigned value = multicolour ? (byte >> (6 - 2 * unit)) & 3 : ((byte >> (7 - unit)) & 1) * 2;
        entry.low = static_cast<std::uint16_t>(entry.low | (value & 1) << p);
        entry.high = static_cast<std::uint16_t>(entry.high | (value >> 1) << p);
      }
    }
  }
  return planes;
}

constexpr std::array<std::array<SpriteBytePlanes, 256>, 4> sprite_byte_planes = make_sprite_byte_planes();

// The pixels sprite n puts in one window from window pixel `first` on, `count`
// of them, the first being its pixel `shifted` of the line, by value: bit i for
// window pixel i.
std::array<std::uint8_t, 4> sprite_value_masks(VicII& vic, int n, bool multicolour, bool wide, int first, int count) {
  if (count <= 0) return {};
  const VicSprite& s = vic.sprites[static_cast<std::size_t>(n)];
  const auto i = static_cast<std::size_t>(n);
  const int kind = (multicolour ? 2 : 0) + (wide ? 1 : 0);
  if (vic.sprite_plane_kinds[i] != kind) {
    const auto& planes = sprite_byte_planes[static_cast<std::size_t>(kind)];
    const int byte_pixels = wide ? 16 : 8;
    std::uint64_t low = 0, high = 0;
    for (int b = 0; b < 3; ++b) {
      const SpriteBytePlanes& entry = planes[(s.shifter >> (16 - 8 * b)) & 0xff];
      low |= std::uint64_t{entry.low} << (b * byte_pixels);
      high |= std::uint64_t{entry.high} << (b * byte_pixels);
    }
    vic.sprite_low_planes[i] = low;
    vic.sprite_high_planes[i] = high;
    vic.sprite_plane_kinds[i] = static_cast<std::int8_t>(kind);
  }
  const unsigned window_low =
      static_cast<unsigned>((vic.sprite_low_planes[i] >> s.shifted) & ((1u << count) - 1)) << first;
  const unsigned window_high =
      static_cast<unsigned>((vic.sprite_high_planes[i] >> s.shifted) & ((1u << count) - 1)) << first;
  return {0, static_cast<std::uint8_t>(window_low & ~window_high), static_cast<std::uint8_t>(window_high & ~window_low),
          static_cast<std::uint8_t>(window_low & window_high)};
}

SpritePixels sprite_window(VicII& vic, int x0) {
  SpritePixels out;
  // Sprite 0 first: the lower number wins a pixel.
  for (unsigned busy = vic.sprite_busy; busy != 0; busy &= busy - 1) {
    const int n = std::countr_zero(busy);
    VicSprite& s = vic.sprites[static_cast<std::size_t>(n)];
    int first = 0;
    if (s.shifted < 0) {
      if (!s.armed || s.start < x0 || s.start >= x0 + 8) continue;
      first = s.start - x0;
      s.shifter = s.data;
      vic.sprite_plane_kinds[static_cast<std::size_t>(n)] = -1;
      s.shifted = 0;
      vic.sprite_shifting |= static_cast<std::uint8_t>(1 << n);
      s.armed = false;
      aim_sprite(vic, n);
    }
    const bool wide = bit(vic.registers[vic_reg::sprite_x_expand], n);
    const bool multicolour = bit(vic.registers[vic_reg::sprite_multicolour], n);
    // 24 bits shifted out, each over one pixel or, stretched, two.
    const int length = wide ? 48 : 24;
    const int count = std::min(8 - first, length - s.shifted);
    const std::array<std::uint8_t, 4> masks = sprite_value_masks(vic, n, multicolour, wide, first, count);
    if (count < 8 - first) {
      // Run out inside the window: the sprite is done, unless armed again meanwhile.
      s.shifted = -1;
      vic.sprite_shifting &= static_cast<std::uint8_t>(~(1 << n));
      if (!s.armed) vic.sprite_busy &= static_cast<std::uint8_t>(~(1 << n));
    } else {
      s.shifted += count;
    }
    const auto covering = static_cast<std::uint8_t>(masks[1] | masks[2] | masks[3]);
    out.covering[static_cast<std::size_t>(n)] = covering;
    if (covering != 0) out.present |= static_cast<std::uint8_t>(1 << n);
    const auto won = static_cast<std::uint8_t>(covering & ~out.shown);
    if (won == 0) continue;
    out.on_top[static_cast<std::size_t>(n)] = won;
    out.shown |= won;
    if (bit(vic.registers[vic_reg::sprite_priority], n)) out.behind |= won;
    const std::array<std::uint8_t, 4> registers = {0, vic_reg::sprite_multicolour0,
                                                   static_cast<std::uint8_t>(vic_reg::sprite_colour(n)),
                                                   vic_reg::sprite_multicolour1};
    for (std::size_t value = 1; value < 4; ++value) {
      const auto pixels = static_cast<std::uint8_t>(won & masks[value]);
      if (pixels == 0) continue;
      const std::uint64_t mask = byte_masks[pixels];
      out.colours =
          (out.colours & ~mask) | (spread(static_cast<std::uint8_t>(colour_of(vic, registers[value]))) & mask);
      if (pixels & 0x80) out.last_register = registers[value];
    }
  }
  return out;
}

void collide(VicII& vic, const SpritePixels& sprites, std::uint8_t foreground) {
  // The pixels two sprites or more cover.
  std::uint8_t covered = 0;
  std::uint8_t covered_twice = 0;
  for (unsigned present = sprites.present; present != 0; present &= present - 1) {
    const std::uint8_t pixels = sprites.covering[static_cast<std::size_t>(std::countr_zero(present))];
    covered_twice |= static_cast<std::uint8_t>(covered & pixels);
    covered |= pixels;
  }
  if ((covered_twice | (covered & foreground)) == 0) return;
  std::uint8_t sprite_sprite = 0;
  std::uint8_t sprite_background = 0;
  for (unsigned present = sprites.present; present != 0; present &= present - 1) {
    const int n = std::countr_zero(present);
    const std::uint8_t pixels = sprites.covering[static_cast<std::size_t>(n)];
    if (pixels & covered_twice) sprite_sprite |= static_cast<std::uint8_t>(1 << n);
    if (pixels & foreground) sprite_background |= static_cast<std::uint8_t>(1 << n);
  }
  // Only the first collision since the register was read raises the interrupt.
  if (sprite_sprite != 0 && vic.sprite_sprite_collisions == 0) raise_interrupt(vic, vic_reg::irq_sprite_sprite);
  if (sprite_background != 0 && vic.sprite_background_collisions == 0)
    raise_interrupt(vic, vic_reg::irq_sprite_background);
  vic.sprite_sprite_collisions |= sprite_sprite;
  vic.sprite_background_collisions |= sprite_background;
}

// The border flip-flops where the beam meets a column the window opens or closes
// at; bit i of the masks is set where pixel i of the window lies in that border.
struct BorderMasks {
  std::uint8_t main;
  std::uint8_t vertical;
};

// The vertical border where the raster line meets the window's top or bottom
// line: in cycle 63, and where the beam meets its left edge.
bool vertical_border_at_compare(const VicII& vic) {
  if (vic.window_opens) return false;
  return vic.vertical_border || vic.line == (rows_25(vic) ? 251 : 247);
}

void compare_vertical_border(VicII& vic) { vic.vertical_border = vertical_border_at_compare(vic); }

// The pixels of a window from pixel p on, as a mask.
std::uint8_t pixels_from(int p) { return static_cast<std::uint8_t>(0xff << p); }

BorderMasks border_masks(const VicII& vic) {
  return {static_cast<std::uint8_t>(vic.main_border ? 0xff : 0),
          static_cast<std::uint8_t>(vic.vertical_border ? 0xff : 0)};
}

// The border's flip-flops from the window's pixel where the beam meets the left
// or right edge of the display window, if the window holds one.
struct BorderTurn {
  int pixel = -1;
  bool main = false;
  bool vertical = false;
};

BorderTurn border_turn(const VicII& vic, int x0) {
  const bool columns_40 = bit(vic.registers[vic_reg::control2], 3);
  const int left = columns_40 ? 32 : 39;
  const int right = columns_40 ? 352 : 343;
  if (left >= x0 && left < x0 + 8) {
    const bool vertical = vertical_border_at_compare(vic);
    return {left - x0, vic.main_border && vertical, vertical};
  }
  if (right >= x0 && right < x0 + 8) return {right - x0, true, vic.vertical_border};
  return {};
}

// The windows (bit c - 1 for cycle c) that hold the left and right edges of 40
// columns (x 32 and 352) and of 38 (x 39 and 343).
constexpr std::uint64_t edges_of_40_columns = std::uint64_t{1} << 16 | std::uint64_t{1} << 56;
constexpr std::uint64_t edges_of_38_columns = std::uint64_t{1} << 17 | std::uint64_t{1} << 55;

// Whether the border turns in a window whose kind is border_edge: mostly not,
// at the other column width's edge or in the upper and lower border.
bool border_turns(const VicII& vic, int x0) {
  const BorderTurn turn = border_turn(vic, x0);
  return turn.pixel >= 0 && (turn.main != vic.main_border || turn.vertical != vic.vertical_border);
}

// The window of a cycle whose kind is border_edge.
BorderMasks border_window(VicII& vic, int x0) {
  BorderMasks masks = border_masks(vic);
  const BorderTurn turn = border_turn(vic, x0);
  if (turn.pixel < 0) return masks;
  const std::uint8_t after = pixels_from(turn.pixel);
  masks.main = static_cast<std::uint8_t>((masks.main & ~after) | (turn.main ? after : 0));
  masks.vertical = static_cast<std::uint8_t>((masks.vertical & ~after) | (turn.vertical ? after : 0));
  vic.main_border = turn.main;
  vic.vertical_border = turn.vertical;
  return masks;
}

// Where the sequencer stands in the window of cycle c: it loads a cell every
// eight pixels, X scroll pixels after the 40-column window's left edge.
struct SequencerStep {
  int x0;    // the window's first pixel, screenshot x 8(c - 14) + 1
  int load;  // the pixel of the window where the next cell begins
  VicCell old_cell, new_cell;
};

// `vertical`: the pixels the vertical border covers. Through the upper and lower
// border the sequencer keeps the c-data it last took, so that the window's last
// cell shows left of a scrolled first line; on the line the window opens, every
// cell is taken, the 38-column window's first ones included.
// Inlined by hand: both its callers are in the hot path.
[[gnu::always_inline]] inline SequencerStep load_cell(VicII& vic, int x0, std::uint8_t vertical) {
  SequencerStep step;
  step.x0 = x0;
  const int scroll = x_scroll(vic);
  step.load = (32 + scroll - step.x0) & 7;
  // A multiple of 8: eight times the cell that begins at pixel `load`.
  const auto cell_x = static_cast<unsigned>(step.x0 + step.load - 32 - scroll);
  step.old_cell = vic.shifting;
  // Past the last cell the shift register runs out: zeros, with the last c-data.
  step.new_cell = cell_x < 8 * columns ? vic.cells[cell_x / 8] : VicCell{0, step.old_cell.screen, step.old_cell.colour};
  if ((vertical >> step.load) & 1 && !vic.window_opens) {
    step.new_cell.screen = step.old_cell.screen;
    step.new_cell.colour = step.old_cell.colour;
  }
  vic.shifting = step.new_cell;
  return step;
}

// The window's pixels as the graphics give them, and which are foreground.
struct GraphicsPixels {
  std::uint64_t colours;
  std::uint8_t foreground = 0;
  ScreenMode mode = ScreenMode::StandardText;
};

// The tail of the cell being shifted out, then the new cell from pixel `load` on.
// In the upper and lower border the sequencer puts out the background colour only.
// Inlined into the hot path by hand: with the lagging mode it has a second caller.
[[gnu::always_inline]] inline GraphicsPixels graphics_pixels(VicII& vic, const SequencerStep& step,
                                                             std::uint32_t old_key, BorderMasks border, bool sprites) {
  const std::uint8_t background0 = vic.background[0];
  GraphicsPixels out{spread(background0)};
  if ((border.main == 0xff && !sprites) || border.vertical == 0xff) return out;
  out.mode = vic.mode;
  const std::array<std::uint8_t, 4>& background = vic.background;
  const std::uint32_t key = vic.graphics_key;
  const VicCell& cell = step.new_cell;
  const CellPixels fresh = cell_pixels(out.mode, background, cell.screen, cell.colour, cell.graphics);
  out.colours = fresh.colours;
  out.foreground = fresh.foreground;
  if (step.load > 0) {
    const VicCell& old = step.old_cell;
    const CellPixels tail = old_key == key ? CellPixels{vic.shifting_colours, vic.shifting_foreground}
                                           : cell_pixels(out.mode, background, old.screen, old.colour, old.graphics);
    out.colours = tail.colours >> (8 * (8 - step.load)) | fresh.colours << (8 * step.load);
    out.foreground = static_cast<std::uint8_t>(tail.foreground >> (8 - step.load) | fresh.foreground << step.load);
  }
  vic.shifting_colours = fresh.colours;
  vic.shifting_foreground = fresh.foreground;
  vic.shifting_key = key;
  const std::uint64_t vertical = byte_masks[border.vertical];
  out.colours = (out.colours & ~vertical) | (spread(background0) & vertical);
  out.foreground &= static_cast<std::uint8_t>(~border.vertical);
  return out;
}

// A write to $D011's mode bits reaches the pixels seven later than a colour write
// on an 8565 or 8562: the window after it draws all but its last pixel in the mode
// before. On the older models it is three later, five where a bit turns off.
// `after` is the window in the new mode, which the sequencer goes on from.
[[gnu::noinline]] GraphicsPixels with_lagging_mode(VicII& vic, const SequencerStep& step, BorderMasks border,
                                                   bool sprites, std::uint8_t control1_before, GraphicsPixels after) {
  const std::uint8_t control1 = vic.registers[vic_reg::control1];
  const std::uint64_t shifting_colours = vic.shifting_colours;
  const std::uint8_t shifting_foreground = vic.shifting_foreground;
  const std::uint32_t shifting_key = vic.shifting_key;
  vic.registers[vic_reg::control1] = control1_before;
  refresh_graphics(vic);
  // No cached tail: the sequencer's copy of the cell is in the new mode now.
  const GraphicsPixels before = graphics_pixels(vic, step, 0, border, sprites);
  vic.registers[vic_reg::control1] = control1;
  refresh_graphics(vic);
  vic.shifting_colours = shifting_colours;
  vic.shifting_foreground = shifting_foreground;
  vic.shifting_key = shifting_key;
  const bool turned_off = control1_before & ~control1 & (vic_reg::ecm | vic_reg::bmm);
  const std::uint8_t in_new_mode = vic.timing->grey_dot ? 0x80 : turned_off ? 0xe0 : 0xf8;
  const std::uint64_t new_pixels = byte_masks[in_new_mode];
  after.colours = (before.colours & ~new_pixels) | (after.colours & new_pixels);
  after.foreground = static_cast<std::uint8_t>((before.foreground & ~in_new_mode) | (after.foreground & in_new_mode));
  return after;
}

// A switch of MCM reaches the sequencer in two steps: the colours read the cells
// by the new mode from the window's fourth pixel, the latch from its seventh. The
// shift register moves a bit a pixel; in a multicolour cell the latch takes its
// top two bits every second pixel (the pair flip-flop, cleared by each load), in a
// hires cell the top bit and a zero every pixel, leaving the flip-flop so that the
// first multicolour pixel keeps that value. Pairs so begun run out of step with
// the cell up to the next load, in the window after. Drawn pixel by pixel, only there.
[[gnu::noinline]] void with_mcm_switch(VicII& vic, std::uint8_t windows, const SequencerStep& step, BorderMasks border,
                                       bool sprites, GraphicsPixels* graphics) {
  if ((border.main == 0xff && !sprites) || border.vertical == 0xff) return;
  const bool switched = windows & VicII::mcm_switched;
  const ScreenMode mode = mode_of(vic);
  const ScreenMode before =
      switched ? screen_mode_of(vic.registers[vic_reg::control1],
                                static_cast<std::uint8_t>(vic.registers[vic_reg::control2] ^ vic_reg::mcm))
               : mode;
  std::uint8_t latch = vic.pair_latch;
  bool hold = vic.pair_hold;
  if (!(windows & VicII::mcm_pairs_kept) && step.load > 0) {
    // The steady state the window before left: the pixel before this one's value.
    const int index = 7 - step.load;
    const bool pairs = multicolour_cell(before, step.old_cell.colour);
    const auto bits = static_cast<std::uint8_t>(step.old_cell.graphics << (pairs ? index & ~1 : index));
    hold = !pairs || (index & 1) == 0;
    latch = static_cast<std::uint8_t>(pairs ? bits >> 6 : (bits >> 7) << 1);
  }
  const std::array<std::uint8_t, 4> background = {
      static_cast<std::uint8_t>(colour_of(vic, vic_reg::background_colour(0))),
      static_cast<std::uint8_t>(colour_of(vic, vic_reg::background_colour(1))),
      static_cast<std::uint8_t>(colour_of(vic, vic_reg::background_colour(2))),
      static_cast<std::uint8_t>(colour_of(vic, vic_reg::background_colour(3)))};
  std::uint64_t colours = 0;
  std::uint8_t foreground = 0;
  for (int p = 0; p < 8; ++p) {
    const bool loaded = p >= step.load;
    const VicCell& cell = loaded ? step.new_cell : step.old_cell;
    const int index = loaded ? p - step.load : 8 - step.load + p;
    if (index == 0) hold = false;
    const auto bits = static_cast<std::uint8_t>(cell.graphics << index);
    if (multicolour_cell(switched && p < 6 ? before : mode, cell.colour)) {
      if (!hold) latch = static_cast<std::uint8_t>(bits >> 6);
      hold = !hold;
    } else {
      latch = static_cast<std::uint8_t>((bits >> 7) << 1);
      hold = true;
    }
    const ScreenMode colour_mode = switched && p < 3 ? before : mode;
    colours |= std::uint64_t{latched_pixel_colour(colour_mode, background, cell.screen, cell.colour, latch)} << (8 * p);
    foreground |= static_cast<std::uint8_t>((latch >> 1) << p);
  }
  vic.pair_latch = latch;
  vic.pair_hold = hold;
  if (switched) vic.mcm_windows = VicII::mcm_pairs_kept;
  const std::uint64_t vertical = byte_masks[border.vertical];
  graphics->colours = (colours & ~vertical) | (spread(background[0]) & vertical);
  graphics->foreground = static_cast<std::uint8_t>(foreground & ~border.vertical);
}

// The sprites' pixels over the graphics where they lie in front; the register
// of the one on top at the window's last pixel, or 0.
std::uint8_t mix_sprites(const SpritePixels& sprites, std::uint8_t in_front, std::uint64_t* colours) {
  const std::uint64_t mask = byte_masks[in_front];
  *colours = (*colours & ~mask) | (sprites.colours & mask);
  return (in_front >> 7) & 1 ? sprites.last_register : 0;
}

// Which sprites put a pixel in the screenshot, uncovered by the border.
void log_shown_sprites(const VicII& vic, const SpritePixels& sprites, std::uint8_t in_front, BorderMasks border, int x0,
                       VicFrameLog* log) {
  // The window's pixels that lie in the screenshot's columns.
  const int first = std::max(0, -x0);
  const int end = std::min(8, frame_width - x0);
  if (first >= end) return;
  const auto columns = static_cast<std::uint8_t>(pixels_from(first) & ~pixels_from(end));
  const auto visible = static_cast<std::uint8_t>(in_front & ~border.main & columns);
  std::uint8_t& shown = log->lines[static_cast<std::size_t>(vic.line)].sprites_shown;
  for (unsigned present = sprites.present; present != 0; present &= present - 1) {
    const int n = std::countr_zero(present);
    if (sprites.on_top[static_cast<std::size_t>(n)] & visible) shown |= static_cast<std::uint8_t>(1 << n);
  }
}

// The sprites of the window from x0 over its graphics' `colours`, whose
// foreground is `foreground`: their collisions, those shown in the log when one
// is given; the register of the one on top at the window's last pixel, or 0.
std::uint8_t sprites_over(VicII& vic, int x0, std::uint8_t foreground, BorderMasks border, VicFrameLog* log,
                          std::uint64_t* colours) {
  const SpritePixels sprites = sprite_window(vic, x0);
  // Only a CPU reads the collisions.
  if (vic.cpu_on_bus) collide(vic, sprites, foreground);
  const auto in_front = static_cast<std::uint8_t>(sprites.shown & ~(sprites.behind & foreground));
  if (log != nullptr) log_shown_sprites(vic, sprites, in_front, border, x0, log);
  return mix_sprites(sprites, in_front, colours);
}

// Pixels x to x + count - 1 of `colours` (pixel i in byte i) into the row, but
// only those from column `from` to `to`.
void put_clipped(std::uint8_t* row, int x, std::uint64_t colours, int count, int from, int to) {
  if (count == 8 && x >= from && x + 7 <= to) {
    std::memcpy(row + x, &colours, sizeof colours);
    return;
  }
  std::uint8_t pixels[8];
  std::memcpy(pixels, &colours, sizeof pixels);
  const int first = std::max(x, from);
  const int end = std::min(x + count - 1, to);
  if (first <= end) std::memcpy(row + first, pixels + (first - x), static_cast<std::size_t>(end - first + 1));
}

// The window's pixels, the main border over them, into the frame's row `row`.
void put_pixels(const VicII& vic, std::uint64_t colours, BorderMasks border, int x0, int row_number,
                IndexedImage* frame) {
  const std::uint64_t main = byte_masks[border.main];
  colours = (colours & ~main) | (spread(static_cast<std::uint8_t>(colour_of(vic, vic_reg::border_colour))) & main);
  put_clipped(frame->pixels.data() + row_number * frame_width, x0, colours, 8, 0, frame_width - 1);
}

// The window's last pixel, which a colour write in this cycle turns grey on an
// 8565 or 8562 where it took its colour from that register: the register, or the cell
// that tells it.
void note_last_pixel(VicII& vic, const SequencerStep& step, const GraphicsPixels& graphics, BorderMasks border, int row,
                     std::uint8_t sprite_register) {
  vic.last_pixel_at = row * frame_width + step.x0 + 7;
  if ((border.main >> 7) & 1) {
    vic.last_pixel_register = vic_reg::border_colour;
  } else if (sprite_register != 0) {
    vic.last_pixel_register = sprite_register;
  } else if ((border.vertical >> 7) & 1) {
    vic.last_pixel_register = vic_reg::background_colour(0);
  } else {
    vic.last_pixel_register = from_cell;
    vic.last_pixel_cell = step.new_cell;
    vic.last_pixel_mode = graphics.mode;
    vic.last_pixel_index = 7 - step.load;
  }
}

// The eight pixels of cycle c's window, drawn alone: the cell loaded, the
// borders, the graphics, the sprites over them and their collisions, and the
// pixels put in the frame.
[[gnu::noinline]] void draw_window(VicII& vic, IndexedImage* frame, VicFrameLog* log, std::uint8_t kind, int cycle) {
  vic.last_pixel_at = -1;
  const std::uint8_t mcm_windows = vic.mcm_windows;
  vic.mcm_windows = 0;
  const bool mode_lagging = vic.mode_lagging;
  std::uint8_t control1_before = 0;
  if (mode_lagging) {
    vic.mode_lagging = false;
    control1_before = vic.lagging_control1;
  }
  // Beyond the screenshot's columns no cell is loaded and no border turns: only
  // a sprite can have pixels there (for its collisions).
  if (vic.sprite_busy == 0 && (kind & cycle_kind::off_screen)) {
    vic.shifting.graphics = 0;
    vic.shifting_key = 0;
    return;
  }
  const int x0 = window_start(cycle);
  const bool border_edge = kind & cycle_kind::border_edge;
  const BorderMasks border = border_edge ? border_window(vic, x0) : border_masks(vic);
  // A window the vertical border covers whole loads nothing: the sequencer keeps what it holds.
  const SequencerStep step = border.vertical == 0xff && !vic.window_opens
                                 ? SequencerStep{x0, 0, vic.shifting, vic.shifting}
                                 : load_cell(vic, x0, border.vertical);
  const int row = vic.row;
  const bool on_screen = frame != nullptr && row >= 0 && step.x0 + 7 >= 0 && step.x0 < frame_width;
  const bool sprites = sprites_active(vic, cycle);
  const std::uint32_t old_key = vic.shifting_key;
  vic.shifting_key = 0;
  if (!on_screen && !sprites) return;

  GraphicsPixels graphics = graphics_pixels(vic, step, old_key, border, sprites);
  if (mode_lagging) graphics = with_lagging_mode(vic, step, border, sprites, control1_before, graphics);
  if (mcm_windows != 0) with_mcm_switch(vic, mcm_windows, step, border, sprites, &graphics);
  std::uint8_t sprite_register = 0;
  if (sprites) {
    sprite_register =
        sprites_over(vic, step.x0, graphics.foreground, border, on_screen ? log : nullptr, &graphics.colours);
  }
  if (!on_screen) return;
  put_pixels(vic, graphics.colours, border, step.x0, row, frame);
  if (vic.timing->grey_dot && step.x0 + 8 <= frame_width)
    note_last_pixel(vic, step, graphics, border, row, sprite_register);
}

const CycleTables& tables_of(const VicII& vic) { return cycle_tables[static_cast<std::size_t>(vic.timing->model)]; }

// A switch of $D011's mode bits or of MCM still reaches into the next window.
bool mode_switch_due(const VicII& vic) { return (vic.mcm_windows | static_cast<std::uint8_t>(vic.mode_lagging)) != 0; }

// A window neither off screen nor one the border turns in, with no mode switch on its way.
bool window_holds_still(const VicII& vic, std::uint8_t kind, int cycle) {
  return !mode_switch_due(vic) && !(kind & cycle_kind::off_screen) &&
         !((kind & cycle_kind::border_edge) && border_turns(vic, window_start(cycle)));
}

// Such a window with no sprite's pixels and not in the vertical border alone: one
// of a run of such windows, drawn together while the registers hold still.
bool quiet_window(const VicII& vic, std::uint8_t kind, int cycle) {
  return !sprites_active(vic, cycle) && window_holds_still(vic, kind, cycle) &&
         (vic.main_border || !vic.vertical_border);
}

// Such a window but for a sprite's pixels, in the open display window of a line
// the frame shows, while the sprites' windows wait: one of a run drawn as the
// graphics' run, the sprites over it.
bool sprite_run_window(const VicII& vic, const IndexedImage* frame, std::uint8_t kind, int cycle) {
  return !vic.cpu_on_bus && sprites_active(vic, cycle) && frame != nullptr && vic.row >= 0 && !vic.main_border &&
         !vic.vertical_border && window_holds_still(vic, kind, cycle);
}

// Such a window but for a sprite's pixels, under the main border, while no CPU
// is there to see their collisions: one of a run of border windows.
bool hidden_sprite_window(const VicII& vic, std::uint8_t kind, int cycle) {
  return !vic.cpu_on_bus && vic.main_border && sprites_active(vic, cycle) && window_holds_still(vic, kind, cycle);
}

// The cell the sequencer loads as cell `n` of the line's `cells` after holding
// `held`; past the last cell the shift register runs out: zeros, with the last c-data.
[[gnu::always_inline]] inline VicCell loaded_cell(const VicCell* cells, int n, const VicCell& held) {
  return n >= 0 && n < columns ? cells[n] : VicCell{0, held.screen, held.colour};
}

// What the sequencer holds after loading cells `first` to `last` of the line's
// `cells` one after the other: the last, or past the line's cells the last c-data
// it took.
VicCell held_after_loads(const VicCell* cells, int first, int last, VicCell held) {
  const int last_inside = std::min(last, columns - 1);
  if (last_inside >= std::max(first, 0)) held = cells[last_inside];
  return loaded_cell(cells, last, held);
}

// Windows first to last under the main border: the border colour, the cells the
// sequencer loads meanwhile, and (with `sprites`) the sprites shifting out unseen.
[[gnu::always_inline]] inline void draw_border_run(VicII& vic, IndexedImage* frame, int first, int last,
                                                    bool sprites = false) {
  if (!vic.vertical_border || vic.window_opens) {
    // The cell each window loads begins at the first multiple of 8 from its x
    // (less the line's 32 and the scroll). Here no vertical border keeps the
    // c-data: there is none, or the window opens on this line.
    const int scroll = x_scroll(vic);
    const int x0 = window_start(first);
    const int cell = (x0 + ((32 + scroll - x0) & 7) - 32 - scroll) / 8;
    vic.shifting = held_after_loads(vic.cells.data(), cell, cell + last - first, vic.shifting);
  }
  if (sprites) {
    for (int cycle = first; cycle <= last; ++cycle) {
      if (sprites_active(vic, cycle)) sprite_window(vic, window_start(cycle));
    }
  }
  vic.shifting_key = 0;
  vic.last_pixel_at = -1;
  if (frame == nullptr || vic.row < 0) return;
  const int x_first = std::max(window_start(first), 0);
  const int x_last = std::min(window_start(last) + 7, frame_width - 1);
  std::memset(frame->pixels.data() + vic.row * frame_width + x_first,
              static_cast<int>(colour_of(vic, vic_reg::border_colour)), static_cast<std::size_t>(x_last - x_first + 1));
  const int last_x0 = window_start(last);
  if (vic.timing->grey_dot && last_x0 + 8 <= frame_width) {
    vic.last_pixel_at = vic.row * frame_width + last_x0 + 7;
    vic.last_pixel_register = vic_reg::border_colour;
  }
}

// The sequencer loads cell `n` of the line's `cells` into `shifting`: its pixels.
template <ScreenMode mode>
[[gnu::always_inline]] inline CellPixels load_cell_pixels(const VicCell* cells,
                                                          const std::array<std::uint8_t, 4>& background, int n,
                                                          VicCell* shifting) {
  *shifting = loaded_cell(cells, n, *shifting);
  return cell_pixels(mode, background, shifting->screen, shifting->colour, shifting->graphics);
}

// `count` cells loaded from cell `cell` on, put in the row from pixel x on
// (columns `from` to `to` only, which clip the first and last alone), their
// foregrounds in `foregrounds` when not null; the last one's pixels. A loop for
// each mode, so that the mode's colours are not chosen again for every cell; the
// chip's state is read into locals first, as a store to the row could be any of it.
template <ScreenMode mode>
CellPixels put_cells(VicII& vic, std::uint8_t* row, int cell, int count, int x, int from, int to,
                     std::uint8_t* foregrounds) {
  const std::array<std::uint8_t, 4> background = vic.background;
  const VicCell* cells = vic.cells.data();
  VicCell shifting = vic.shifting;
  const auto load = [&](int n) { return load_cell_pixels<mode>(cells, background, n, &shifting); };
  CellPixels fresh = load(cell);
  put_clipped(row, x, fresh.colours, 8, from, to);
  if (foregrounds != nullptr) foregrounds[0] = fresh.foreground;
  const auto put = [&](int i) {
    std::memcpy(row + x + 8 * i, &fresh.colours, sizeof fresh.colours);
    if (foregrounds != nullptr) foregrounds[i] = fresh.foreground;
  };
  // The middle cells: those among the line's 40 read as they stand, those left
  // or right of them (an opened side border) loaded one after the other.
  int i = 1;
  for (; i < count - 1 && cell + i < 0; ++i) {
    fresh = load(cell + i);
    put(i);
  }
  const int first_inside = i;
  for (const int inside_end = std::min(count - 1, columns - cell); i < inside_end; ++i) {
    const VicCell& loaded = cells[cell + i];
    fresh = cell_pixels(mode, background, loaded.screen, loaded.colour, loaded.graphics);
    put(i);
  }
  if (i > first_inside) shifting = cells[cell + i - 1];
  for (; i < count - 1; ++i) {
    fresh = load(cell + i);
    put(i);
  }
  if (count > 1) {
    fresh = load(cell + count - 1);
    put_clipped(row, x + 8 * (count - 1), fresh.colours, 8, from, to);
    if (foregrounds != nullptr) foregrounds[count - 1] = fresh.foreground;
  }
  vic.shifting = shifting;
  return fresh;
}

template <int m = 0>
CellPixels put_cells_in(ScreenMode mode, VicII& vic, std::uint8_t* row, int cell, int count, int x, int from, int to,
                        std::uint8_t* foregrounds) {
  constexpr auto this_mode = static_cast<ScreenMode>(m);
  if constexpr (this_mode == ScreenMode::InvalidMulticolourBitmap) {
    return put_cells<this_mode>(vic, row, cell, count, x, from, to, foregrounds);
  } else {
    if (mode == this_mode) return put_cells<this_mode>(vic, row, cell, count, x, from, to, foregrounds);
    return put_cells_in<m + 1>(mode, vic, row, cell, count, x, from, to, foregrounds);
  }
}

// Windows first to last inside the display window: the pixels are the tail of
// the cell the sequencer holds, then the cells it loads, one a window, each
// eight pixels on from the one before (the load falls on the same pixel of every window).
// Where the graphics of a run's windows are foreground, for the sprites over
// them: entry i for the window of its first cycle + i.
using RunForegrounds = std::array<std::uint8_t, vic_most_line_cycles + 1>;

void draw_graphics_run(VicII& vic, IndexedImage* frame, int first, int last, RunForegrounds* foregrounds = nullptr) {
  vic.last_pixel_at = -1;
  const int scroll = x_scroll(vic);
  const int x_first = window_start(first);
  const int load = (32 + scroll - x_first) & 7;
  const bool drawn = frame != nullptr && vic.row >= 0;
  std::uint8_t* row = drawn ? frame->pixels.data() + vic.row * frame_width : nullptr;
  const int from = std::max(x_first, 0);
  const int to = std::min(window_start(last) + 7, frame_width - 1);
  std::uint8_t tail_foreground = 0;
  if (drawn && load > 0) {
    const VicCell& held = vic.shifting;
    const CellPixels tail = cell_pixels(vic.mode, vic.background, held.screen, held.colour, held.graphics);
    put_clipped(row, x_first, tail.colours >> (8 * (8 - load)), load, from, to);
    tail_foreground = tail.foreground;
  }
  // The first window's cell begins at pixel x of the line's cells, a multiple of 8.
  const int x = x_first + load - 32 - scroll;
  const int windows = last - first + 1;
  if (!drawn) {
    vic.shifting = held_after_loads(vic.cells.data(), x / 8, x / 8 + windows - 1, vic.shifting);
    vic.shifting_key = 0;
    return;
  }
  // The cells' foregrounds first, each window's (the tail of one, the head of the next) from them.
  std::uint8_t* cell_foregrounds = foregrounds != nullptr ? foregrounds->data() : nullptr;
  const CellPixels fresh =
      put_cells_in(vic.mode, vic, row, x / 8, windows, x + 32 + scroll, from, to, cell_foregrounds);
  if (foregrounds != nullptr && load > 0) {
    for (int i = windows - 1; i >= 0; --i) {
      const std::uint8_t before = i == 0 ? tail_foreground : (*foregrounds)[static_cast<std::size_t>(i - 1)];
      std::uint8_t& window = (*foregrounds)[static_cast<std::size_t>(i)];
      window = static_cast<std::uint8_t>(before >> (8 - load) | window << load);
    }
  }
  vic.shifting_colours = fresh.colours;
  vic.shifting_foreground = fresh.foreground;
  vic.shifting_key = vic.graphics_key;
  const int last_x0 = window_start(last);
  if (vic.timing->grey_dot && last_x0 + 8 <= frame_width) {
    const SequencerStep step{last_x0, load, vic.shifting, vic.shifting};
    note_last_pixel(vic, step, GraphicsPixels{fresh.colours, fresh.foreground, vic.mode}, BorderMasks{0, 0}, vic.row,
                    0);
  }
}

// The windows of this line not drawn yet, up to and including cycle `last`'s.
// A window's pixels in the frame's row, zeros for those outside its columns.
std::uint64_t window_pixels(const std::uint8_t* row, int x0) {
  std::uint64_t colours;
  if (x0 >= 0 && x0 + 8 <= frame_width) {
    std::memcpy(&colours, row + x0, sizeof colours);
    return colours;
  }
  std::uint8_t pixels[8]{};
  const int first = std::max(x0, 0);
  const int end = std::min(x0 + 8, frame_width);
  if (first < end) std::memcpy(pixels + (first - x0), row + first, static_cast<std::size_t>(end - first));
  std::memcpy(&colours, pixels, sizeof colours);
  return colours;
}

// A border edge of a line the display window is open on, with no mode switch on
// its way, where the main border turns: on (`closes`) or off.
bool border_turns_alone(const VicII& vic, std::uint8_t kind, int cycle, bool closes) {
  if (!(kind & cycle_kind::border_edge) || vic.vertical_border || vic.main_border == closes || mode_switch_due(vic))
    return false;
  const BorderTurn turn = border_turn(vic, window_start(cycle));
  return turn.pixel >= 0 && !turn.vertical && turn.main == closes;
}

// Such an edge with no sprite's pixels.
bool main_border_turns_alone(const VicII& vic, std::uint8_t kind, int cycle, bool closes) {
  return !sprites_active(vic, cycle) && border_turns_alone(vic, kind, cycle, closes);
}

// The main border over a window of a run the graphics were drawn in.
void put_border(const VicII& vic, IndexedImage* frame, int x0, BorderMasks border) {
  if (frame == nullptr || vic.row < 0) return;
  const std::uint8_t* row = frame->pixels.data() + vic.row * frame_width;
  put_pixels(vic, window_pixels(row, x0), border, x0, vic.row, frame);
}

// Windows first to last of a sprite run: the graphics drawn as a run, then each
// window's sprites over them, in turn (their collisions with them and each other);
// where the main border `closes` in the last, the border over that one's.
void draw_sprite_run(VicII& vic, IndexedImage& frame, VicFrameLog* log, int first, int last, bool closes) {
  RunForegrounds foregrounds;
  draw_graphics_run(vic, &frame, first, last, &foregrounds);
  const BorderMasks closing = closes ? border_window(vic, window_start(last)) : BorderMasks{0, 0};
  std::uint8_t* row = frame.pixels.data() + vic.row * frame_width;
  std::uint8_t sprite_register = 0;
  for (int cycle = first; cycle <= last; ++cycle) {
    sprite_register = 0;
    const int x0 = window_start(cycle);
    const BorderMasks border = cycle == last ? closing : BorderMasks{0, 0};
    if (!sprites_active(vic, cycle)) {
      if (border.main != 0) put_border(vic, &frame, x0, border);
      continue;
    }
    const std::uint8_t foreground = foregrounds[static_cast<std::size_t>(cycle - first)];
    std::uint64_t colours = window_pixels(row, x0);
    sprite_register = sprites_over(vic, x0, foreground, border, log, &colours);
    if (border.main != 0) {
      put_pixels(vic, colours, border, x0, vic.row, &frame);
    } else {
      put_clipped(row, x0, colours, 8, 0, frame_width - 1);
    }
  }
  // The last window's last pixel, which a colour write may turn grey, may be a sprite's or the border's.
  if (vic.last_pixel_at >= 0) {
    if (closes) {
      vic.last_pixel_register = vic_reg::border_colour;
    } else if (sprite_register != 0) {
      vic.last_pixel_register = sprite_register;
    }
  }
}

// The last window of the run of quiet ones (or of a sprite run) that begins with
// cycle `first`'s, up to `last`: what holds for the first holds for all but those
// off screen, those the border turns in and (of a quiet run) those a sprite starts in.
int run_end(const VicII& vic, const CycleTables& tables, int first, int last, bool sprites_end_it) {
  // Every window from cycle 62 on is off screen, so that the run ends by 61.
  std::uint64_t stops = tables.off_screen_cycles;
  if (sprites_end_it) stops |= sprite_start_cycles(vic);
  // The edges after the first window, up to the last (whose bit is last - 1), of
  // the column width set: the other width's never turn the border.
  const std::uint64_t up_to_last = last >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << last) - 1;
  const std::uint64_t width_edges = bit(vic.registers[vic_reg::control2], 3) ? edges_of_40_columns : edges_of_38_columns;
  for (std::uint64_t edges = (tables.border_edge_cycles & width_edges) >> first << first & up_to_last; edges != 0;
       edges &= edges - 1) {
    const int cycle = std::countr_zero(edges) + 1;
    if (border_turns(vic, window_start(cycle))) stops |= std::uint64_t{1} << (cycle - 1);
  }
  // Bit 0 is the window after the first's.
  const std::uint64_t after = stops >> first;
  return std::min(first + std::countr_zero(after), last);
}

[[gnu::noinline]] void draw_through(VicII& vic, IndexedImage* frame, VicFrameLog* log, int last) {
  const CycleTables& tables = tables_of(vic);
  int cycle = vic.drawn_cycle + 1;
  while (cycle <= last) {
    if ((tables.kind[static_cast<std::size_t>(cycle)] & cycle_kind::off_screen) && !sprites_active(vic, cycle)) {
      // Off screen without a sprite's pixels every window leaves the same: no
      // border turned, nothing to turn grey, a mode switch gone by, and the
      // shift register run out, but for a sprite on its way in the vertical border.
      const int block_end = std::min(static_cast<int>(tables.off_screen_end[static_cast<std::size_t>(cycle)]), last);
      if (vic.sprite_busy == 0) cycle = block_end;  // only an armed sprite starts
      while (cycle < block_end && vic.sprite_starts[static_cast<std::size_t>(cycle + 1)] == 0) ++cycle;
      vic.mode_lagging = false;
      vic.mcm_windows = 0;
      vic.last_pixel_at = -1;
      if (vic.sprite_busy == 0 || !vic.vertical_border || vic.window_opens) vic.shifting.graphics = 0;
      vic.shifting_key = 0;
      ++cycle;
      continue;
    }
    const std::uint8_t kind = tables.kind[static_cast<std::size_t>(cycle)];
    // A run of the graphics may begin where the main border opens and end where it closes.
    const bool quiet = quiet_window(vic, kind, cycle);
    const bool opens = !quiet && main_border_turns_alone(vic, kind, cycle, false);
    if (!quiet && !opens) {
      if (sprite_run_window(vic, frame, kind, cycle)) {
        int end = run_end(vic, tables, cycle, last, false);
        const bool closes =
            end < last && border_turns_alone(vic, tables.kind[static_cast<std::size_t>(end + 1)], end + 1, true);
        if (closes) ++end;
        draw_sprite_run(vic, *frame, log, cycle, end, closes);
        cycle = end + 1;
        continue;
      }
      if (hidden_sprite_window(vic, kind, cycle)) {
        const int end = run_end(vic, tables, cycle, last, false);
        draw_border_run(vic, frame, cycle, end, true);
        cycle = end + 1;
        continue;
      }
      draw_window(vic, frame, log, kind, cycle);
      ++cycle;
      continue;
    }
    const int x0 = window_start(cycle);
    const BorderMasks opening = opens ? border_window(vic, x0) : BorderMasks{};
    int end = run_end(vic, tables, cycle, last, true);
    if (vic.main_border) {
      draw_border_run(vic, frame, cycle, end);
      cycle = end + 1;
      continue;
    }
    const bool closes =
        end < last && main_border_turns_alone(vic, tables.kind[static_cast<std::size_t>(end + 1)], end + 1, true);
    if (closes) ++end;
    draw_graphics_run(vic, frame, cycle, end);
    if (opens) put_border(vic, frame, x0, opening);
    if (closes) {
      const int last_x0 = window_start(end);
      put_border(vic, frame, last_x0, border_window(vic, last_x0));
      if (vic.last_pixel_at >= 0) vic.last_pixel_register = vic_reg::border_colour;
    }
    cycle = end + 1;
  }
  vic.drawn_cycle = last;
}

// What a register write changes in the pixels, from the window after it on: the
// grey dot of the window it lands in, a mode switch's lag, a sprite's start.
void draw_after_write(VicII& vic, unsigned reg, std::uint8_t before) {
  const std::uint8_t value = vic.registers[reg];
  if (reg == vic_reg::control1) {
    vic.mode_lagging = ((value ^ before) & (vic_reg::ecm | vic_reg::bmm)) != 0;
    vic.lagging_control1 = before;
    return;
  }
  if (reg == vic_reg::control2 && ((value ^ before) & vic_reg::mcm)) vic.mcm_windows |= VicII::mcm_switched;
  if (reg >= vic_reg::first_colour && reg <= vic_reg::last_colour && vic.last_pixel_at >= 0) {
    const std::uint8_t source =
        vic.last_pixel_register == from_cell
            ? cell_colour_register(vic.last_pixel_mode, vic.last_pixel_cell.screen, vic.last_pixel_cell.colour,
                                   vic.last_pixel_cell.graphics, vic.last_pixel_index)
            : vic.last_pixel_register;
    if (source == reg) vic.attention |= VicII::grey_dot_due;
  }
  if (reg <= vic_reg::sprite_x_msb) aim_sprites(vic);
}

// A write the CPU made while windows before it waited to be drawn: they are
// drawn with the register as it was, then the write reaches the pixels.
void draw_held_write(VicII& vic, IndexedImage* frame, VicFrameLog* log) {
  const unsigned reg = vic.held_register;
  const std::uint8_t value = vic.registers[reg];
  vic.registers[reg] = vic.held_value;
  refresh_graphics(vic);
  draw_through(vic, frame, log, vic.cycle - 1);
  vic.registers[reg] = value;
  refresh_graphics(vic);
  draw_after_write(vic, reg, vic.held_value);
}

void advance_sprite_counters(VicII& vic, int increment) {
  for (int n = 0; n < 8; ++n) {
    if (!bit(vic.sprite_dma, n)) continue;
    VicSprite& s = vic.sprites[static_cast<std::size_t>(n)];
    if (s.expansion_flip_flop) s.mcbase = static_cast<std::uint8_t>((s.mcbase + increment) & 63);
    if (increment == 1 && s.mcbase == 63) {
      vic.sprite_dma &= static_cast<std::uint8_t>(~(1 << n));
      s.display = false;
    }
  }
}

void new_raster(VicII& vic, unsigned raster) {
  if (raster == vic.raster) return;
  vic.raster = raster;
  vic.compare_matched = false;
  if (raster == 0) vic.vcbase = 0;
}

// The interrupt is raised where the counter meets the compare: only where either moves.
void compare_raster(VicII& vic) {
  if (vic.raster == vic.raster_compare && !vic.compare_matched) {
    vic.compare_matched = true;
    raise_interrupt(vic, vic_reg::irq_raster);
  }
}

// Cycle 1: the counter moves as a line begins, but line 0 begins a cycle late:
// in its first cycle the counter still reads the last line.
[[gnu::noinline]] void start_line(VicII& vic) {
  vic.cycle = 1;
  vic.drawn_cycle = 0;
  vic.line = vic.line == static_cast<int>(last_line(vic)) ? 0 : vic.line + 1;
  vic.row = shown_row(*vic.timing, vic.line);
  if (vic.line == 0) {
    new_raster(vic, last_line(vic));
    vic.attention |= VicII::raster_zero_due;
  } else {
    new_raster(vic, static_cast<unsigned>(vic.line));
  }
  compare_raster(vic);
  if (vic.line == first_bad_line) vic.bad_lines_allowed = false;
  update_line_state(vic);
}

// The steps of the counters and sprites in cycles 14-16, 55, 56 and 58.
[[gnu::noinline]] void step_line(VicII& vic, int c, VicFrameLog* log) {
  switch (c) {
    case 14:
      vic.vc = vic.vcbase;
      vic.vmli = 0;
      if (vic.bad_line) vic.rc = 0;
      break;
    case 15:
      if (log != nullptr) {
        std::memcpy(log->lines[static_cast<std::size_t>(vic.line)].registers.data(), vic.registers.data(),
                    log->lines[0].registers.size());
      }
      advance_sprite_counters(vic, 2);
      break;
    case 16: advance_sprite_counters(vic, 1); break;
    case 55:
      for (int n = 0; n < 8; ++n) {
        if (bit(vic.registers[vic_reg::sprite_y_expand], n)) {
          VicSprite& s = vic.sprites[static_cast<std::size_t>(n)];
          s.expansion_flip_flop = !s.expansion_flip_flop;
        }
      }
      check_sprite_dma(vic);
      break;
    case 56: check_sprite_dma(vic); break;
    case 58:
      for (VicSprite& s : vic.sprites) s.mc = s.mcbase;
      for (unsigned shown = vic.sprite_dma == 0 ? 0 : vic.sprite_dma & sprites_on_line(vic); shown != 0;
           shown &= shown - 1)
        vic.sprites[static_cast<std::size_t>(std::countr_zero(shown))].display = true;
      if (vic.rc == 7) {
        vic.vcbase = vic.vc;
        if (!vic.bad_line) vic.idle = true;
      }
      if (!vic.idle) vic.rc = (vic.rc + 1) & 7;
      break;
    default: break;
  }
}

// The p- and s-accesses of cycle c.
[[gnu::noinline]] void sprite_accesses(VicII& vic, const VicView& view, int c, IndexedImage* frame, VicFrameLog* log) {
  const CycleTables& tables = tables_of(vic);
  const int first = tables.first_fetch[static_cast<std::size_t>(c)];
  const int second = tables.second_fetch[static_cast<std::size_t>(c)];
  // Only a sprite with DMA makes its accesses (without it the pointer read would
  // be of no use: the first access with DMA reads it again).
  const auto accesses = [&vic](int n) { return n >= 0 && bit(vic.sprite_dma, n); };
  if (!accesses(first) && !accesses(second)) return;
  // An s-access may load a sprite's data or arm it: the windows before it are drawn without it.
  if (vic.drawn_cycle < c - 1) draw_through(vic, frame, log, c - 1);
  if (accesses(first)) sprite_first_access(vic, view, first, log);
  if (accesses(second)) sprite_second_accesses(vic, view, second, log);
}

// What a write, a c-access or a restore left for this cycle.
[[gnu::noinline]] void attend(VicII& vic, std::uint8_t cpu_bus_value, IndexedImage* frame, VicFrameLog* log) {
  if (vic.attention & VicII::write_due) {
    vic.attention &= static_cast<std::uint8_t>(~VicII::write_due);
    draw_held_write(vic, frame, log);
  }
  const std::uint8_t due = vic.attention;
  vic.attention = 0;
  if (due & VicII::grey_dot_due) {
    if (frame != nullptr) frame->pixels[static_cast<std::size_t>(vic.last_pixel_at)] = light_grey;
  }
  if (due & VicII::bus_colour_due) {
    vic.matrix_colour[static_cast<std::size_t>(vic.bus_colour_slot)] = cpu_bus_value & 15;
  }
  if (due & VicII::raster_zero_due) {
    if (vic.cycle == 2) {
      new_raster(vic, 0);
      compare_raster(vic);
    } else {
      vic.attention |= VicII::raster_zero_due;
    }
  }
  if (due & VicII::compare_due) compare_raster(vic);
  if (due & VicII::line_state_due) {
    vic.row = shown_row(*vic.timing, vic.line);
    update_line_state(vic);
  }
}

// The c-data the sequencer holds through the upper and lower border, as a frame
// drawn with the chip's registers leaves it: the last cell's of the window's last
// line, or zero where that line is idle (the last row's eight lines have passed).
// It shows left of the first cell of a scrolled first line.
VicCell border_held_cell(const VicII& vic, const VicView& view) {
  constexpr unsigned last_cell = 999;
  const int last_window_line = rows_25(vic) ? 250 : 246;
  // The last bad line is the last with the Y scroll in its low three bits.
  const int last_row_line = (last_bad_line & ~7) + y_scroll(vic);
  if (!den(vic) || last_window_line > last_row_line + 7) return {};
  return {0, fetch(view, matrix_base(vic) + last_cell), static_cast<std::uint8_t>(view.colour_ram[last_cell] & 15)};
}

// Bit c - 1 for each cycle c from `first` to `last`, both at most 64.
std::uint64_t cycle_bits(int first, int last) {
  const std::uint64_t up_to_last = last >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << last) - 1;
  return up_to_last & ~((std::uint64_t{1} << (first - 1)) - 1);
}

// The line's steps of the cycles `steps` has bits for, in turn.
void quiet_steps(VicII& vic, std::uint64_t steps) {
  for (; steps != 0; steps &= steps - 1) step_line(vic, std::countr_zero(steps) + 1, nullptr);
}

}  // namespace

void vic_cycle(VicII& vic, const VicView& view, std::uint8_t cpu_bus_value, IndexedImage* frame, VicFrameLog* log) {
  if (vic.cycle == vic.timing->line_cycles) {
    start_line(vic);
  } else {
    ++vic.cycle;
  }
  if (vic.attention != 0) attend(vic, cpu_bus_value, frame, log);

  const int c = vic.cycle;
  const CycleTables& tables = tables_of(vic);
  const std::uint8_t kind = tables.kind[static_cast<std::size_t>(c)];
  // No window's pixels depend on what a step changes: the windows wait on.
  if (kind & cycle_kind::line_step) step_line(vic, c, log);
  if (kind & cycle_kind::graphics_access) graphics_accesses(vic, view, c - first_fetch_cycle, 1);
  // Only the g-access in the cycle after a write to the mode bits goes by the bits before it.
  vic.fetch_control1 = vic.registers[vic_reg::control1];

  const bool ba_low = (vic.bad_line && (kind & cycle_kind::bad_line_ba)) ||
                      (vic.sprite_dma & tables.ba_sprites[static_cast<std::size_t>(c)]);
  vic.ba_low_cycles = ba_low ? vic.ba_low_cycles + 1 : 0;
  if (vic.bad_line && (kind & cycle_kind::matrix_access)) matrix_access(vic, view);

  // Without DMA a sprite makes no access (see sprite_accesses).
  if ((kind & cycle_kind::sprite_access) && vic.sprite_dma != 0) sprite_accesses(vic, view, c, frame, log);

  // The windows wait while they hold no sprite's pixels (nothing else they do is
  // seen by the CPU), to be drawn together at a write, at a sprite's access or at
  // the line's end.
  if ((vic.cpu_on_bus && sprites_active(vic, c)) || (kind & cycle_kind::line_end)) draw_through(vic, frame, log, c);
  if (kind & cycle_kind::line_end) compare_vertical_border(vic);
}

int vic_quiet_cycles_ahead(const VicII& vic) {
  if (vic.attention != 0 || (vic.cpu_on_bus && vic.sprite_shifting != 0)) return 0;
  // A bad line's c-accesses are quiet once past the three that find the bus the CPU's.
  if (vic.bad_line && vic.ba_low_cycles < 3) return 0;
  // The line's last cycle ends it: the cycles before it, from the next on.
  const int before_end = vic.timing->line_cycles - 1 - vic.cycle;
  if (before_end <= 0) return 0;
  const CycleTables& tables = tables_of(vic);
  // The steps no CPU sees lie inside runs.
  std::uint64_t stops = tables.busy_cycles & ~(tables.quiet_step_cycles | tables.dma_check_cycles |
                                                logged_step_cycle);
  if (vic.bad_line) stops |= ~tables.matrix_cycles;
  // Cycle 15's step logs the line's registers for a run, which has a CPU.
  if (vic.cpu_on_bus) stops |= sprite_start_cycles(vic) | logged_step_cycle;
  // A sprite without DMA makes no access (its pointer is read with its DMA on).
  for (unsigned dma = vic.sprite_dma; dma != 0; dma &= dma - 1) {
    const auto n = static_cast<std::size_t>(std::countr_zero(dma));
    stops |= tables.sprite_access_cycles[n] | (vic.cpu_on_bus ? tables.sprite_ba_cycles[n] : 0);
  }
  // Bit 0 is the next cycle's (vic.cycle is at most 63 here).
  std::uint64_t ahead = stops >> vic.cycle;
  // A DMA check stops the run where it turns a DMA on: asked only where one comes first.
  const std::uint64_t checks = tables.dma_check_cycles >> vic.cycle;
  if (checks != 0 && (ahead == 0 || std::countr_zero(checks) < std::countr_zero(ahead)) &&
      sprite_dma_starting(vic) != 0)
    ahead |= checks;
  return ahead == 0 ? before_end : std::min(std::countr_zero(ahead), before_end);
}

void vic_quiet_cycles(VicII& vic, const VicView& view, int cycles) {
  if (cycles <= 0) return;
  if (vic.bad_line) {
    // A c-access after each g-access, BA low all along: the c-data each g-access
    // takes is the one before's.
    matrix_accesses_ahead(vic, view, cycles);
    graphics_accesses(vic, view, vic.cycle + 1 - first_fetch_cycle, cycles);
    vic.ba_low_cycles += cycles;
    vic.cycle += cycles;
    return;
  }
  // The g-access cycles among them lie together: the line's steps before them
  // (the counters' at 14, the sprites' at 15 with no CPU and at 16) and after
  // them (the DMA checks at 55 and 56, the row's at 58).
  const int first = std::max(vic.cycle + 1, first_fetch_cycle);
  const int last = std::min(vic.cycle + cycles, first_fetch_cycle + columns - 1);
  const CycleTables& tables = tables_of(vic);
  const std::uint64_t steps =
      (tables.quiet_step_cycles | tables.dma_check_cycles | logged_step_cycle) &
      cycle_bits(vic.cycle + 1, vic.cycle + cycles);
  const std::uint64_t steps_before = steps & cycle_bits(1, first_fetch_cycle);
  quiet_steps(vic, steps_before);
  graphics_accesses(vic, view, first - first_fetch_cycle, last - first + 1);
  quiet_steps(vic, steps & ~steps_before);
  // BA as they leave it: low through those at their end a sprite holds it low in.
  const std::array<std::uint8_t, vic_most_line_cycles + 1>& ba_sprites = tables.ba_sprites;
  int low = 0;
  while (low < cycles && (vic.sprite_dma & ba_sprites[static_cast<std::size_t>(vic.cycle + cycles - low)])) ++low;
  vic.ba_low_cycles = low == cycles ? vic.ba_low_cycles + low : low;
  vic.cycle += cycles;
}

std::uint8_t vic_read(VicII& vic, unsigned reg) {
  reg &= vic_reg::space - 1;
  const std::uint8_t value = vic.registers[reg];
  switch (reg) {
    case vic_reg::control1:
      return static_cast<std::uint8_t>((value & ~vic_reg::raster_bit8) |
                                       ((vic.raster & vic_reg::line_bit8) != 0 ? vic_reg::raster_bit8 : 0));
    case vic_reg::raster: return static_cast<std::uint8_t>(vic.raster & 0xff);
    case vic_reg::irq_flags:
      return static_cast<std::uint8_t>(vic.irq_flags | vic_reg::missing_bits(reg) |
                                       (vic_irq(vic) ? vic_reg::irq_asserted : 0));
    case vic_reg::sprite_sprite_collisions: {
      const std::uint8_t collisions = vic.sprite_sprite_collisions;
      vic.sprite_sprite_collisions = 0;
      return collisions;
    }
    case vic_reg::sprite_background_collisions: {
      const std::uint8_t collisions = vic.sprite_background_collisions;
      vic.sprite_background_collisions = 0;
      return collisions;
    }
    default: break;
  }
  return value | vic_reg::missing_bits(reg);
}

void vic_write(VicII& vic, unsigned reg, std::uint8_t value) {
  reg &= vic_reg::space - 1;
  const std::uint8_t before = vic.registers[reg];
  switch (reg) {
    case vic_reg::control1:
      // The g-access of the next cycle still goes by the mode bits before; on the
      // older models by the new ones, but with BMM still set if it was.
      if (((value ^ before) & (vic_reg::ecm | vic_reg::bmm)) == 0) {
        vic.fetch_control1 = value;
      } else if (vic.timing->grey_dot) {
        vic.fetch_control1 = before;
      } else {
        vic.fetch_control1 = static_cast<std::uint8_t>(value | (before & vic_reg::bmm));
      }
      vic.raster_compare = vic_reg::compare_line(value, static_cast<std::uint8_t>(vic.raster_compare & 0xff));
      vic.attention |= VicII::line_state_due | VicII::compare_due;
      break;
    case vic_reg::raster:
      vic.raster_compare = (vic.raster_compare & vic_reg::line_bit8) | value;
      vic.attention |= VicII::compare_due;
      break;
    case vic_reg::irq_flags: vic.irq_flags &= static_cast<std::uint8_t>(~value & vic_reg::irq_sources); return;
    case vic_reg::light_pen_x:  // the light pen latch
    case vic_reg::light_pen_y:
    case vic_reg::sprite_sprite_collisions:
    case vic_reg::sprite_background_collisions: return;
    case vic_reg::sprite_y_expand:
      for (int n = 0; n < 8; ++n) {
        if (!bit(value, n)) vic.sprites[static_cast<std::size_t>(n)].expansion_flip_flop = true;
      }
      break;
    default: break;
  }
  vic.registers[reg] = value;
  refresh_graphics(vic);
  if (vic.drawn_cycle < vic.cycle) {
    // One access a cycle: the next vic_cycle draws what waits before anything else.
    vic.held_register = static_cast<std::uint8_t>(reg);
    vic.held_value = before;
    vic.attention |= VicII::write_due;
  } else {
    draw_after_write(vic, reg, before);
  }
}

namespace {

// On with no CPU and no frame to the position after cycle `cycle` of line `line`,
// its quiet cycles at a time.
void run_to(VicII& vic, const VicView& view, int line, int cycle) {
  while (vic.line != line || vic.cycle != cycle) {
    vic_cycle(vic, view, 0xff, nullptr);
    const int quiet = vic_quiet_cycles_ahead(vic);
    vic_quiet_cycles(vic, view, vic.line == line && vic.cycle <= cycle ? std::min(quiet, cycle - vic.cycle) : quiet);
  }
}

}  // namespace

VicII vic_at_frame_start(const std::array<std::uint8_t, vic_reg::space>& registers, VicModel model,
                         const VicView& view) {
  VicII vic;
  vic.timing = &vic_timing(model);
  const VicTiming& timing = *vic.timing;
  vic.registers = registers;
  refresh_graphics(vic);
  vic.fetch_control1 = registers[vic_reg::control1];
  vic.shifting = border_held_cell(vic, view);
  vic.raster_compare = vic_reg::compare_line(registers[vic_reg::control1], registers[vic_reg::raster]);
  const auto line_before = [&timing](int line) { return line == 0 ? timing.frame_lines - 1 : line - 1; };
  vic.line = line_before((timing.first_shown_line - pre_roll_lines + timing.frame_lines) % timing.frame_lines);
  vic.cycle = timing.line_cycles;
  vic.raster = static_cast<unsigned>(vic.line);
  const int end_line = line_before(timing.frame_start_line);
  run_to(vic, view, end_line, timing.line_cycles);
  vic.irq_flags = 0;
  vic.sprite_sprite_collisions = 0;
  vic.sprite_background_collisions = 0;
  return vic;
}

VicII vic_from_saved(const SavedVic& saved, const VicView& view) {
  const int line = saved.line;
  const int cycle = saved.cycle;

  VicII vic;
  if (saved.internals) {
    const SavedVicInternals& in = *saved.internals;
    vic.timing = &vic_timing(saved.model);
    vic.registers = saved.registers;
    refresh_graphics(vic);
    vic.fetch_control1 = saved.registers[vic_reg::control1];
    vic.line = line;
    vic.cycle = cycle;
    vic.drawn_cycle = cycle;
    vic.matrix_screen = in.c_data;
    for (std::size_t i = 0; i < vic.matrix_colour.size(); ++i) vic.matrix_colour[i] = in.c_colour[i] & 15;
    vic.vc = in.vc & 1023;
    vic.vcbase = in.vcbase & 1023;
    vic.rc = in.rc & 7;
    vic.vmli = in.vmli % columns;
    vic.idle = in.idle;
    vic.bad_lines_allowed = in.bad_lines_allowed;
    vic.bad_line = in.bad_line_now;
    vic.ba_low_cycles = in.ba_low_cycles;
    vic.vertical_border = in.vertical_border;
    vic.main_border = in.main_border;
    // VICE keeps no copy of what the sequencer holds there.
    if (vic.vertical_border) vic.shifting = border_held_cell(vic, view);
    vic.sprite_dma = in.sprite_dma;
    for (int n = 0; n < 8; ++n) {
      const SavedSprite& from = in.sprites[static_cast<std::size_t>(n)];
      VicSprite& s = vic.sprites[static_cast<std::size_t>(n)];
      s.pointer = from.pointer;
      s.mc = from.mc & 63;
      s.mcbase = from.mcbase & 63;
      s.display = bit(in.sprite_dma, n);
      s.expansion_flip_flop = from.expansion_flip_flop || !bit(saved.registers[vic_reg::sprite_y_expand], n);
      s.data = from.shift_data & 0xffffff;
    }
    // VICE steps MCBASE once, after the first half of cycle 15: a snapshot of that
    // cycle holds it not yet stepped, where the chip here has made its first step.
    if (cycle == 15) advance_sprite_counters(vic, 2);
  } else {
    vic = vic_at_frame_start(saved.registers, saved.model, view);
    run_to(vic, view, line, cycle);
    draw_through(vic, nullptr, nullptr, cycle);
  }
  vic.registers[vic_reg::irq_flags] = 0;
  vic.raster = cycle == 1 && line == 0 ? last_line(vic) : static_cast<unsigned>(line);
  vic.raster_compare = saved.compare_line & 0x1ff;
  vic.compare_matched = saved.compare_matched;
  vic.irq_flags = saved.irq_status & vic_reg::irq_sources;
  vic.sprite_sprite_collisions = saved.registers[vic_reg::sprite_sprite_collisions];
  vic.sprite_background_collisions = saved.registers[vic_reg::sprite_background_collisions];
  vic.attention |= VicII::line_state_due | VicII::compare_due;
  if (line == 0 && cycle == 1) vic.attention |= VicII::raster_zero_due;
  return vic;
}

}  // namespace snapgrab
