// test_files.h: temporary folders, whole-file reads and runs of the built binary.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "snapshot/snapshot_file.h"

namespace snapgrab::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Names in UTF-8 and paths, alike on every system (Windows would read a narrow
// name in its own code page).
std::filesystem::path utf8_path(const std::string& name);
std::string utf8_string(const std::filesystem::path& path);

Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const Bytes& bytes);
std::filesystem::path test_data(const std::string& name);

// The names of the files in `dir`, sorted.
std::vector<std::string> files_in(const std::filesystem::path& dir);

struct RunResult {
  int status = -1;     // the exit status as a shell sees it
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs `binary` with `arguments` (the invocation name not included), in `dir`,
// with no shell in between; `environment` ("NAME=value") is set for it alone.
RunResult run_binary(const std::string& binary, const std::vector<std::string>& arguments,
                     const std::filesystem::path& dir, const std::vector<std::string>& environment = {});

inline RunResult run_snapgrab_binary(const std::vector<std::string>& arguments, const std::filesystem::path& dir) {
  return run_binary(SNAPGRAB_BINARY, arguments, dir);
}

#ifdef SNAPGRAB_EXPORT_BINARY
inline RunResult run_export_binary(const std::vector<std::string>& arguments, const std::filesystem::path& dir,
                                   const std::vector<std::string>& environment = {}) {
  return run_binary(SNAPGRAB_EXPORT_BINARY, arguments, dir, environment);
}
#endif

// A VICE data folder with the replacement ROMs the real programs ran on.
struct ReplacementRoms {
  TempDir data;
  ReplacementRoms();
  // The environment that makes a run find them.
  std::vector<std::string> environment() const { return {"XDG_DATA_HOME=" + data.path().string()}; }
};

// A stream read and written like a file, removed when closed.
std::FILE* temporary_stream();

// A SnapshotFile over bytes in memory.
bool open_in_memory(SnapshotFile& snapshot, const Bytes& bytes);

}  // namespace snapgrab::test
