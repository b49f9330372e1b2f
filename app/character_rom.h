// character_rom.h: finding the character ROM for a screen that shows it, where
// the snapshot did not save it: a file the user names, or VICE's own copy.
#pragma once

#include <optional>
#include <string>

#include "snapshot/video_snapshot.h"

namespace snapgrab {

// Reads a character ROM file, which must hold exactly 4096 bytes; false with the
// reason in `error`.
bool read_character_rom_file(const std::string& path, CharacterRom* rom, std::string* error);

// The ROM in VICE's data folders, searched as VICE searches them:
// $XDG_DATA_HOME/vice/C64 (else $HOME/.local/share/vice/C64), /usr/local/share/vice/C64,
// /usr/share/vice/C64; in each "chargen-901225-01.bin", else "chargen".
std::optional<CharacterRom> find_installed_character_rom();

}  // namespace snapgrab
