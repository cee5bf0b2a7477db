#include "usage_report.h"

#include <algorithm>
#include <numeric>

#include "text_output.h"

namespace analyzer {

namespace {

// The entry text fills at least this many columns.
constexpr int kEntryTextWidth = 45;

}  // namespace

void WriteUsageReport(const Lexicon& lexicon, common::ByteSink& report) {
  // The slots in the order of the lines they were read from.
  int slots[kLexiconCapacity];
  std::iota(slots, slots + lexicon.count, 1);
  std::sort(slots, slots + lexicon.count, [&](int a, int b) {
    return lexicon.entries[a].lineNumber < lexicon.entries[b].lineNumber;
  });

  for (int i = 0; i < lexicon.count; ++i) {
    const int slot = slots[i];
    const LexEntry& entry = lexicon.entries[slot];
    report.Write(entry.word.View());
    report.Put(' ');
    report.Put(entry.ClassLetter());
    report.Put(' ');
    report.Write(entry.note.View());
    common::PutBlanks(report, kEntryTextWidth - (entry.word.Length() + 3 + entry.note.Length()));
    report.Put(' ');
    common::PutInt(report, entry.lineNumber, 4);
    report.Put(' ');
    common::PutInt(report, lexicon.hits[slot], 5);
    common::PutLineEnd(report);
  }
}

}  // namespace analyzer
