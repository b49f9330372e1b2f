// snapshot_file.cpp: the bounds-checked reads over the snapshot stream.
#include "snapshot/snapshot_file.h"

#include <algorithm>

namespace snapgrab {

bool SnapshotFile::open(const std::string& path) { return adopt(std::fopen(path.c_str(), "rb"), path); }

bool SnapshotFile::adopt(std::FILE* stream, const std::string& name) {
  stream_.reset(stream);
  path_ = name;
  size_ = 0;
  if (!stream_) return false;
  // A stream that cannot tell its end (a pipe, say) counts as empty.
  if (fseeko(stream_.get(), 0, SEEK_END) == 0) size_ = std::max<FileOffset>(ftello(stream_.get()), 0);
  return true;
}

void SnapshotFile::read_at(FileOffset offset, std::span<std::uint8_t> out) {
  const FileOffset count = static_cast<FileOffset>(out.size());
  const FileOffset first = std::clamp<FileOffset>(offset, 0, size_);
  const FileOffset last = std::clamp<FileOffset>(offset + count, first, size_);
  // The part inside the file is read; everything around it, and whatever the read misses, is 255.
  const auto before = static_cast<std::size_t>(std::clamp<FileOffset>(first - offset, 0, count));
  std::size_t got = 0;
  if (stream_ && last > first && fseeko(stream_.get(), first, SEEK_SET) == 0) {
    got = std::fread(out.data() + before, 1, static_cast<std::size_t>(last - first), stream_.get());
    // Clear a read error so that later reads try afresh.
    if (got < static_cast<std::size_t>(last - first)) std::clearerr(stream_.get());
  }
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(before), missing_byte);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(before + got), out.end(), missing_byte);
}

std::uint8_t SnapshotFile::read_byte_at(FileOffset offset) {
  std::uint8_t byte = missing_byte;
  read_at(offset, {&byte, 1});
  return byte;
}

}  // namespace snapgrab
