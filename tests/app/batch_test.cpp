// A batch on several threads against the same batch on one: the lines, the
// messages, the exit status and every file alike, and the snapshots that must
// not run side by side kept apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/export_batch.h"
#include "support/test_files.h"

namespace snapgrab {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// Copies of the fixtures, with among them a snapshot cut short, one missing,
// one named twice and one named as another's picture.
std::vector<std::string> make_batch(const fs::path& dir) {
  const char* fixtures[][2] = {
      // The slowest first, so that the snapshots after it are done before it.
      {"real-programs/rq-unigames@1.vsf", "unigames.vsf"},
      {"x64-hires-bank0.vsf", "hires.vsf"},
      {"real-programs/visy-raster@1.vsf", "raster.vsf"},
      {"frames/fli.vsf", "fli.vsf"},
      {"x64sc-mc-bank1.vsf", "mc.vsf"},
      {"x64sc-mc-bank1.vsf", "mc.vsf.png"},
      {"frames/cia-split.vsf", "split.vsf"},
  };
  for (const auto& [from, to] : fixtures) fs::copy_file(test::test_data(from), dir / to);
  Bytes cut = test::read_file(test::test_data("x64sc-hires-bank0.vsf"));
  cut.resize(cut.size() / 4);
  test::write_file(dir / "cut.vsf", cut);
  // The picture of mc.vsf is written over the snapshot mc.vsf.png before that is read.
  std::vector<std::string> snapshots = {"unigames.vsf", "mc.vsf",      "mc.vsf.png", "hires.vsf",
                                        "cut.vsf",      "missing.vsf", "raster.vsf", "fli.vsf",
                                        "hires.vsf",    "split.vsf",   "./hires.vsf"};
  // Then many quick ones, for the threads to meet often.
  for (const auto& entry : fs::directory_iterator(test::test_data("screens"))) {
    if (entry.path().extension() != ".vsf") continue;
    fs::copy_file(entry.path(), dir / entry.path().filename());
    snapshots.push_back(test::utf8_string(entry.path().filename()));
  }
  return snapshots;
}

struct FileState {
  Bytes bytes;
  fs::perms permissions;
  bool operator==(const FileState&) const = default;
};

std::vector<std::pair<std::string, FileState>> files_of(const fs::path& dir) {
  std::vector<std::pair<std::string, FileState>> files;
  for (const std::string& name : test::files_in(dir)) {
    files.push_back({name, {test::read_file(dir / name), fs::status(dir / name).permissions()}});
  }
  return files;
}

TEST(Batch, OnSeveralThreadsItGivesWhatOneThreadGives) {
  const std::vector<std::vector<std::string>> option_sets = {{}, {"--json", "--frames", "3"}, {"--border"}};
  for (const auto& options : option_sets) {
    SCOPED_TRACE(options.empty() ? "default" : options[0]);
    test::TempDir one;
    test::TempDir several;
    std::vector<std::string> arguments = options;
    for (const std::string& snapshot : make_batch(one.path())) arguments.push_back(snapshot);
    make_batch(several.path());
    arguments.insert(arguments.begin(), "-j1");
    const auto alone = test::run_export_binary(arguments, one.path());
    arguments.front() = "-j4";
    const auto threads = test::run_export_binary(arguments, several.path());
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(threads.status, alone.status);
    EXPECT_EQ(threads.output, alone.output);
    EXPECT_EQ(threads.errors, alone.errors);
    EXPECT_EQ(files_of(several.path()), files_of(one.path()));
    // Each snapshot that was read has its line, in the place of its argument.
    if (options.empty()) {
      const std::string of = "/" + std::to_string(arguments.size() - 1) + "] ";
      for (const char* failed : {"[3", "[5", "[6"}) EXPECT_EQ(alone.output.find(failed + of), std::string::npos);
      EXPECT_LT(alone.output.find("[4" + of + "hires.vsf: "), alone.output.find("[9" + of + "hires.vsf: "));
      EXPECT_LT(alone.output.find("[9" + of + "hires.vsf: "), alone.output.find("[11" + of + "./hires.vsf: "));
    }
  }
}

// The arguments as written, each chain a list of their indices.
struct ChainCase {
  const char* name;
  std::vector<std::string> snapshots;
  std::vector<std::vector<std::size_t>> chains;
};

TEST(Batch, SnapshotsWhoseFilesCouldBeEachOthersShareAChain) {
  const ChainCase cases[] = {
      {"different names", {"a.vsf", "b.vsf"}, {{0}, {1}}},
      {"one file twice", {"a.vsf", "b.vsf", "a.vsf"}, {{0, 2}, {1}}},
      {"one file spelt two ways", {"a.vsf", "./a.vsf"}, {{0, 1}}},
      {"one name another's picture", {"x.vsf.png", "y.vsf", "x.vsf"}, {{0, 2}, {1}}},
      {"a name the start of two others", {"x", "y", "x.a", "x.b"}, {{0, 2, 3}, {1}}},
      {"names that differ in case", {"A.VSF", "a.vsf"}, {{0, 1}}},
      {"a name not the start of the other", {"a.vsf", "ab.vsf"}, {{0}, {1}}},
  };
  for (const ChainCase& c : cases) EXPECT_EQ(batch_chains(c.snapshots), c.chains) << c.name;
}

#ifndef _WIN32
TEST(Batch, OneFolderByTwoPathsIsOneFolder) {
  test::TempDir dir;
  fs::create_directory(dir / "real");
  fs::create_directory(dir / "other");
  fs::create_directory_symlink("real", dir / "link");
  const std::string root = dir.path().string() + "/";
  const std::vector<std::string> snapshots = {root + "real/a.vsf", root + "other/a.vsf", root + "link/a.vsf",
                                              root + "other/../real/a.vsf"};
  EXPECT_EQ(batch_chains(snapshots), (std::vector<std::vector<std::size_t>>{{0, 2, 3}, {1}}));
}
#endif

std::string read_back(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(Batch, TheTextOfASnapshotWaitsForTheSnapshotsBeforeIt) {
  std::FILE* file = test::temporary_stream();
  ASSERT_NE(file, nullptr);
  {
    OrderedConsole console(3);
    console.print(2, file, "c\n");
    console.print(1, file, "b\n");
    console.print(0, file, "a1\n");
    console.finish(2);
    EXPECT_EQ(read_back(file), "a1\n");
    EXPECT_FALSE(console.is_current(1));
    console.print(0, file, "a2\n");
    console.finish(0);
    EXPECT_TRUE(console.is_current(1));
    console.print(1, file, "b2\n");
    EXPECT_EQ(read_back(file), "a1\na2\nb\nb2\n");
    console.finish(1);
  }
  EXPECT_EQ(read_back(file), "a1\na2\nb\nb2\nc\n");
  std::fclose(file);
}

}  // namespace
}  // namespace snapgrab
