// snapshot_file.cpp: the bounds-checked reads over the snapshot stream.
#include "snapshot/snapshot_file.h"

#include <algorithm>

namespace snapgrab {

bool SnapshotFile::open(const std::string& path) {
  return adopt(std::fopen(path.c_str(), "rb"), path);
}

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
  std::fill(out.begin(), out.end(), missing_byte);
  const FileOffset count = static_cast<FileOffset>(out.size());
  const FileOffset first = std::clamp<FileOffset>(offset, 0, size_);
  const FileOffset last = std::clamp<FileOffset>(offset + count, 0, size_);
  if (!stream_ || first >= last) return;
  if (fseeko(stream_.get(), first, SEEK_SET) != 0) return;
  auto inside = out.subspan(static_cast<std::size_t>(first - offset), static_cast<std::size_t>(last - first));
  const std::size_t got = std::fread(inside.data(), 1, inside.size(), stream_.get());
  // A short read leaves the rest as 255; clear the error so later reads try afresh.
  if (got < inside.size()) std::clearerr(stream_.get());
}

std::uint8_t SnapshotFile::read_byte_at(FileOffset offset) {
  std::uint8_t byte = missing_byte;
  read_at(offset, {&byte, 1});
  return byte;
}

}  // namespace snapgrab
