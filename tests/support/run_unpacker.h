// run_unpacker.h: the packed paint formats read back, written apart from the
// packer so that the two check each other.
#pragma once

#include <optional>
#include <string>

#include "support/test_files.h"

namespace snapgrab::test {

// The unpacked file, load address first, of a "gg", "jj", "ami" or "drp" file;
// nothing if the runs are broken.
std::optional<Bytes> unpack(const std::string& format, const Bytes& packed);

}  // namespace snapgrab::test
