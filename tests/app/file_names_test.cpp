// End to end: both programs give the same status, report and files whatever the
// snapshot is called, and a second run replaces the first run's files.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_files.h"

namespace snapgrab {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

struct Outcome {
  int status;
  std::string output;              // with the snapshot's name as "NAME"
  std::vector<std::string> files;  // likewise
  std::vector<Bytes> contents;
};

std::string with_name_replaced(std::string text, const std::string& name) {
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 4)) {
    text.replace(at, name.size(), "NAME");
  }
  return text;
}

Outcome run_both(const std::string& name, const fs::path& dir) {
  Outcome outcome{};
  const auto grab = test::run_snapgrab_binary({name}, dir);
  const auto export_run = test::run_binary(SNAPGRAB_EXPORT_BINARY, {"--format", "all", name}, dir);
  outcome.status = grab.status * 1000 + export_run.status;
  outcome.output = with_name_replaced(grab.output + grab.errors + export_run.output + export_run.errors, name);
  for (const std::string& file : test::files_in(dir)) {
    outcome.files.push_back(with_name_replaced(file, name));
    outcome.contents.push_back(test::read_file(dir / test::utf8_path(file)));
  }
  return outcome;
}

TEST(FileNames, PlainSpacedAndUtf8NamesGiveTheSameAndASecondRunReplacesTheFirst) {
  const std::string names[] = {"pic.vsf", "my pic.vsf", "bild \xc3\xa4\xc3\xb6 \xe2\x82\xac.vsf"};
  std::optional<Outcome> reference;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    fs::copy_file(test::test_data("x64sc-mc-bank1.vsf"), dir / test::utf8_path(name));
    const Outcome first = run_both(name, dir.path());
    if (!reference) reference = first;
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.output, reference->output);
    EXPECT_EQ(first.files, reference->files);
    EXPECT_EQ(first.contents, reference->contents);
    // Spoil every output; the second run must put each right again and leave nothing else behind.
    for (const std::string& file : test::files_in(dir.path())) {
      if (file != name) test::write_file(dir / test::utf8_path(file), {'o', 'l', 'd'});
    }
    const Outcome second = run_both(name, dir.path());
    EXPECT_EQ(second.output, first.output);
    EXPECT_EQ(second.files, first.files);
    EXPECT_EQ(second.contents, first.contents);
  }
}

}  // namespace
}  // namespace snapgrab
