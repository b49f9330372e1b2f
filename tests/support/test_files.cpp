// test_files.cpp: helpers that let each test state only what it is about.
#include "support/test_files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace snapgrab::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "snapgrab-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path test_data(const std::string& name) { return std::filesystem::path(SNAPGRAB_TEST_DATA) / name; }

std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

RunResult run_binary(const std::string& binary, const std::vector<std::string>& arguments,
                     const std::filesystem::path& dir, const std::vector<std::string>& environment) {
  // Both streams go to files, so that neither can fill a pipe and stall the child.
  const TempDir capture;
  const std::string output_path = capture / "stdout";
  const std::string errors_path = capture / "stderr";
  const pid_t child = fork();
  if (child == 0) {
    const int output = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errors = open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0 || errors < 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(errors, STDERR_FILENO) < 0) _exit(126);
    if (chdir(dir.c_str()) != 0) _exit(127);
    for (const std::string& setting : environment) {
      const std::size_t equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    std::vector<std::string> copies = {std::filesystem::path(binary).filename()};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  RunResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  const Bytes output = read_file(output_path);
  const Bytes errors = read_file(errors_path);
  result.output.assign(output.begin(), output.end());
  result.errors.assign(errors.begin(), errors.end());
  return result;
}

bool open_in_memory(SnapshotFile& snapshot, const Bytes& bytes) {
  // Read-only use: the stream never writes to the buffer.
  std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
  return snapshot.adopt(stream, "memory");
}

}  // namespace snapgrab::test
