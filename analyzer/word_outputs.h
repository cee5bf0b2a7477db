// The outputs that read the words' results, on the thread that writes: the word stream (its lines
// made by the searches, written as each word is given), the word table (one row for
// each distinct word and entry, written once the text is analyzed) and the counts of the words
// analyzed and of those that reached an entry. Both files are UTF-8 with LF line ends, whatever
// the mode; they read the lexicon for the entries' fields.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_stream.h"
#include "lexicon.h"
#include "word_log.h"
#include "word_slots.h"

namespace analyzer {

class WordOutputs {
 public:
  // `stream`: where the stream goes, or none; `table`: whether the table is kept.
  WordOutputs(const Lexicon& lexicon, common::ByteSink* stream, bool table);

  // Whether the words' places in the text are wanted.
  bool WantsPlaces() const { return stream_ != nullptr; }
  // Every word of the log, in order, after every word given before.
  void Take(const WordLog& log);

  // "slov=W najdeno=F neizw.=U" and the line end.
  void WriteStats(common::ByteSink& console) const;
  // The heading and the rows, by count, highest first, then by the word's first appearance.
  void WriteTable(common::ByteSink& table) const;

 private:
  // A distinct word: its hash, how many words of the text have it, and where it stands in the
  // arena, its letters followed by its rows, each without its count: "word\tentry\t...\trules\n".
  struct Distinct {
    uint64_t hash;
    int64_t count;
    size_t at;
    size_t letters;
  };

  void Tabulate(const LoggedWord& word);
  void AppendRows(const LoggedWord& word);
  std::string_view WordOf(const Distinct& word) const {
    return {arena_.data() + word.at, word.letters};
  }
  // Where the lines of a distinct word end in the arena: where the next one's letters begin.
  size_t EndOf(size_t distinct) const;

  const Lexicon& lexicon_;
  common::ByteSink* const stream_;
  const bool table_;
  int64_t words_ = 0;
  int64_t found_ = 0;
  std::vector<Distinct> distinct_;  // in the order of their first appearance
  std::string arena_;               // their letters and lines, in the same order
  WordSlots slots_;                 // over distinct_
};

// What the scan of the text gives beyond outfile: the progress lines unless it is quiet, and
// each word's result to the outputs, where there are any.
struct ScanOutputs {
  bool progress = true;
  WordOutputs* words = nullptr;
};

// A sink for what nobody is to see: the console of a quiet run.
class Silence final : public common::ByteSink {
 public:
  Silence() : ByteSink(buffer_, sizeof buffer_) {}

 private:
  void Deliver(std::string_view) override {}
  char buffer_[256];
};

}  // namespace analyzer
