// export_driver.cpp: parse the options, then each snapshot in turn; a snapshot
// that fails is reported and skipped, and the others are still done.
#include "app/export_driver.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/picture_source.h"
#include "output/paint_formats.h"
#include "output/palette.h"
#include "output/picture_render.h"
#include "output/png_writer.h"
#include "output/replacing_file.h"
#include "snapshot/picture_bytes.h"

namespace snapgrab {
namespace {

constexpr const char* usage =
    "Usage: snapgrab-export [--palette NAME|FILE.vpl] [--border] [--scale N] SNAPSHOT...\n"
    "Writes SNAPSHOT.png and, from the picture's own bytes, SNAPSHOT.kla (multicolour)\n"
    "or SNAPSHOT.art (hires) for each VICE snapshot.\n"
    "\n"
    "Options:\n"
    "  --palette NAME|FILE.vpl  pepto (the default), colodore, or a VICE palette file\n"
    "  --border                 384x272 with the border, as VICE frames its screenshots\n"
    "  --scale N                draw each pixel as an N x N block, N from 1 to 8\n"
    "  --help                   show this help and exit\n"
    "  --version                show the version and exit\n";

struct ExportOptions {
  std::string palette_name = "pepto";
  bool border = false;
  int scale = 1;
  std::vector<std::string> snapshots;
};

void print_to(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

int usage_error(const std::string& problem) {
  print_to(stderr, "snapgrab-export: " + problem + "\n" + usage);
  return export_usage_error;
}

std::optional<int> parse_scale(const std::string& text) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '8') return std::nullopt;
  return text[0] - '0';
}

// Fills `options`; returns an exit status when the run ends here (help, version, error).
std::optional<int> parse_options(std::span<const char* const> arguments, ExportOptions* options) {
  bool options_ended = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string argument = arguments[i];
    if (options_ended || argument.empty() || argument[0] != '-' || argument == "-") {
      options->snapshots.push_back(argument);
      continue;
    }
    // "--name=value" and "--name value" alike.
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    auto value = [&]() -> std::optional<std::string> {
      if (equals != std::string::npos) return argument.substr(equals + 1);
      if (i + 1 < arguments.size()) return std::string(arguments[++i]);
      return std::nullopt;
    };
    if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help") {
      print_to(stdout, usage);
      return export_ok;
    } else if (argument == "--version") {
      print_to(stdout, "snapgrab-export 2.0\n");
      return export_ok;
    } else if (argument == "--border") {
      options->border = true;
    } else if (name == "--palette") {
      const auto palette = value();
      if (!palette) return usage_error("--palette needs a name or a file");
      options->palette_name = *palette;
    } else if (name == "--scale") {
      const auto text = value();
      const auto scale = text ? parse_scale(*text) : std::nullopt;
      if (!scale) return usage_error("--scale takes a whole number from 1 to 8");
      options->scale = *scale;
    } else {
      return usage_error("unknown option '" + argument + "'");
    }
  }
  if (options->snapshots.empty()) return usage_error("no snapshot given");
  return std::nullopt;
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

// Exports one snapshot; false when it failed, its message already printed.
bool export_snapshot(const std::string& path, const ExportOptions& options, const Palette& palette,
                     const std::string& prefix) {
  PictureSource source;
  std::string error;
  if (!open_picture_source(path, &source, &error)) {
    print_to(stderr, error);
    return false;
  }
  const PictureBytes picture = read_picture_bytes(source.snapshot, source.locations, source.state);
  IndexedImage image = render_picture(picture, source.state);
  if (options.border) image = with_border(image, source.state.border);
  if (options.scale > 1) image = scaled(image, options.scale);

  const bool multicolour = source.state.mode == PictureMode::MultiColor;
  const std::string png_name = path + ".png";
  const std::string paint_name = path + (multicolour ? ".kla" : ".art");
  const auto paint_bytes = multicolour ? koala_image(picture, source.state) : art_studio_image(picture, source.state);
  if (!write_png_replacing(png_name, image, palette, &error) || !write_replacing(paint_name, paint_bytes, &error)) {
    print_to(stderr, "snapgrab-export: " + error + "\n");
    return false;
  }
  print_to(stdout, prefix + path + ": " + mode_name(source.state.mode) + " picture, wrote '" + png_name + "' and '" +
                       paint_name + "'\n");
  return true;
}

}  // namespace

int run_snapgrab_export(std::span<const char* const> arguments) {
  ExportOptions options;
  if (const auto status = parse_options(arguments, &options)) return *status;
  Palette palette;
  std::string error;
  if (!load_palette(options.palette_name, &palette, &error)) {
    print_to(stderr, "snapgrab-export: " + error + "\n");
    return export_usage_error;
  }

  const std::size_t count = options.snapshots.size();
  bool any_failed = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string prefix = count > 1 ? "[" + std::to_string(i + 1) + "/" + std::to_string(count) + "] " : "";
    if (!export_snapshot(options.snapshots[i], options, palette, prefix)) any_failed = true;
  }
  return any_failed ? export_some_failed : export_ok;
}

}  // namespace snapgrab
