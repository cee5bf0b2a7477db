#include "usage_report.h"

#include "text_output.h"

namespace analyzer {

namespace {

// The entry text fills at least this many columns.
constexpr int kEntryTextWidth = 45;

}  // namespace

void WriteUsageReport(const Lexicon& lexicon, common::ByteSink& report) {
  for (int number = 1; number <= lexicon.Count(); ++number) {
    const LexEntry& entry = lexicon.entries[number];
    report.Write(entry.word.View());
    report.Put(' ');
    report.Put(entry.classLetter);
    report.Put(' ');
    report.Write(entry.note.View());
    common::PutBlanks(report, kEntryTextWidth - (entry.word.Length() + 3 + entry.note.Length()));
    report.Put(' ');
    common::PutInt(report, entry.lineNumber, 4);
    report.Put(' ');
    common::PutInt(report, lexicon.hits[number], 5);
    common::PutLineEnd(report);
  }
}

}  // namespace analyzer
