// export_driver.cpp: the road of a snapgrab-export run. Options first, then each
// snapshot in turn: open and judge it as snapgrab does, read what the VIC-II can
// show, decode its registers, fetch the character ROM where the screen shows it,
// then write each chosen file. A snapshot that fails is reported and skipped, and
// the others are still done.
#include "app/export_driver.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/character_rom.h"
#include "app/export_options.h"
#include "app/picture_source.h"
#include "output/format_bytes.h"
#include "output/png_writer.h"
#include "output/replacing_file.h"
#include "snapshot/video_snapshot.h"
#include "vic/draw.h"
#include "vic/screen_bytes.h"
#include "vic/screen_state.h"
#include "vic/vic_memory.h"

namespace snapgrab {
namespace {

void print_to(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04x", value);
  return text;
}

// "multicolour text, ROM charset, 5 sprites", say.
std::string screen_description(const ScreenState& state) {
  std::string text = screen_mode_name(state.mode);
  if (is_text_mode(state.mode)) {
    text += charset_in_character_rom(state) ? ", ROM charset"
                                            : ", charset at " + hex4(state.bank_base + state.charset_offset);
  }
  const int sprites = enabled_sprite_count(state);
  if (sprites > 0) text += ", " + std::to_string(sprites) + (sprites == 1 ? " sprite" : " sprites");
  if (!state.display_enabled) text += ", display off";
  return text;
}

// 'a', 'b' and 'c'.
std::string listed(const std::vector<std::string>& names) {
  if (names.empty()) return "nothing";
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += "'" + names[i] + "'";
  }
  return text;
}

// The formats to write for this screen, in the table's order. A format named on
// the command line that does not fit is skipped with a note.
std::vector<const FileFormat*> formats_for(const ExportOptions& options, const ScreenState& state,
                                           const std::string& path) {
  const int sprites = enabled_sprite_count(state);
  std::vector<const FileFormat*> chosen;
  for (const FileFormat& format : file_formats()) {
    const bool named =
        std::find(options.named_formats.begin(), options.named_formats.end(), &format) != options.named_formats.end();
    const bool by_default = !options.all_formats && options.named_formats.empty() && format.in_default_set;
    if (!options.all_formats && !named && !by_default) continue;
    if (format_fits(format, state.mode, sprites)) {
      chosen.push_back(&format);
    } else if (named && !options.all_formats) {
      const std::string reason = format.fits == Fits::Sprites
                                     ? "no sprite is on"
                                     : std::string("the screen shows ") + screen_mode_name(state.mode);
      print_to(stderr, "snapgrab-export: skipped '" + path + "." + std::string(format.name) + "' (" +
                           std::string(format.program) + "): made for " + std::string(fits_name(format.fits)) +
                           ", but " + reason + "\n");
    }
  }
  return chosen;
}

bool write_replacing(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string* error) {
  ReplacingFile file;
  if (!file.open(name, error)) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), file.stream());
  return file.commit(error);
}

bool write_png_replacing(const std::string& name, const IndexedImage& image, const Palette& palette,
                         std::string* error) {
  ReplacingFile file;
  if (!file.open(name, error)) return false;
  if (!write_indexed_png(file.stream(), image, palette, error)) {
    *error = "cannot write '" + name + "': " + *error;
    return false;
  }
  return file.commit(error);
}

// Puts the character ROM into `memory` where the screen shows it; false with the
// message printed when it is needed and found nowhere.
bool provide_character_rom(const ExportOptions& options, const VideoSnapshot& video, const ScreenState& state,
                           const std::string& path, VicMemory* memory) {
  if (!reads_character_rom(state, *memory)) return true;
  std::optional<CharacterRom> rom = options.chargen;
  if (!rom) rom = video.character_rom;
  if (!rom) rom = find_installed_character_rom();
  if (!rom) {
    print_to(stderr, "snapgrab-export: '" + path +
                         "' shows the character ROM, which the snapshot does not hold and VICE's data folders "
                         "lack; give it with --chargen FILE\n");
    return false;
  }
  show_character_rom(state, *rom, memory);
  return true;
}

// Exports one snapshot; false when it failed, its message already printed.
bool export_snapshot(const std::string& path, const ExportOptions& options, const std::string& prefix) {
  PictureSource source;
  std::string error;
  if (!open_picture_source(path, &source, &error)) {
    print_to(stderr, error);
    return false;
  }
  const VideoSnapshot video = read_video_snapshot(source.snapshot, source.locations, source.state);
  source.snapshot.close();
  const ScreenState state = decode_screen_state(video.registers, source.state.bank_base);
  VicMemory memory = ram_view(video);
  if (!provide_character_rom(options, video, state, path, &memory)) return false;
  if (state.raster_interrupt_line) {
    print_to(stderr, "snapgrab-export: warning: '" + path + "' has the raster interrupt on at line " +
                         std::to_string(*state.raster_interrupt_line) +
                         ", so the VIC-II's registers may change during the frame; the pictures show them as "
                         "they were at this moment\n");
  }

  const ScreenBytes bytes = fetch_screen_bytes(state, memory);
  std::vector<std::string> written;
  for (const FileFormat* format : formats_for(options, state, path)) {
    const std::string name = path + "." + std::string(format->name);
    bool stored = false;
    if (format->content == Content::Picture) {
      IndexedImage image = options.border ? draw_frame(state, memory) : draw_picture(state, memory);
      if (options.scale > 1) image = scaled(image, options.scale);
      stored = write_png_replacing(name, image, options.palette, &error);
    } else {
      stored = write_replacing(name, format_bytes(*format, bytes), &error);
    }
    if (!stored) {
      print_to(stderr, "snapgrab-export: " + error + "\n");
      return false;
    }
    written.push_back(name);
  }
  print_to(stdout, prefix + path + ": " + screen_description(state) + ", wrote " + listed(written) + "\n");
  return true;
}

}  // namespace

int run_snapgrab_export(std::span<const char* const> arguments) {
  ExportOptions options;
  if (const auto status = parse_export_options(arguments, &options)) return *status;
  const std::size_t count = options.snapshots.size();
  bool any_failed = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string prefix = count > 1 ? "[" + std::to_string(i + 1) + "/" + std::to_string(count) + "] " : "";
    if (!export_snapshot(options.snapshots[i], options, prefix)) any_failed = true;
  }
  return any_failed ? export_some_failed : export_ok;
}

}  // namespace snapgrab
