// character_rom.cpp: the environment decides only which folders are looked in;
// every name found there is opened as data.
#include "app/character_rom.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace snapgrab {
namespace {

struct Closer {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

std::vector<std::string> vice_data_folders() {
  std::vector<std::string> folders;
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (data_home && *data_home) {
    folders.push_back(std::string(data_home) + "/vice/C64");
  } else if (home && *home) {
    folders.push_back(std::string(home) + "/.local/share/vice/C64");
  }
  folders.push_back("/usr/local/share/vice/C64");
  folders.push_back("/usr/share/vice/C64");
  return folders;
}

}  // namespace

bool read_character_rom_file(const std::string& path, CharacterRom* rom, std::string* error) {
  const std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot read the character ROM '" + path + "': " + std::strerror(errno);
    return false;
  }
  // One byte more than a ROM holds tells a longer file from the right one.
  std::uint8_t buffer[character_rom_size + 1];
  const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
  if (got != character_rom_size) {
    *error = "the character ROM '" + path + "' must hold exactly 4096 bytes";
    return false;
  }
  std::memcpy(rom->data(), buffer, character_rom_size);
  return true;
}

std::optional<CharacterRom> find_installed_character_rom() {
  for (const std::string& folder : vice_data_folders()) {
    for (const char* name : {"chargen-901225-01.bin", "chargen"}) {
      CharacterRom rom;
      std::string ignored;
      if (read_character_rom_file(folder + "/" + name, &rom, &ignored)) return rom;
    }
  }
  return std::nullopt;
}

}  // namespace snapgrab
