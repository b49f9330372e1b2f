// replacing_file.cpp: mkstemp in the target's folder, so the rename stays on one file system.
#include "output/replacing_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace snapgrab {

ReplacingFile::~ReplacingFile() {
  stream_.reset();
  if (!temporary_name_.empty()) unlink(temporary_name_.c_str());
}

bool ReplacingFile::open(const std::string& final_name, std::string* error) {
  final_name_ = final_name;
  std::string pattern = final_name + ".tmp-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    *error = "cannot create '" + pattern + "': " + std::strerror(errno);
    return false;
  }
  temporary_name_ = pattern;
  // mkstemp makes the file private; give it the permissions a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  stream_.reset(fdopen(descriptor, "wb"));
  if (!stream_) {
    close(descriptor);
    *error = "cannot write '" + temporary_name_ + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

bool ReplacingFile::commit(std::string* error) {
  const bool written = std::ferror(stream_.get()) == 0;
  const bool closed = std::fclose(stream_.release()) == 0;
  if (!written || !closed || std::rename(temporary_name_.c_str(), final_name_.c_str()) != 0) {
    *error = "cannot write '" + final_name_ + "': " + std::strerror(errno);
    return false;
  }
  temporary_name_.clear();
  return true;
}

}  // namespace snapgrab
