// Which encoding a data file is read in. The dictionary and the rule book each show their own:
// UTF-8 when the file begins with a byte order mark, or when its text (up to a 0x1A, which ends
// it) is well-formed UTF-8 throughout with a Russian letter in it; CP866 otherwise. So one file
// serves every encoding of the text.
#pragma once

#include <string>
#include <string_view>

#include "analyzer/data/utf8_data_file.h"
#include "common/byte_stream.h"

namespace analyzer {

// How the load reads a data file: in the encoding the file shows, or in the one named.
enum class DataEncoding { kItsOwn, kCp866, kUtf8 };

// A data file read ahead until its encoding shows, then given from its start: the bytes looked
// at, then the rest of the file. A file most often shows its encoding within its first window,
// which is then looked at where it stands and not copied; a UTF-8 file without a byte order mark
// shows it only at its end, and is held whole.
class DataFileLookahead final : public common::ByteSource {
 public:
  explicit DataFileLookahead(common::ByteSource& file);

  bool IsUtf8() const { return utf8_; }

 private:
  bool Refill() override;

  common::ByteSource& file_;
  std::string held_;  // the windows looked at before the encoding showed
  bool heldGiven_ = false;
  bool utf8_ = false;
};

// Hands a loader a data file as it reads it: the file's own bytes for CP866, or for UTF-8 the
// CP866 bytes of its characters; gives what the loader gives.
template <typename Read>
auto ReadDataFile(common::ByteSource& file, std::string_view name, DataEncoding encoding,
                  Read read) {
  const auto readAs = [&](common::ByteSource& bytes, bool utf8) {
    if (!utf8) return read(bytes);
    Utf8DataFile decoded(bytes, name);
    return read(decoded);
  };
  if (encoding != DataEncoding::kItsOwn) return readAs(file, encoding == DataEncoding::kUtf8);
  DataFileLookahead lookahead(file);
  return readAs(lookahead, lookahead.IsUtf8());
}

}  // namespace analyzer
