// The loading of the data, the same for the program and the library: the dictionary and then the
// rule book read and checked, each in UTF-8 or CP866, their counts on the console.
#pragma once

#include <memory>
#include <string_view>

#include "analyzer/data/data_encoding.h"
#include "analyzer/data/lexicon.h"
#include "analyzer/data/rule_book.h"
#include "common/byte_stream.h"

namespace analyzer {

// The dictionary and the rule book as the load reads them, owned by the caller: each opened when
// the load comes to it and closed once it is read, before its counts go to the console.
class DataFiles {
 public:
  enum class File { kDictionary, kRules };

  virtual common::ByteSource& Open(File file) = 0;
  virtual void Close(File file) = 0;
  // A remark about a file for the user, to follow the file's name.
  virtual void Note(File file, std::string_view remark) = 0;
  // The name the file's stops and remarks give it.
  virtual std::string_view Name(File file) const = 0;

 protected:
  ~DataFiles() = default;
};

struct LoadedData {
  std::unique_ptr<Lexicon> lexicon;  // sorted
  std::unique_ptr<RuleBook> book;
};

// Reads the dictionary, then the rule book, each in the encoding it shows or both in the one
// named (data_encoding.h), and writes
// "n_slov=", "Otsortir. slovarh." and "n_pravil=" on the console as each is done. A line or a
// character a file may not hold stops at it, with a message that names the file; a file that
// the memory the program may use cannot hold is the fatal stop 203 at its segment; a file whose
// text a 0x1A ends before more than line ends gets a remark that says where reading stopped.
LoadedData LoadData(DataFiles& files, DataEncoding encoding, common::ByteSink& console);

}  // namespace analyzer
