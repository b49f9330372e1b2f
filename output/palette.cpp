// palette.cpp: the two common palettes and the VICE .vpl reader.
#include "output/palette.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace snapgrab {
namespace {

constexpr Palette pepto = {{{0x00, 0x00, 0x00},
                            {0xff, 0xff, 0xff},
                            {0x68, 0x37, 0x2b},
                            {0x70, 0xa4, 0xb2},
                            {0x6f, 0x3d, 0x86},
                            {0x58, 0x8d, 0x43},
                            {0x35, 0x28, 0x79},
                            {0xb8, 0xc7, 0x6f},
                            {0x6f, 0x4f, 0x25},
                            {0x43, 0x39, 0x00},
                            {0x9a, 0x67, 0x59},
                            {0x44, 0x44, 0x44},
                            {0x6c, 0x6c, 0x6c},
                            {0x9a, 0xd2, 0x84},
                            {0x6c, 0x5e, 0xb5},
                            {0x95, 0x95, 0x95}}};

constexpr Palette colodore = {{{0x00, 0x00, 0x00},
                               {0xff, 0xff, 0xff},
                               {0x96, 0x28, 0x2e},
                               {0x5b, 0xd6, 0xce},
                               {0x9f, 0x2d, 0xad},
                               {0x41, 0xb9, 0x36},
                               {0x27, 0x24, 0xc4},
                               {0xef, 0xf3, 0x47},
                               {0x9f, 0x48, 0x15},
                               {0x5e, 0x35, 0x00},
                               {0xda, 0x5f, 0x66},
                               {0x47, 0x47, 0x47},
                               {0x78, 0x78, 0x78},
                               {0x91, 0xff, 0x84},
                               {0x68, 0x64, 0xff},
                               {0xae, 0xae, 0xae}}};

// One to two hex digits, as VICE writes them.
bool parse_hex_byte(const std::string& word, std::uint8_t* value) {
  if (word.empty() || word.size() > 2) return false;
  unsigned result = 0;
  for (char c : word) {
    const int digit = (c >= '0' && c <= '9')   ? c - '0'
                      : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                               : -1;
    if (digit < 0) return false;
    result = result * 16 + static_cast<unsigned>(digit);
  }
  *value = static_cast<std::uint8_t>(result);
  return true;
}

bool parse_colour_line(const std::string& line, Rgb* colour) {
  std::istringstream words(line);
  std::vector<std::string> columns;
  for (std::string word; words >> word;) columns.push_back(word);
  if (columns.size() != 3 && columns.size() != 4) return false;
  return parse_hex_byte(columns[0], &colour->red) && parse_hex_byte(columns[1], &colour->green) &&
         parse_hex_byte(columns[2], &colour->blue);
}

bool read_palette_file(const std::string& path, Palette* palette, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read palette file '" + path + "'";
    return false;
  }
  std::size_t colours = 0;
  std::size_t line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    const std::string where = "palette file '" + path + "' line " + std::to_string(line_number);
    if (colours == palette->size()) {
      *error = where + ": more than 16 colours";
      return false;
    }
    if (!parse_colour_line(line, &(*palette)[colours])) {
      *error = where + ": expected three hex bytes RR GG BB";
      return false;
    }
    ++colours;
  }
  if (colours < palette->size()) {
    *error = "palette file '" + path + "' line " + std::to_string(line_number + 1) + ": 16 colours expected, found " +
             std::to_string(colours);
    return false;
  }
  return true;
}

}  // namespace

bool load_palette(const std::string& name_or_path, Palette* palette, std::string* error) {
  if (name_or_path == "pepto") {
    *palette = pepto;
    return true;
  }
  if (name_or_path == "colodore") {
    *palette = colodore;
    return true;
  }
  return read_palette_file(name_or_path, palette, error);
}

}  // namespace snapgrab
