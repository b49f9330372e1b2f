// export_plan.cpp: open and judge the snapshot as snapgrab does, read what the
// VIC-II can show, decode its registers, fetch the character ROM where the screen
// shows it, then choose the formats and make their bytes.
#include "app/export_plan.h"

#include <algorithm>

#include "app/character_rom.h"
#include "app/messages.h"
#include "app/picture_source.h"
#include "output/format_bytes.h"
#include "snapshot/video_snapshot.h"
#include "vic/screen_bytes.h"
#include "vic/screen_state.h"
#include "vic/vic_memory.h"

namespace snapgrab {
namespace {

std::string screen_description(const ScreenState& state) {
  std::string text = screen_mode_name(state.mode);
  if (is_text_mode(state.mode)) {
    text += charset_in_character_rom(state) ? ", ROM charset"
                                            : ", charset at " + hex(state.bank_base + state.charset_offset, 4);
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
                                           const std::string& path, std::vector<std::string>* notes) {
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
      notes->push_back("snapgrab-export: skipped '" + path + "." + std::string(format.name) + "' (" +
                       std::string(format.program) + "): made for " + std::string(fits_name(format.fits)) + ", but " +
                       reason + "\n");
    }
  }
  return chosen;
}

// Puts the character ROM into `memory` where the screen shows it; false when it
// is needed and found nowhere.
bool provide_character_rom(const ExportOptions& options, const VideoSnapshot& video, const ScreenState& state,
                           VicMemory* memory) {
  if (!reads_character_rom(state, *memory)) return true;
  std::optional<CharacterRom> rom = options.chargen;
  if (!rom) rom = video.character_rom;
  if (!rom) rom = find_installed_character_rom();
  if (!rom) return false;
  show_character_rom(state, *rom, memory);
  return true;
}

}  // namespace

bool plan_export(const std::string& path, const ExportOptions& options, ExportPlan* plan, std::string* failure) {
  PictureSource source;
  if (!open_picture_source(path, &source, failure)) return false;
  const VideoSnapshot video = read_video_snapshot(source.snapshot, source.locations, source.state);
  source.snapshot.close();
  const ScreenState state = decode_screen_state(video.registers, source.state.bank_base);
  VicMemory memory = ram_view(video);
  if (!provide_character_rom(options, video, state, &memory)) {
    *failure = "snapgrab-export: '" + path +
               "' shows the character ROM, which the snapshot does not hold and VICE's data folders lack; give it "
               "with --chargen FILE\n";
    return false;
  }

  *plan = {};
  plan->description = screen_description(state);
  if (state.raster_interrupt_line) {
    plan->notes.push_back("snapgrab-export: warning: '" + path + "' has the raster interrupt on at line " +
                          std::to_string(*state.raster_interrupt_line) +
                          ", so the VIC-II's registers may change during the frame; the pictures show them as "
                          "they were at this moment\n");
  }
  const ScreenBytes bytes = fetch_screen_bytes(state, memory);
  for (const FileFormat* format : formats_for(options, state, path, &plan->notes)) {
    PlannedFile file{path + "." + std::string(format->name), format, {}};
    if (format->content == Content::Picture) {
      plan->image = options.border ? draw_frame(state, memory) : draw_picture(state, memory);
      if (options.scale > 1) plan->image = scaled(*plan->image, options.scale);
    } else {
      file.bytes = format_bytes(*format, bytes);
    }
    plan->files.push_back(std::move(file));
  }
  return true;
}

std::string export_report_line(const std::string& prefix, const std::string& path, const ExportPlan& plan,
                               const std::vector<std::string>& written) {
  return prefix + path + ": " + plan.description + ", wrote " + listed(written) + "\n";
}

}  // namespace snapgrab
