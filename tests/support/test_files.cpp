// test_files.cpp: helpers that let each test state only what it is about. Names
// are UTF-8 everywhere; on Windows they are widened where the system takes them.
#include "support/test_files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace snapgrab::test {
namespace {

#ifdef _WIN32
std::wstring widened(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// One argument as the C runtime splits the command line again: in quotes, with
// the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

HANDLE inheritable_file(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

int run_child(const std::string& binary, const std::vector<std::string>& arguments, const std::filesystem::path& dir,
              const std::vector<std::string>& environment, const std::filesystem::path& output,
              const std::filesystem::path& errors) {
  // The program's name as a person types it comes first, as on other systems.
  std::wstring command = quoted(std::filesystem::path(binary).stem().wstring());
  for (const std::string& argument : arguments) command += L" " + quoted(widened(argument));
  // The child inherits this process's environment, so the settings are made here and undone after.
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved;
  for (const std::string& setting : environment) {
    const std::size_t equals = setting.find('=');
    const std::wstring name = widened(setting.substr(0, equals));
    wchar_t old[32768];
    const DWORD length = GetEnvironmentVariableW(name.c_str(), old, 32768);
    saved.emplace_back(name, length ? std::optional<std::wstring>(old) : std::nullopt);
    SetEnvironmentVariableW(name.c_str(), widened(setting.substr(equals + 1)).c_str());
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = inheritable_file(output);
  startup.hStdError = inheritable_file(errors);
  PROCESS_INFORMATION process{};
  // Under wine a start fails now and then on a loaded machine; a program that never
  // started says nothing of itself, so it is started again, a few times at most.
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 4 && !started; ++attempt) {
    if (attempt > 0) Sleep(100);
    started = CreateProcessW(widened(binary).c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(),
                             &startup, &process);
  }
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  for (const auto& [name, value] : saved) SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
  if (!started) return 127;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // As a POSIX shell sees the status: its low byte.
  return static_cast<int>(status & 0xff);
}
#else
int run_child(const std::string& binary, const std::vector<std::string>& arguments, const std::filesystem::path& dir,
              const std::vector<std::string>& environment, const std::filesystem::path& output_path,
              const std::filesystem::path& errors_path) {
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
    std::vector<std::string> copies = {std::filesystem::path(binary).filename().string()};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}
#endif

}  // namespace

std::filesystem::path utf8_path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string utf8_string(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = base / ("snapgrab-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) return;
  }
  throw std::runtime_error("cannot make a temporary folder");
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
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(utf8_string(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

RunResult run_binary(const std::string& binary, const std::vector<std::string>& arguments,
                     const std::filesystem::path& dir, const std::vector<std::string>& environment) {
  // Both streams go to files, so that neither can fill a pipe and stall the child.
  const TempDir capture;
  RunResult result;
  result.status = run_child(binary, arguments, dir, environment, capture / "stdout", capture / "stderr");
  const Bytes output = read_file(capture / "stdout");
  const Bytes errors = read_file(capture / "stderr");
  result.output.assign(output.begin(), output.end());
  result.errors.assign(errors.begin(), errors.end());
  return result;
}

std::FILE* temporary_stream() {
#ifdef _WIN32
  // msvcrt's tmpfile() names its files in the drive's root from a count each process keeps alone, so test
  // programs run side by side take one another's names; this one lives in a folder of the process's own
  // and goes when closed ("D").
  static const TempDir folder;
  static std::atomic<unsigned> count;
  return _wfopen((folder / ("stream-" + std::to_string(count++))).c_str(), L"w+bD");
#else
  return std::tmpfile();
#endif
}

bool open_in_memory(SnapshotFile& snapshot, const Bytes& bytes) {
  // A file that goes when it is closed, since not every C library can read from memory.
  std::FILE* stream = temporary_stream();
  if (!stream) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  std::rewind(stream);
  return snapshot.adopt(stream, "memory") && written;
}

ReplacementRoms::ReplacementRoms() {
  namespace fs = std::filesystem;
  fs::create_directories(data / "vice/C64");
  const fs::path roms = test_data("real-programs/roms");
  fs::copy_file(roms / "kernal_generic.rom", data / "vice/C64/kernal");
  fs::copy_file(roms / "basic_generic.rom", data / "vice/C64/basic");
  fs::copy_file(roms / "chargen_pxlfont_2.3.rom", data / "vice/C64/chargen");
}

}  // namespace snapgrab::test
