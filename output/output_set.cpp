// output_set.cpp: writes and closes that keep track of failure, so a full disk
// is reported rather than passed over.
#include "output/output_set.h"

#include <vector>

namespace snapgrab {

bool OutputStream::open(const std::string& name) {
  stream_.reset(std::fopen(name.c_str(), "wb"));
  failed_ = false;
  return is_open();
}

void OutputStream::write(std::span<const std::uint8_t> bytes) {
  if (!stream_ || failed_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_.get()) != bytes.size()) failed_ = true;
}

void OutputStream::write_zeros(std::size_t count) {
  const std::vector<std::uint8_t> zeros(count, 0);
  write(zeros);
}

bool OutputStream::close() {
  if (stream_) {
    // Buffered bytes meet a full disk only here, so the close decides as much as the writes.
    if (std::fclose(stream_.release()) != 0) failed_ = true;
  }
  return !failed_;
}

std::optional<OutputKind> OutputSet::close_all() {
  std::optional<OutputKind> first_failed;
  for (OutputKind kind : all_output_kinds) {
    if (!(*this)[kind].close() && !first_failed) first_failed = kind;
  }
  return first_failed;
}

}  // namespace snapgrab
